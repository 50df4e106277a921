// The 2D layer: batched quads with clip rectangles, nine-slice sprites and text with font fallback.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/text/font_library.h"
#include "render_fixture.h"

namespace eng {
namespace {

using testing::C32;
using testing::RenderTest;

TEST_F(RenderTest, QuadsBatchByTextureAndClipAndAreClipped) {
  Camera* cam = OrthoCamera(6, Color::black);
  (void)cam;
  auto tex = std::make_shared<Texture2D>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, Color32(0, 0, 255, 255));
  UiDrawList& ui = render_->ui();
  ui.AddQuad(Rect(10, 10, 20, 20), Color::red);
  ui.AddQuad(Rect(40, 10, 20, 20), Color::green);                              // same batch
  ui.AddQuad(Rect(70, 10, 20, 20), Color::white, tex);                         // the batch takes it
  ui.AddQuad(Rect(100, 10, 40, 40), Color::yellow, nullptr, Rect(0, 0, 1, 1), Rect(110, 20, 10, 10));  // clipped
  ui.AddQuad(Rect(0, 100, 10, 10), Color::cyan, nullptr, Rect(0, 0, 1, 1), Rect(50, 50, 5, 5));  // clipped away
  ui.AddQuad(Rect(10, 40, 20, 20), Color::magenta);                            // plain: joins
  ui.AddQuad(Rect(40, 40, 20, 20), Color::white, std::make_shared<Texture2D>(1, 1));  // other texture
  ASSERT_EQ(ui.batches().size(), 3u);
  EXPECT_EQ(ui.batches()[0].indexCount, 18u);
  EXPECT_EQ(ui.batches()[0].texture, tex);
  auto shot = Frame("ui_quads");
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(Color::red)), (std::array<int, 4>{10, 10, 30, 30}));
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(Color::green)), (std::array<int, 4>{40, 10, 60, 30}));
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, Color32(0, 0, 255, 255)), (std::array<int, 4>{70, 10, 90, 30}));
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(Color::yellow)), (std::array<int, 4>{110, 20, 120, 30}));
  EXPECT_EQ(CountNear(*shot, C32(Color::cyan)), 0);
  // The layer is emptied after each frame; the frame's list keeps what was drawn.
  EXPECT_TRUE(render_->ui().empty());
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(Color::magenta)), (std::array<int, 4>{10, 40, 30, 60}));
  EXPECT_EQ(render_->lastFrame().ui.quadCount(), 6u);
  EXPECT_EQ(render_->device()->lastStats().drawCalls, 3);
}

TEST_F(RenderTest, IndexedTrianglesDrawInOrderWithQuadsAndDropBadIndices) {
  OrthoCamera(6, Color::black);
  const Color32 red(255, 0, 0, 255), green(0, 255, 0, 255);
  const float P = UiDrawList::kPlainUV;
  // A red square of two triangles over (20..60, 20..60), then a green one half over it.
  std::vector<UiVertex> v = {{{20, 20}, {P, P}, red}, {{20, 60}, {P, P}, red}, {{60, 60}, {P, P}, red},
                             {{60, 20}, {P, P}, red}};
  UiDrawList& ui = render_->ui();
  ui.AddTriangles(v, std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3});
  for (auto& x : v) {
    x.position = x.position + Vector2(20, 0);
    x.color = green;
  }
  // An index past the vertices drops its triangle; a trailing pair of indices is no triangle.
  ui.AddTriangles(v, std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 9, 2, 1, 2});
  ui.AddTriangles(v, std::vector<std::uint32_t>{7, 8, 9});  // nothing valid: nothing added
  // Triangles clipped like quads.
  ui.AddTriangles(v, std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}, nullptr, Rect(0, 0, 10, 10));
  ASSERT_EQ(ui.batches().size(), 2u);
  EXPECT_EQ(ui.batches()[0].indexCount, 12u);
  EXPECT_EQ(ui.quadCount(), 0u);
  auto shot = Frame("ui_triangles");
  EXPECT_EQ(BoxOf(*shot, red), (std::array<int, 4>{20, 20, 40, 60}));
  EXPECT_EQ(BoxOf(*shot, green), (std::array<int, 4>{40, 20, 80, 60}));
}

TEST_F(RenderTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
  OrthoCamera(6, Color::black);
  // An 8 x 8 sprite: a 2-pixel red border around a green middle.
  auto tex = std::make_shared<Texture2D>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool border = x < 2 || y < 2 || x >= 6 || y >= 6;
      tex->SetPixel(x, y, border ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255));
    }
  tex->SetWrapMode(TextureWrapMode::Clamp);
  Sprite sprite{tex, Rect(0, 0, 8, 8), Vector4(2, 2, 2, 2)};
  // Two sizes: the border stays 2 pixels wide however large the sprite is drawn.
  render_->ui().AddNineSlice(Rect(20, 20, 100, 60), sprite, Color::white);
  render_->ui().AddNineSlice(Rect(130, 90, 20, 20), sprite, Color::white);
  auto shot = Frame("nine_slice");
  auto reddish = [&](int x, int y) {
    Color32 p = shot->GetPixel(x, y);
    return p.r > 128 && p.g < 128;
  };
  auto redRun = [&](int x0, int x1, int y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += reddish(x, y);
    return n;
  };
  EXPECT_EQ(redRun(10, 60, 50), 2);    // left edge of the large one, mid height
  EXPECT_EQ(redRun(80, 125, 50), 2);   // right edge
  EXPECT_EQ(redRun(125, 140, 100), 2); // the small one
  EXPECT_EQ(redRun(141, 155, 100), 2);
  EXPECT_TRUE(reddish(20, 20) && reddish(21, 21) && reddish(119, 79));  // corners
  EXPECT_EQ(CountNear(*shot, Color32(0, 255, 0, 255), 10, 40, 40, 100, 60), 60 * 20);  // the middle
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, Color32(255, 0, 0, 255), 60)[0], 20);
}

TEST_F(RenderTest, TextCoversItsBoxAndFallsBackAcrossScripts) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 80));
  OrthoCamera(6, Color::black);
  FontLibrary fonts;
  ASSERT_GE(fonts.faceCount(), 2) << "the Debian fonts of install-deps.sh are needed";
  struct Case {
    const char* text;
    bool needsFallback;  // drawn (partly) by a face other than the first
  } cases[] = {
      {"Korvessa Drift", false},
      {"Дрифт", false},           // Cyrillic
      {"Şampiyon İğ", false},     // Turkish
      {"드리프트", true},          // Korean
      {"ドリフト", true},          // Japanese
  };
  for (const Case& c : cases) {
    ShapedText shaped = fonts.Shape(c.text, 24);
    EXPECT_EQ(shaped.missingGlyphs, 0) << c.text;
    bool fallback = false;
    for (const GlyphQuad& q : shaped.quads) fallback |= q.face != 0;
    EXPECT_EQ(fallback, c.needsFallback) << c.text;
    Rect box = render_->ui().AddText(fonts, c.text, 24, Vector2(10, 30), Color::white);
    auto shot = Frame(std::string("text_") + std::to_string(&c - cases));
    // Ink is where the box says, within a pixel, and nowhere else; the box starts near the origin,
    // sits on the baseline and is as wide as the shaped advance.
    auto ink = testing::RenderTest::BoxOf(*shot, Color32(255, 255, 255, 255), 200);
    ASSERT_GE(ink[0], 0) << c.text;
    EXPECT_NEAR(ink[0], box.xMin(), 1.5) << c.text;
    EXPECT_NEAR(ink[2], box.xMax(), 1.5) << c.text;
    EXPECT_NEAR(ink[1], box.yMin(), 1.5) << c.text;
    EXPECT_NEAR(ink[3], box.yMax(), 1.5) << c.text;
    EXPECT_GE(box.xMin(), 9) << c.text;  // glyphs keep their left bearings
    EXPECT_LT(box.xMin(), 20) << c.text;
    EXPECT_GT(box.yMax(), 30 + 10) << c.text;
    EXPECT_NEAR(box.xMax(), 10 + shaped.advance, 4) << c.text;
  }
  // A character no face has is counted and drawn as the missing-glyph box; malformed UTF-8 too.
  const int before = fonts.missingGlyphCount();
  ShapedText missing = fonts.Shape("a\xEE\x80\x80" "b", 24);  // U+E000, private use
  EXPECT_EQ(missing.missingGlyphs, 1);
  fonts.Shape("a\xEE\x80\x80" "b", 24);  // kept: not counted again
  EXPECT_EQ(fonts.missingGlyphCount(), before + 1) << "the library's running count";
  EXPECT_EQ(fonts.Shape("a\xC0\xAF" "b\xFF", 24).quads.size() >= 2, true);
  EXPECT_EQ(fonts.FaceFor(U'드') > 0, true);
  EXPECT_EQ(fonts.Shape("", 24).quads.size(), 0u);
}

TEST(FontLibraryShapes, KeptShapesMatchFreshOnesAndGoWithTheAtlas) {
  // A small atlas: a few dozen large glyphs fill it, so it is emptied and refilled.
  FontLibrary fonts(FontLibrary::DefaultChain(), 128);
  auto pixels = [&](const GlyphQuad& q) {
    const Texture2D& a = *fonts.atlas();
    std::vector<std::uint8_t> out;
    int x0 = int(std::lround(q.uv.x * float(a.width()))), y0 = int(std::lround(q.uv.y * float(a.height())));
    for (int y = 0; y < int(q.rect.height); ++y)
      for (int x = 0; x < int(q.rect.width); ++x) out.push_back(a.GetPixel(x0 + x, y0 + y).a);
    return out;
  };
  ShapedText first = fonts.Shape("Ag", 40);
  ASSERT_EQ(first.quads.size(), 2u);
  std::vector<std::uint8_t> inkA = pixels(first.quads[0]);
  ShapedText again = fonts.Shape("Ag", 40);
  ASSERT_EQ(again.quads.size(), 2u);
  EXPECT_EQ(again.advance, first.advance);
  EXPECT_EQ(again.quads[0].uv.x, first.quads[0].uv.x);
  // Other glyphs overflow the atlas; the text shaped again finds its glyphs where they are now. (The
  // first shaping after may itself empty the atlas halfway, as any shaping may; what it gives then
  // is not kept, so the next one is right.)
  for (char c = 'B'; c <= 'Z'; ++c) fonts.Shape(std::string(1, c) + std::string(1, char(c + 32)), 40);
  fonts.Shape("Ag", 40);
  ShapedText after = fonts.Shape("Ag", 40);
  ASSERT_EQ(after.quads.size(), 2u);
  EXPECT_EQ(pixels(after.quads[0]), inkA);
  EXPECT_EQ(after.advance, first.advance);
}

}  // namespace
}  // namespace eng
