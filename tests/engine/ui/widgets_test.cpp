#include <filesystem>

#include "engine/render/render_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/effects.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

class WidgetsTest : public UiTest {
 public:
  // Anchors and pivot are all zero, so `size` is the real size of the box and its lower-left
  // corner sits 10 units in from the parent's lower-left corner. The text stays owned by its game
  // object; callers that reuse the canvas destroy that object themselves.
  Text* Label(Transform* parent, const std::string& s, Vector2 size, float fontSize) {
    RectTransform* rt = Box(parent, "label", {0, 0}, {0, 0}, {0, 0}, {10, 10}, size);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = fontSize;
    return t;
  }
};

TEST_F(WidgetsTest, RichTextTagsSplitTheTextAndMalformedTagsStayText) {
  struct Case {
    const char* in;
    std::vector<std::string> texts;
    const char* plain;
  };
  // A tag with a bad value stays in the text together with its closing tag, and so does a closing
  // tag that was never opened. An opening tag without an end still works: `<i>it` gives the span
  // "it" up to the end of the input. In each row the joined spans equal the plain text, which ties
  // ParseRichText to StripRichText.
  const Case cases[] = {
      {"plain", {"plain"}, "plain"},
      {"a <b>bold</b> c", {"a ", "bold", " c"}, "a bold c"},
      {"<color=#ff0000>red</color><size=30>big</size>", {"red", "big"}, "redbig"},
      {"<color=nope>x</color>", {"<color=nope>x</color>"}, "<color=nope>x</color>"},
      {"1 < 2 </b> <i>it", {"1 < 2 </b> ", "it"}, "1 < 2 </b> it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto spans = ParseRichText(c.in, true, Color::white, 14);
    std::vector<std::string> texts;
    for (auto& s : spans) texts.push_back(s.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(StripRichText(c.in), c.plain);
  }
  // Nested tags add up in one span: the inner text takes the outer colour and the inner size. The
  // last two hex digits are alpha, 0x80 = 128, so about 0.502, and the size 30 replaces the
  // default 14.
  auto spans = ParseRichText("<color=#00ff0080><size=30>g</size></color>", true, Color::white, 14);
  // Fatal on purpose, because the next lines index spans[0].
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_NEAR(spans[0].color.g, 1, 1e-3);
  EXPECT_NEAR(spans[0].color.a, 128 / 255.0f, 1e-3);
  EXPECT_EQ(spans[0].size, 30);
}

TEST_F(WidgetsTest, TextWrapsToItsBoxTruncatesAndBestFitPicksTheLargestSizeThatFits) {
  Canvas* canvas = MakeCanvas();
  const std::string words = "one two three four five six seven eight";
  struct Case {
    const char* name;
    float width, height;
    HorizontalWrapMode wrap;
    VerticalWrapMode vertical;
    int minLines, maxLines;
  };
  const Case cases[] = {
      {"wide box, one line", 390, 100, HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 1, 1},
      {"narrow box wraps", 80, 500, HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 4, 8},
      {"overflow never wraps", 80, 500, HorizontalWrapMode::Overflow, VerticalWrapMode::Overflow, 1, 1},
      {"short box truncates", 80, 40, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text* t = Label(canvas->transform(), words, {c.width, c.height}, 16);
    t->horizontalOverflow = c.wrap;
    t->verticalOverflow = c.vertical;
    EXPECT_GE(t->lineCount(), c.minLines);
    EXPECT_LE(t->lineCount(), c.maxLines);
    for (const LaidLine& l : t->layout().lines)
      if (c.wrap == HorizontalWrapMode::Wrap && l.pieces.size() > 0) {
        EXPECT_LE(l.width, c.width + 0.5f);
      }
    EXPECT_GT(t->preferredWidth(), 200);
    world_->DestroyImmediate(t->gameObject());
  }
  // Best fit: bigger boxes get bigger sizes, and the chosen size fits.
  float last = 0;
  for (Vector2 box : {Vector2(60, 30), Vector2(150, 60), Vector2(390, 120)}) {
    Text* t = Label(canvas->transform(), words, box, 16);
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 4;
    t->resizeTextMaxSize = 60;
    float s = t->resolvedFontSize();
    EXPECT_GT(s, last);
    EXPECT_LE(t->layout().height, box.y + 0.5f);
    EXPECT_EQ(t->lineCount(), int(t->layout().lines.size()));
    last = s;
    world_->DestroyImmediate(t->gameObject());
  }
  EXPECT_LT(last, 60);
  // Shrink to fit: a text that fits keeps its size exactly (even a fractional one); a longer one is
  // drawn at the largest whole size that fits, never below the minimum and never above its size.
  struct Shrink {
    const char* text;
    Vector2 box;
    float size;
    bool keeps;
  } shrinks[] = {
      {"OK", {200, 40}, 24.5f, true},
      {"ONE VERY LONG BUTTON LABEL", {120, 40}, 30, false},
      {"A FEW WORDS THAT WRAP ONTO LINES", {160, 90}, 28, false},
  };
  for (const Shrink& c : shrinks) {
    Text* t = Label(canvas->transform(), c.text, c.box, c.size);
    t->shrinkToFit = true;
    t->resizeTextMinSize = 8;
    const float s = t->resolvedFontSize();
    if (c.keeps) {
      EXPECT_EQ(s, c.size) << c.text;
    } else {
      EXPECT_LT(s, c.size) << c.text;
      EXPECT_GE(s, 8) << c.text;
      EXPECT_LE(t->layout().width, c.box.x + 0.5f) << c.text;
      EXPECT_EQ(t->lineCount(), int(t->layout().lines.size())) << c.text << ": no line cut off";
    }
    world_->DestroyImmediate(t->gameObject());
  }
}

TEST_F(WidgetsTest, RawImagesAreTransparentUntilATextureArrives) {
  Canvas* canvas = MakeCanvas();
  auto* raw = Box(canvas->transform(), "photo", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {64, 64})
                  ->gameObject()->AddComponent<RawImage>();
  // One step rebuilds the draw list. It can be counted without a render system in the world.
  UiTestDriver(*world_).Step();
  EXPECT_EQ(world_->GetSystem<UiSystem>()->drawList().quadCount(), 0u);
  EXPECT_EQ(raw->color().a, 0);
  // The texture is set through the interface, as code that knows only an image target would do it.
  // Its arrival turns the colour from alpha 0 to white, and the image then adds its single quad.
  IImageTarget* target = raw;
  target->SetTexture(std::make_shared<Texture2D>(4, 4));
  UiTestDriver(*world_).Step();
  EXPECT_EQ(world_->GetSystem<UiSystem>()->drawList().quadCount(), 1u);
  EXPECT_TRUE(raw->color() == Color::white);
  EXPECT_EQ(target->imageObject(), raw);
}

class WidgetPixelsTest : public WidgetsTest {
 protected:
  // The base set-up must run first, because it creates the world that the renderer is added to.
  // The 400 x 200 target equals the fixture's screen size, so canvas units and pixels match one to
  // one in the checks. A fatal failure here keeps the test body from running with a null render_.
  void SetUp() override {
    WidgetsTest::SetUp();
    render_ = AddHeadlessRender(400, 200);
    ASSERT_NE(render_, nullptr);
  }
  // Not owned: the world holds the render system.
  RenderSystem* render_ = nullptr;
};

TEST_F(WidgetPixelsTest, ACanvasDrawsItsImagesTextsGroupsAndMasksIntoTheCapture) {
  Canvas* canvas = MakeCanvas();
  // Anchors from 0 to 1 with a zero size delta stretch the box over the whole canvas.
  auto* bg = Box(canvas->transform(), "bg", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>();
  bg->SetColor(Color(0.1f, 0.1f, 0.3f));
  // A red panel with a shadow and a white label.
  RectTransform* panel = Box(canvas->transform(), "panel", {0, 0}, {0, 0}, {0, 0}, {20, 60}, {160, 80});
  panel->gameObject()->AddComponent<Image>()->SetColor(Color::red);
  // Y points up, so (6, -6) moves the shadow right and down. The panel spans x 20 to 180 and y 60
  // to 140, its shadow x 26 to 186 and y 54 to 134; the point (182, 57) is therefore in the shadow
  // but outside the panel.
  panel->gameObject()->AddComponent<Shadow>()->effectDistance = Vector2(6, -6);
  // Stretched over the panel with a size delta of -10, which leaves 150 x 70 units and a margin of
  // 5 on each side.
  auto* label = Box(panel, "label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-10, -10})->gameObject()->AddComponent<Text>();
  label->SetText("<b>Race</b> now");
  label->fontSize = 24;
  label->alignment = TextAnchor::MiddleCenter;
  // A green box half covered by a mask that clips it at x = 300.
  RectTransform* mask = Box(canvas->transform(), "mask", {0, 0}, {0, 0}, {0, 0}, {220, 60}, {80, 80});
  mask->gameObject()->AddComponent<RectMask>();
  // Unclipped, the box would reach from x = 220 to 380. The point (310, 100) lies inside that
  // range but past the mask's edge, so it must show the background.
  Box(mask, "green", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {160, 80})->gameObject()->AddComponent<Image>()->SetColor(Color::green);
  // A blue box in a group of alpha 0.5 inside one of 0.5: a quarter over the background.
  RectTransform* outer = Box(canvas->transform(), "outer", {0, 0}, {0, 0}, {0, 0}, {320, 10}, {60, 40});
  outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* inner = Box(outer, "inner", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  inner->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  inner->gameObject()->AddComponent<Image>()->SetColor(Color::blue);

  UiTestDriver ui(*world_);
  // The error_code overloads do not throw; a folder that could not be made shows up as a failed
  // CapturePng below.
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
  std::filesystem::create_directories(dir, ec);
  ASSERT_TRUE(ui.CapturePng((dir / "widgets.png").string()));
  auto shot = render_->CaptureScreen();
  ASSERT_TRUE(shot);
  auto at = [&](int x, int y) { return shot->GetPixel(x, y); };
  EXPECT_GT(at(25, 65).r, 240);  // panel corner
  EXPECT_LT(at(25, 65).g, 20);
  EXPECT_LT(at(182, 57).r, 40);  // the shadow below-right of the panel
  EXPECT_GT(at(250, 100).g, 240);  // the green box inside the mask
  EXPECT_LT(at(310, 100).g, 40);   // clipped outside it
  Color32 q = at(350, 30);         // blue at a quarter over (0.1, 0.1, 0.3)
  // Worked out: 0.25 + 0.75 * 0.3 = 0.475, and 0.475 * 255 gives 121. The margin of 6 covers
  // rounding in the blending.
  EXPECT_NEAR(q.b, int(255 * (0.25f + 0.75f * 0.3f)), 6);
  // The label drew white glyphs inside the panel.
  int white = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = 20; x < 180; ++x)
      if (at(x, y).g > 200 && at(x, y).r > 200) ++white;
  // Counting pixels high in both red and green leaves out the pure red panel, so only glyph pixels
  // remain.
  EXPECT_GT(white, 40);
}

/// The bounding box {x0, y0, x1, y1} (exclusive ends) of the pixels `pick` accepts; all -1: none.
template <class F>
std::array<int, 4> BoxWhere(const Texture2D& t, F pick, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  // A negative limit stands for the texture's own width or height.
  if (x1 < 0) x1 = t.width();
  if (y1 < 0) y1 = t.height();
  std::array<int, 4> b{-1, -1, -1, -1};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (!pick(t.GetPixel(x, y))) continue;
      // The first hit has to seed the box, or std::min would keep the lower edges at -1.
      if (b[0] < 0) b = {x, y, x + 1, y + 1};
      b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
    }
  return b;
}

TEST_F(WidgetPixelsTest, RotatedBoxesAreDrawnTurnedAndItalicLeans) {
  Canvas* canvas = MakeCanvas();
  // A 60 x 60 green square turned 45 degrees about its centre (100, 100): a diamond.
  RectTransform* sq = Box(canvas->transform(), "square", {0, 0}, {0, 0}, {.5f, .5f}, {100, 100}, {60, 60});
  sq->SetLocalRotation(Quaternion::Euler(0, 0, 45));
  sq->gameObject()->AddComponent<Image>()->SetColor(Color::green);
  // A label turned a quarter: its line runs up the screen.
  RectTransform* up = Box(canvas->transform(), "up", {0, 0}, {0, 0}, {.5f, .5f}, {200, 100}, {160, 30});
  // The 160 x 30 box turns about its centre (200, 100), so it then covers x 185 to 215 and y 20 to
  // 180.
  up->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  auto* upText = up->gameObject()->AddComponent<Text>();
  upText->SetText("MMMMMM");
  upText->fontSize = 22;
  upText->alignment = TextAnchor::MiddleCenter;
  // Upright and italic capitals, one above the other.
  for (auto [name, text, y] : {std::tuple{"plain", "IIIIII", 130.0f}, std::tuple{"italic", "<i>IIIIII</i>", 40.0f}}) {
    // The boxes cover y 130 to 180 and y 40 to 90, the same bands that `lean` is called with
    // below.
    auto* t = Box(canvas->transform(), name, {0, 0}, {0, 0}, {0, 0}, {260, y}, {130, 50})->gameObject()->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = 40;
  }
  UiTestDriver ui(*world_);
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
  std::filesystem::create_directories(dir, ec);
  ASSERT_TRUE(ui.CapturePng((dir / "turned.png").string()));
  auto shot = render_->CaptureScreen();
  ASSERT_TRUE(shot);
  auto green = [](Color32 p) { return p.g > 200 && p.r < 60; };
  // The diamond reaches 30 * sqrt(2) from the centre along the axes, and leaves the corners of
  // the square's upright box empty.
  auto d = BoxWhere(*shot, green);
  // 30 * sqrt(2) is about 42.4, so the tips are near 57.6 and 142.4.
  EXPECT_NEAR(d[0], 58, 2);
  EXPECT_NEAR(d[2], 142, 2);
  EXPECT_NEAR(d[1], 58, 2);
  EXPECT_NEAR(d[3], 142, 2);
  EXPECT_TRUE(green(shot->GetPixel(100, 100)));
  // 38 above the centre: past the unturned edge at 130, yet inside the tip.
  EXPECT_TRUE(green(shot->GetPixel(100, 138)));
  // The offsets 26 + 26 = 52 exceed 42.4, so the point is outside the diamond although an unturned
  // square, 70 to 130, would cover it.
  EXPECT_FALSE(green(shot->GetPixel(74, 74)));
  EXPECT_FALSE(green(shot->GetPixel(126, 126)));
  // The turned label's glyphs stand in a column taller than it is wide.
  auto white = [](Color32 p) { return p.r > 160 && p.g > 160 && p.b > 160; };
  // The window ends at x = 240, before the other two labels, which start at 260.
  auto col = BoxWhere(*shot, white, 160, 0, 240, 200);
  ASSERT_GE(col[0], 0);
  EXPECT_GT(col[3] - col[1], 2 * (col[2] - col[0]));
  // Italic capitals lean right: their top rows start further right than their bottom rows; the
  // upright ones do not.
  auto lean = [&](int y0, int y1) {
    auto b = BoxWhere(*shot, white, 250, y0, 400, y1);
    // The top rows are those with the highest y, since rows count upward. The result is the left
    // edge of the top four rows minus that of the bottom four, so a lean to the right is positive.
    auto top = BoxWhere(*shot, white, 250, b[3] - 4, 400, b[3]);
    auto bottom = BoxWhere(*shot, white, 250, b[1], 400, b[1] + 4);
    return top[0] - bottom[0];
  };
  EXPECT_LE(std::abs(lean(130, 180)), 1);
  EXPECT_GE(lean(40, 90), 4);
}

}  // namespace
}  // namespace eng::testing
