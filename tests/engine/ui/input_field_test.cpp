// Input fields: the caret and the selection moved by keys, presses and drags through the input
// queue, and drawn; a masked field's capture is the same as a field that shows stars.
#include <filesystem>

#include "engine/platform/platform.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

class InputFieldTest : public UiTest {
 protected:
  /// A white field at `pos` (200 x 40) with left-aligned black text of size 20 filling it.
  InputField* Field(Transform* parent, const std::string& name, Vector2 pos, ContentType type = ContentType::Standard) {
    RectTransform* rt = Box(parent, name, {0, 0}, {0, 0}, {0, 0}, pos, {200, 40});
    rt->gameObject()->AddComponent<Image>()->SetColor(Color::white);
    auto* label = Box(rt, "Text", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-10, 0})->gameObject()->AddComponent<Text>();
    label->raycastTarget = false;
    label->fontSize = 20;
    label->alignment = TextAnchor::MiddleLeft;
    label->SetColor(Color::black);
    auto* f = rt->gameObject()->AddComponent<InputField>();
    f->textComponent = label;
    f->contentType = type;
    f->caretBlinkRate = 0;
    f->caretColor = Color::red;
    f->selectionColor = Color(0, 0, 1, 1);
    return f;
  }
  UiTestDriver ui() { return UiTestDriver(*world_); }
  void Hold(const char* key, bool down) {
    world_->input().PushKey(key, down);
    ui().Step();
  }
};

TEST_F(InputFieldTest, KeysMoveTheCaretAndEditAtItAndSelectionsAreReplaced) {
  Canvas* canvas = MakeCanvas();
  InputField* f = Field(canvas->transform(), "field", {20, 80});
  int other = 0;
  Box(canvas->transform(), "next", {0, 0}, {0, 0}, {0, 0}, {240, 80}, {100, 40})
      ->gameObject()->AddComponent<Image>()->gameObject()->AddComponent<Button>()
      ->onClick.AddListener(HandlerKey::Of("n"), [&] { ++other; });
  std::vector<std::string> changes;
  f->onValueChanged.AddListener(HandlerKey::Of("c"), [&](std::string v) { changes.push_back(v); });
  EventSystem& events = world_->GetSystem<UiSystem>()->eventSystem();

  ui().Click(f->gameObject());
  ui().Type("hello");
  EXPECT_EQ(f->caretPosition(), 5);
  ui().PressKey("left");
  ui().PressKey("left");
  EXPECT_EQ(f->caretPosition(), 3);
  EXPECT_EQ(events.currentSelected(), f->gameObject());  // the arrows stay in the field
  ui().Type("X");
  EXPECT_EQ(f->text(), "helXlo");
  EXPECT_EQ(f->caretPosition(), 4);
  ui().PressKey("home");
  ui().PressKey("delete");
  EXPECT_EQ(f->text(), "elXlo");
  EXPECT_EQ(f->caretPosition(), 0);
  ui().PressKey("end");
  ui().PressKey("backspace");
  EXPECT_EQ(f->text(), "elXl");
  // Shift + Left twice selects the last two characters; typing replaces them.
  Hold("left shift", true);
  ui().PressKey("left");
  ui().PressKey("left");
  Hold("left shift", false);
  EXPECT_EQ(f->selectedText(), "Xl");
  ui().Type("Y");
  EXPECT_EQ(f->text(), "elY");
  EXPECT_FALSE(f->hasSelection());
  // Left with a selection goes to its start; Ctrl+A selects all, Backspace clears.
  f->SetSelection(3, 1);
  ui().PressKey("right");
  EXPECT_EQ(f->caretPosition(), 3);
  Hold("left ctrl", true);
  ui().PressKey("a");
  Hold("left ctrl", false);
  EXPECT_EQ(f->selectedText(), "elY");
  ui().PressKey("backspace");
  EXPECT_EQ(f->text(), "");
  EXPECT_EQ(changes, (std::vector<std::string>{"hello", "helXlo", "elXlo", "elXl", "elY", ""}));
  EXPECT_EQ(other, 0);
}

TEST_F(InputFieldTest, APressPutsTheCaretAtTheNearestBoundaryAndADragSelects) {
  Canvas* canvas = MakeCanvas();
  InputField* f = Field(canvas->transform(), "field", {20, 80});
  f->SetText("abcdef");
  ui().Step();
  const std::vector<float>& xs = f->CaretOffsets(1);
  ASSERT_EQ(xs.size(), 7u);
  float x0 = 25, y = 100;  // the text's left edge and the field's middle
  // Just right of the boundary after "abc": the caret goes there.
  ui().ClickAt({x0 + xs[3] + 1, y});
  EXPECT_TRUE(f->isFocused());
  EXPECT_EQ(f->caretPosition(), 3);
  ui().ClickAt({x0 - 5, y});
  EXPECT_EQ(f->caretPosition(), 0);
  ui().ClickAt({x0 + xs[6] + 30, y});
  EXPECT_EQ(f->caretPosition(), 6);
  // A drag from "b" to past the end selects "bcdef".
  ui().Drag({x0 + xs[1], y}, {x0 + xs[6] + 20, y}, 4);
  EXPECT_EQ(f->selectedText(), "bcdef");
  // Reached by the keyboard the field selects everything.
  ui().ClickAt({390, 190});  // nothing there: the selection goes
  EXPECT_FALSE(f->isFocused());
  ui().PressKey("tab");
  EXPECT_TRUE(f->isFocused());
  EXPECT_EQ(f->selectedText(), "abcdef");
}

TEST_F(InputFieldTest, CopyCutAndPasteGoThroughTheClipboardButNeverFromAMaskedField) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  Platform::SetClipboard(clipboard);
  Canvas* canvas = MakeCanvas();
  InputField* f = Field(canvas->transform(), "field", {20, 120});
  InputField* pin = Field(canvas->transform(), "pin", {20, 20}, ContentType::Pin);
  auto chord = [&](const char* key) {
    Hold("left ctrl", true);
    ui().PressKey(key);
    Hold("left ctrl", false);
  };
  ui().Click(f->gameObject());
  ui().Type("hello");
  chord("a");
  chord("c");
  EXPECT_EQ(clipboard->GetText(), "hello");
  ui().PressKey("end");
  chord("v");
  EXPECT_EQ(f->text(), "hellohello");
  f->SetSelection(0, 5);
  chord("x");
  EXPECT_EQ(f->text(), "hello");
  EXPECT_EQ(clipboard->GetText(), "hello");
  // Pasting filters as typing does: the pin field takes the digits only.
  clipboard->SetText("4a2\n7");
  ui().Click(pin->gameObject());
  chord("v");
  EXPECT_EQ(pin->text(), "427");
  chord("a");
  chord("c");
  chord("x");
  EXPECT_EQ(clipboard->GetText(), "4a2\n7");
  EXPECT_EQ(pin->text(), "427");
}

class InputFieldPixelsTest : public InputFieldTest {
 protected:
  void SetUp() override {
    InputFieldTest::SetUp();
    render_ = AddHeadlessRender(400, 200);
    ASSERT_NE(render_, nullptr);
  }
  std::shared_ptr<Texture2D> Shot(const std::string& name) {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
    std::filesystem::create_directories(dir, ec);
    EXPECT_TRUE(ui().CapturePng((dir / (name + ".png")).string()));
    return render_->CaptureScreen();
  }
  static std::array<int, 4> BoxOf(const Texture2D& t, Color32 c, int x0 = 0, int y0 = 0, int x1 = 400, int y1 = 200) {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Color32 p = t.GetPixel(x, y);
        if (std::abs(p.r - c.r) > 8 || std::abs(p.g - c.g) > 8 || std::abs(p.b - c.b) > 8) continue;
        if (b[0] < 0) b = {x, y, x + 1, y + 1};
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    return b;
  }
  RenderSystem* render_ = nullptr;
};

TEST_F(InputFieldPixelsTest, TheCaretAndTheSelectionAreDrawnAndAMaskedFieldShowsOnlyStars) {
  Canvas* canvas = MakeCanvas();
  InputField* f = Field(canvas->transform(), "field", {20, 120});
  f->SetText("hello");
  InputField* secret = Field(canvas->transform(), "secret", {20, 20}, ContentType::Password);
  secret->SetText("abcd");
  InputField* stars = Field(canvas->transform(), "stars", {220, 20});
  stars->SetText("****");
  ui().Step();
  float end = 25 + f->CaretOffsets(1).back();  // the text starts 5 pixels into the field
  ui().ClickAt({end + 8, 140});  // the caret after "hello"
  auto shot = Shot("input_caret");
  ASSERT_TRUE(shot);
  auto caret = BoxOf(*shot, Color32(255, 0, 0, 255));
  ASSERT_GE(caret[0], 0) << "no caret drawn";
  EXPECT_NEAR(caret[0], end, 1.5);
  EXPECT_LE(caret[2] - caret[0], 2);
  EXPECT_GT(caret[3] - caret[1], 14);  // about the line's height
  EXPECT_GE(caret[1], 120);
  EXPECT_LE(caret[3], 160);
  // Everything selected: a blue band from the text's start to its end, no caret.
  f->SelectAll();
  auto band = BoxOf(*Shot("input_selection"), Color32(0, 0, 255, 255));
  EXPECT_NEAR(band[0], 25, 1.5);
  EXPECT_NEAR(band[2], end, 1.5);
  EXPECT_LT(BoxOf(*render_->CaptureScreen(), Color32(255, 0, 0, 255))[0], 0);
  // The password field is drawn exactly like a plain field holding four stars.
  ui().ClickAt({390, 190});
  shot = Shot("input_password");
  int differ = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 20; x < 220; ++x) {
      Color32 a = shot->GetPixel(x, y), b = shot->GetPixel(x + 200, y);
      differ += a.r != b.r || a.g != b.g || a.b != b.b;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(secret->selectedText(), "");
  secret->SelectAll();
  EXPECT_EQ(secret->selectedText(), "");
}

}  // namespace
}  // namespace eng::testing
