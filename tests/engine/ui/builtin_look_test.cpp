// The built-in look: every sprite and icon is drawn, boxes keep their rounded corners when sliced,
// and a screen dressed with them captures as docs/ui-look.png shows.
#include <filesystem>

#include "engine/render/render_system.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

// Walks both enums by casting 0 up to the count, so the enumerators must stay contiguous from
// zero; a gap would ask the look for a value that does not exist.
TEST(BuiltinLookAtlas, EveryCellIsDrawnWithTransparentCornersAndOneSharedAtlas) {
  auto atlas = BuiltinLook::atlas();
  ASSERT_TRUE(atlas);
  // Counts the near-opaque pixels (alpha above 200) of the kCell square that starts at the
  // sprite's rect origin, and reads the alpha of the pixel at that origin. The count is reset
  // here, so a caller can pass the same variable again.
  auto cellPixels = [&](const Sprite& s, int& opaque, int& corner) {
    opaque = 0;
    for (int y = 0; y < BuiltinLook::kCell; ++y)
      for (int x = 0; x < BuiltinLook::kCell; ++x) opaque += atlas->GetPixel(int(s.rect.x) + x, int(s.rect.y) + y).a > 200;
    corner = atlas->GetPixel(int(s.rect.x), int(s.rect.y)).a;
  };
  for (int i = 0; i < BuiltinLook::kSpriteCount; ++i) {
    auto s = BuiltinLook::Get(LookSprite(i));
    // The same texture object is required, not an equal one: cellPixels reads its pixels from
    // `atlas` at the sprite's rect, which means something only if the sprite points into that
    // atlas.
    EXPECT_EQ(s->texture, atlas);
    int opaque = 0, corner = 0;
    cellPixels(*s, opaque, corner);
    // The scroll-bar track is see-through by design; every other sprite has a solid body.
    if (LookSprite(i) != LookSprite::ScrollbarTrack) {
      EXPECT_GT(opaque, 300) << BuiltinLook::NameOf(LookSprite(i));
    }
    EXPECT_EQ(corner, 0) << BuiltinLook::NameOf(LookSprite(i));
  }
  for (int i = 0; i < BuiltinLook::kIconCount; ++i) {
    auto s = BuiltinLook::Get(LookIcon(i));
    int opaque = 0, corner = 0;
    cellPixels(*s, opaque, corner);
    EXPECT_GT(opaque, 300) << BuiltinLook::NameOf(LookIcon(i));
    EXPECT_EQ(corner, 0) << BuiltinLook::NameOf(LookIcon(i));
  }
  // Compares the returned handles, not the contents: asking twice for one icon must give the same
  // sprite object.
  EXPECT_EQ(BuiltinLook::Get(LookIcon::Coins), BuiltinLook::Get(LookIcon::Coins));
  EXPECT_NE(BuiltinLook::Get(LookIcon::ArrowLeft)->rect.x, BuiltinLook::Get(LookIcon::ArrowRight)->rect.x);
}

class BuiltinLookScreen : public UiTest {
 protected:
  // The screen, its safe area and the render target share one size, so a canvas position can be
  // used unchanged as a pixel of the capture. A fatal failure here keeps the test body from
  // running with a null `render_`.
  void SetUp() override {
    UiTest::SetUp();
    Screen::SetSize(480, 320);
    Screen::SetSafeArea(Rect(0, 0, 480, 320));
    render_ = AddHeadlessRender(480, 320);
    ASSERT_NE(render_, nullptr);
  }

  /// A box from the canvas's bottom-left corner: position and size in pixels.
  RectTransform* At(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    // Anchors and pivot are all zero, so `pos` counts from the parent's bottom-left corner and
    // nested positions add up: the button at (20, 220) in the panel at (12, 12) lands at (32,
    // 232).
    return Box(parent, name, {0, 0}, {0, 0}, {0, 0}, pos, size);
  }
  Image* Look(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, LookSprite sprite,
              const Color& tint = Color::white) {
    auto* img = At(parent, name, pos, size)->gameObject()->AddComponent<Image>();
    BuiltinLook::Apply(*img, sprite);
    img->SetColor(tint);
    return img;
  }
  Text* Label(Transform* parent, const std::string& s, const Color& c, TextAnchor align = TextAnchor::MiddleCenter) {
    // The anchors stretch the label over its parent and the size delta of -16 takes 8 pixels off
    // each side, so a label in the 228 wide button is 212 wide.
    auto* t = Box(parent, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-16, 0})->gameObject()->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = 18;
    t->alignment = align;
    t->SetColor(c);
    return t;
  }

  RenderSystem* render_ = nullptr;
};

TEST_F(BuiltinLookScreen, WidgetsAndIconsDressedWithTheLookCapture) {
  Canvas* canvas = MakeCanvas();
  Transform* root = canvas->transform();
  Box(root, "Background", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
      ->gameObject()
      ->AddComponent<Image>()
      ->SetColor(Color(0.08f, 0.1f, 0.15f));
  // Covers x 12 to 280, which leaves the columns from x 296 on to the icon grid.
  Transform* panel = Look(root, "Panel", {12, 12}, {268, 296}, LookSprite::Panel)->transform();
  Image* button = Look(panel, "Play", {20, 220}, {228, 56}, LookSprite::Button, Color(1, 0.62f, 0.15f));
  Label(button->transform(), "PLAY", Color(0.2f, 0.1f, 0));
  Transform* toggle = Look(panel, "Sound", {20, 166}, {36, 36}, LookSprite::ToggleBox)->transform();
  Look(toggle, "Check", {4, 4}, {28, 28}, LookSprite::Checkmark, Color(0.1f, 0.6f, 0.2f));
  Label(Box(panel, "SoundLabel", {0, 0}, {0, 0}, {0, 0}, {64, 166}, {180, 36}), "Sound", Color::white, TextAnchor::MiddleLeft);
  // Track, fill and handle are created in drawing order, later siblings on top. The fill ends at
  // 20 + 140 = 160, which is also the handle's centre, 146 + 14.
  Look(panel, "Track", {20, 128}, {228, 18}, LookSprite::SliderTrack);
  Look(panel, "Fill", {20, 128}, {140, 18}, LookSprite::SliderFill, Color(0.25f, 0.6f, 1));
  Look(panel, "Handle", {146, 123}, {28, 28}, LookSprite::SliderHandle);
  Image* input = Look(panel, "Name", {20, 64}, {228, 44}, LookSprite::InputField);
  Label(input->transform(), "Player 1", Color(0.15f, 0.15f, 0.2f), TextAnchor::MiddleLeft);
  Look(panel, "ScrollTrack", {20, 20}, {228, 24}, LookSprite::ScrollbarTrack);
  Look(panel, "ScrollHandle", {60, 22}, {90, 20}, LookSprite::ScrollbarHandle);
  // The icons in a grid of three columns.
  for (int i = 0; i < BuiltinLook::kIconCount; ++i) {
    // The column is i % 3 and the row i / 3, with rows going down the screen. Icon 4 is in column
    // 1, row 1: x = 296 + 60 = 356, y = 236 - 72 = 164.
    auto* img = At(root, std::string(BuiltinLook::NameOf(LookIcon(i))), {296.0f + float(i % 3) * 60, 236.0f - float(i / 3) * 72},
                   {52, 52})
                    ->gameObject()
                    ->AddComponent<Image>();
    BuiltinLook::Apply(*img, LookIcon(i));
  }

  UiTestDriver ui(*world_);
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
  std::filesystem::create_directories(dir, ec);
  ASSERT_TRUE(ui.CapturePng((dir / "builtin_look.png").string()));
  auto shot = render_->CaptureScreen();
  ASSERT_TRUE(shot);
  // The button: tinted orange in its middle, the background at its rounded corner (canvas 32, 232).
  Color32 mid = shot->GetPixel(12 + 20 + 114, 12 + 220 + 28);
  // The sample is the button's centre, half of 228 x 56 in from its corner. The tint's blue of
  // 0.15 is about 38 of 255, well under the limit of 80.
  EXPECT_GT(mid.r, 200);
  EXPECT_LT(mid.b, 80);
  // Reads the button's top-left pixel, as row 55 is the last of its 56 rows. A square corner would
  // be orange here and fail the limit on red.
  Color32 corner = shot->GetPixel(12 + 20, 12 + 220 + 55);
  EXPECT_LT(corner.r, 60);
  // The slider fill is blue, the track past it dark.
  EXPECT_GT(shot->GetPixel(12 + 20 + 70, 12 + 137).b, 200);
  // x = 242 lies past the fill's end at 172 and the handle's at 186, but still inside the track,
  // which ends at 260.
  EXPECT_LT(shot->GetPixel(12 + 20 + 210, 12 + 137).b, 120);
  // The coins icon (first of the grid) is gold at its front coin.
  Color32 coin = shot->GetPixel(296 + 20, 236 + 20);
  EXPECT_GT(coin.r, 200);
  EXPECT_GT(coin.g, 130);
  EXPECT_LT(coin.b, 110);
}

}  // namespace
}  // namespace eng::testing
