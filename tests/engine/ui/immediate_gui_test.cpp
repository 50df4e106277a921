// The developers' immediate-mode pass: controls at top-left pixel rectangles, driven through the
// input queue, drawn on top of the canvases and captured.
#include <functional>

#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

class GuiPanel : public Component {
 public:
  std::function<void()> gui;
  void OnGUI() override {
    if (gui) gui();
  }
};

// Screen 320 x 200. The controls' rectangles, from the top-left corner.
const Rect kButton(20, 40, 120, 30), kRepeat(20, 80, 120, 30), kToggle(20, 120, 120, 24), kLabel(20, 150, 130, 40),
    kTexture(170, 20, 64, 64);

/// The picture helpers of the drawing tests.
struct Px : RenderTest {
  using RenderTest::BoxOf;
  using RenderTest::CountNear;
  using RenderTest::Save;
};

/// The bottom-left screen point of a top-left rectangle's centre.
Vector2 At(const Rect& r) { return {r.x + r.width / 2, 200 - (r.y + r.height / 2)}; }

class ImmediateGuiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Screen::SetSize(320, 200);
    Screen::SetSafeArea(Rect(0, 0, 320, 200));
  }

  void WithDevice() {
    render_ = AddHeadlessRender(320, 200);
    ASSERT_NE(render_, nullptr);
  }

  /// The panel of every test: a box holding a button, a repeat button, a toggle and a label.
  void Panel() {
    ImmediateGuiPass::ForWorld(*world_);
    panel_ = GameObject::Create("Dev")->AddComponent<GuiPanel>();
    panel_->gui = [this] {
      ImmediateGui::Box(Rect(10, 10, 145, 182), "Tools");
      if (ImmediateGui::Button(kButton, "Reset")) ++clicks_;
      if (ImmediateGui::RepeatButton(kRepeat, "Hold")) ++held_;
      fog_ = ImmediateGui::Toggle(kToggle, fog_, "Fog");
      ImmediateGui::Label(kLabel, "frames " + std::to_string(Time::frameCount()));
      ImmediateGui::DrawTexture(kTexture, texture_);
    };
  }

  UiTestDriver driver() { return UiTestDriver(*world_); }

  RenderSystem* render_ = nullptr;
  GuiPanel* panel_ = nullptr;
  std::shared_ptr<Texture2D> texture_;
  int clicks_ = 0, held_ = 0;
  bool fog_ = false;
};

TEST_F(ImmediateGuiTest, ButtonClicksOnReleaseOverItThroughTheInputQueue) {
  Panel();
  Step();
  InputState& in = world_->input();
  // Press: nothing yet; release over the button: one click.
  in.SetMousePosition(At(kButton));
  in.SetMouseButton(0, true);
  Step();
  EXPECT_EQ(clicks_, 0);
  in.SetMouseButton(0, false);
  Step();
  EXPECT_EQ(clicks_, 1);
  // Pressed on it and released elsewhere: no click.
  in.SetMouseButton(0, true);
  Step();
  in.SetMousePosition({300, 10});
  Step();
  in.SetMouseButton(0, false);
  Step(2);
  EXPECT_EQ(clicks_, 1);
  // Pressed elsewhere and released over it: no click either.
  in.SetMouseButton(0, true);
  Step();
  in.SetMousePosition(At(kButton));
  Step();
  in.SetMouseButton(0, false);
  Step(2);
  EXPECT_EQ(clicks_, 1);
  // Press and release folded into one frame still click; so does a tap of a finger.
  in.SetMouseButton(0, true);
  in.SetMouseButton(0, false);
  Step(2);
  EXPECT_EQ(clicks_, 2);
  in.SetMousePosition({300, 10});
  Step();
  in.PushPointer(0, PointerPhase::Down, At(kButton));
  Step();
  in.PushPointer(0, PointerPhase::Up, At(kButton));
  Step(2);
  EXPECT_EQ(clicks_, 3);
  EXPECT_EQ(held_, 0);
  EXPECT_FALSE(fog_);
}

TEST_F(ImmediateGuiTest, RepeatButtonFiresEveryHeldFrameAndToggleFlipsOnClick) {
  Panel();
  Step();
  InputState& in = world_->input();
  in.SetMousePosition(At(kRepeat));
  in.SetMouseButton(0, true);
  Step(5);
  EXPECT_EQ(held_, 5);
  EXPECT_TRUE(world_->GetSystem<ImmediateGuiPass>()->wantsPointer());
  in.SetMouseButton(0, false);
  Step(3);
  EXPECT_EQ(held_, 5);
  EXPECT_EQ(clicks_, 0);

  UiTestDriver d = driver();
  d.ClickAt(At(kToggle));
  EXPECT_TRUE(fog_);
  d.ClickAt(At(kToggle));
  EXPECT_FALSE(fog_);
  d.ClickAt({300, 10});
  EXPECT_FALSE(fog_);
  EXPECT_FALSE(world_->GetSystem<ImmediateGuiPass>()->wantsPointer());
}

TEST_F(ImmediateGuiTest, WithoutThePassCallsDrawNothingAndReturnTheirDefaults) {
  WithDevice();
  bool button = true, repeat = true, toggle = false;
  GameObject::Create("Dev")->AddComponent<GuiPanel>()->gui = [&] {
    button = ImmediateGui::Button(kButton, "Reset");
    repeat = ImmediateGui::RepeatButton(kRepeat, "Hold");
    toggle = ImmediateGui::Toggle(kToggle, true, "Fog");
    ImmediateGui::Box(kLabel, "Box");
  };
  InputState& in = world_->input();
  in.SetMousePosition(At(kRepeat));
  in.SetMouseButton(0, true);
  Step();
  EXPECT_FALSE(button);
  EXPECT_FALSE(repeat);
  EXPECT_TRUE(toggle);
  EXPECT_TRUE(render_->lastFrame().ui.empty());
  // Outside the pass's frame (here: after it closed) calls do nothing either.
  ImmediateGuiPass::ForWorld(*world_);
  Step();
  EXPECT_FALSE(ImmediateGuiPass::Current()->frameOpen());
  EXPECT_FALSE(ImmediateGui::RepeatButton(kRepeat, "Hold"));
  EXPECT_FALSE(render_->lastFrame().ui.empty());
}

TEST_F(ImmediateGuiTest, DrawnOnTopOfTheCanvasesWithTexturesTheRightWayUp) {
  WithDevice();
  // A canvas filling the screen in green, below the pass.
  Canvas* canvas = MakeCanvas("Canvas", 100);
  Box(canvas->transform(), "Fill", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
      ->gameObject()
      ->AddComponent<Image>()
      ->SetColor(Color::green);
  // A texture with a red top half and a blue bottom half (row 0 is the bottom).
  texture_ = std::make_shared<Texture2D>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) texture_->SetPixel(x, y, y >= 32 ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255));
  Panel();
  fog_ = true;
  Step(2);
  auto shot = render_->CaptureScreen();
  ASSERT_TRUE(shot);
  Px::Save(*shot, "immediate_gui");
  // The texture: red above blue, over its rect (bottom-left pixels 170..234 × 116..180).
  EXPECT_EQ(Px::BoxOf(*shot, Color32(255, 0, 0, 255), 8), (std::array<int, 4>{170, 148, 234, 180}));
  EXPECT_EQ(Px::BoxOf(*shot, Color32(0, 0, 255, 255), 8), (std::array<int, 4>{170, 116, 234, 148}));
  // The box covers the canvas's green where it stands; outside it the canvas shows.
  EXPECT_EQ(Px::CountNear(*shot, Color32(0, 255, 0, 255), 8, 12, 10, 152, 188), 0);
  EXPECT_EQ(Px::CountNear(*shot, Color32(0, 255, 0, 255), 8, 250, 0, 320, 200), 70 * 200);
  // Text is drawn: light pixels inside the button and the label.
  auto light = [&](const Rect& r) {
    int n = 0;
    for (int y = int(200 - r.y - r.height); y < int(200 - r.y); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x) {
        Color32 p = shot->GetPixel(x, y);
        n += p.r > 200 && p.g > 200 && p.b > 200;
      }
    return n;
  };
  EXPECT_GT(light(kButton), 20);
  EXPECT_GT(light(kLabel), 20);
  EXPECT_GT(light(Rect(10, 10, 145, 20)), 20);  // the box's title
}

}  // namespace
}  // namespace eng::testing
