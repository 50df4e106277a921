// The screen kit: keyboard and pad navigation on a three-button dialog (default selection, arrows,
// d-pad and stick by position, Enter / Space / pad A, the one back-key path and the selection handed
// back when a dialog closes), the image comparison's tolerance on real captures, and the check of
// the text keys against the English table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "gui_test_kit.h"

namespace game::test {

/// Three buttons side by side, each recording its press; takes the back key.
struct ThreeButtonPanel : BaseGUIPanel {
  std::vector<std::string> pressed;
  void OnLeftButtonClick() { pressed.push_back("left"); }
  void OnMiddleButtonClick() { pressed.push_back("middle"); }
  void OnRightButtonClick() { pressed.push_back("right"); }
};
/// The same kind of screen, shown under the dialog.
struct UnderPanel : ThreeButtonPanel {};

namespace {

template <class T>
void RegisterThreeButtons(eng::World& world) {
  RegisterPanelTemplate<T>(world, [&world] {
    auto* panel = PanelLayout::PanelRoot<T>(world);
    panel->canReceiveGlobalBackButtonClick = true;
    eng::RectTransform* window = PanelLayout::Window(panel->transform(), {1400, 520});
    PanelLayout::Header(window, "dialogs_exit");
    struct Row {
      const char* name;
      const char* key;
      float x;
      void (ThreeButtonPanel::*click)();
      const char* method;
    };
    for (const Row& r : {Row{"LeftButton", "common_cancel", -420, &ThreeButtonPanel::OnLeftButtonClick, "OnLeftButtonClick"},
                         Row{"MiddleButton", "common_ok", 0, &ThreeButtonPanel::OnMiddleButtonClick, "OnMiddleButtonClick"},
                         Row{"RightButton", "common_buy", 420, &ThreeButtonPanel::OnRightButtonClick, "OnRightButtonClick"}})
      PanelLayout::LocalizedButton(window, r.name, r.key, GuiStyle::kConfirm, {r.x, GuiStyle::kButtonBottom})
          .button->onClick.AddPersistentListener(static_cast<ThreeButtonPanel*>(panel), r.method, r.click);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

class ScreenKitTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterThreeButtons<ThreeButtonPanel>(*world);
    RegisterThreeButtons<UnderPanel>(*world);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  /// The selected object's name, or "" when nothing is selected.
  std::string Selected() const {
    eng::UiSystem* ui = eng::UiSystem::Current();
    eng::GameObject* go = ui ? ui->eventSystem().currentSelected() : nullptr;
    return go ? go->name() : "";
  }
  void Stick(float x, float y) {
    world->input().SetAxis(eng::EventSystem::kStickXAxis, x);
    world->input().SetAxis(eng::EventSystem::kStickYAxis, y);
    Step();
  }
};

TEST_F(ScreenKitTest, ShownDialogSelectsItsFirstButtonAndKeysAndPadMoveByPosition) {
  auto* panel = manager->Show<ThreeButtonPanel>();
  EXPECT_EQ(Selected(), "LeftButton") << "the shown panel selects its default control";
  ui().PressKey("return");
  EXPECT_EQ(panel->pressed, (std::vector<std::string>{"left"})) << "Enter works without Tab";

  struct Step {
    const char* key;
    const char* selected;
  };
  for (const Step& s : {Step{"right", "MiddleButton"}, Step{"right", "RightButton"}, Step{"right", "RightButton"},
                        Step{"up", "RightButton"}, Step{"pad_dpad_left", "MiddleButton"}, Step{"left", "LeftButton"},
                        Step{"pad_dpad_right", "MiddleButton"}}) {
    ui().PressKey(s.key);
    EXPECT_EQ(Selected(), s.selected) << "after " << s.key;
  }

  // The stick moves one control per push, however long it is held.
  Stick(0.9f, 0.1f);
  EXPECT_EQ(Selected(), "RightButton");
  Stick(1.0f, 0.0f);
  EXPECT_EQ(Selected(), "RightButton");
  Stick(0.2f, 0.0f);
  Stick(-0.8f, 0.3f);
  EXPECT_EQ(Selected(), "MiddleButton");
  Stick(0, 0);

  panel->pressed.clear();
  for (const char* key : {"return", "space", "pad_a", "keypad enter"}) ui().PressKey(key);
  EXPECT_EQ(panel->pressed, (std::vector<std::string>(4, "middle"))) << "Enter, Space, pad A and keypad Enter press it";

  // A click still presses what is under the pointer, whatever is selected.
  ClickNamed(panel->gameObject(), "RightButton");
  EXPECT_EQ(panel->pressed.back(), "right");
}

TEST_F(ScreenKitTest, BackKeyReachesOnlyTheNewestPanelAndTheSelectionGoesBackUnderIt) {
  auto* under = manager->Show<UnderPanel>();
  auto* dialog = manager->Show<ThreeButtonPanel>();
  ui().PressKey("right");
  EXPECT_EQ(Selected(), "MiddleButton");
  EXPECT_TRUE(eng::UiTestDriver::FindByName(dialog->gameObject(), "MiddleButton")
                  ->transform()
                  ->IsChildOf(dialog->transform()));

  // The Escape key by itself is no interface event: nothing closes and nothing is pressed.
  ui().PressKey("escape");
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  EXPECT_TRUE(dialog->pressed.empty());

  // Escape as the device gives it (the key and the back button "Cancel" in one frame): the newest
  // panel alone hides, and the one under it gets its default control selected.
  world->input().PushKey("escape", true);
  world->input().PushButton("Cancel", true);
  Step();
  world->input().PushKey("escape", false);
  world->input().PushButton("Cancel", false);
  Step();
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_TRUE(under->gameObject()->activeSelf());
  ASSERT_EQ(Selected(), "LeftButton");
  EXPECT_TRUE(eng::UiSystem::Current()->eventSystem().currentSelected()->transform()->IsChildOf(under->transform()));
  ui().PressKey("return");
  EXPECT_EQ(under->pressed, (std::vector<std::string>{"left"}));
  EXPECT_TRUE(dialog->pressed.empty());

  PressBack();
  EXPECT_FALSE(under->gameObject()->activeSelf());
  EXPECT_EQ(Selected(), "");
}

// The dialog made before the screen under it (a shared dialog made at start-up, then the store):
// shown on top, it takes Escape alone, and hiding it hands the selection to the screen under it.
TEST_F(ScreenKitTest, BackKeyGoesToTheTopmostShownPanelWhicheverWasMadeFirst) {
  auto* dialog = manager->GetPanel<ThreeButtonPanel>();
  auto* under = manager->Show<UnderPanel>();
  manager->Show<ThreeButtonPanel>();
  ASSERT_EQ(manager->panelsInstances().front(), dialog) << "the dialog is the older panel";
  EXPECT_EQ(manager->panelsTopmostFirst().front(), dialog);

  PressBack();
  EXPECT_FALSE(dialog->gameObject()->activeSelf()) << "Escape closes the dialog on top";
  EXPECT_TRUE(under->gameObject()->activeSelf()) << "and leaves the screen under it";
  EXPECT_EQ(Selected(), "LeftButton");
  EXPECT_TRUE(eng::UiSystem::Current()->eventSystem().currentSelected()->transform()->IsChildOf(under->transform()));

  // Shown again it is on top again; brought under, the other screen takes the key.
  manager->Show<ThreeButtonPanel>();
  dialog->transform()->SetAsFirstSibling();
  PressBack();
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  EXPECT_FALSE(under->gameObject()->activeSelf());
}

TEST_F(ScreenKitTest, SelectionFollowsDefaultSelectableAndSkipsDisabledControls) {
  auto* panel = manager->GetPanel<ThreeButtonPanel>();
  auto* right = eng::UiTestDriver::FindByName(panel->gameObject(), "RightButton")->GetComponent<eng::Button>();
  auto* left = eng::UiTestDriver::FindByName(panel->gameObject(), "LeftButton")->GetComponent<eng::Button>();
  panel->defaultSelectable = right;
  manager->Show<ThreeButtonPanel>();
  EXPECT_EQ(Selected(), "RightButton");
  panel->Hide();

  right->SetInteractable(false);
  left->SetInteractable(false);
  panel->Show();
  EXPECT_EQ(Selected(), "MiddleButton") << "an unusable default falls back to the first usable control";
  panel->Hide();

  panel->selectDefaultOnShow = false;
  panel->Show();
  EXPECT_EQ(Selected(), "");
}

// --- image comparison ----------------------------------------------------------------------------

class ImageCompareTest : public ScreenKitTest {
 protected:
  eng::DecodedImage Read(const std::string& path) {
    eng::DecodedImage img;
    std::string error;
    EXPECT_TRUE(ReadPngFile(path, img, error)) << error;
    return img;
  }
  std::string Write(const std::string& path, const eng::DecodedImage& img) {
    EXPECT_TRUE(WritePngFile(path, img.width, img.height, img.pixels));
    return path;
  }
};

TEST_F(ImageCompareTest, PassesAntialiasingShadesAndFailsARecolouredButtonAndAOneRowShift) {
  auto* popup = manager->GetPanel<BasePopupPanel>();
  popup->ShowBuyConfirmation("Buy it?", "250", true, nullptr, nullptr);
  Step(2);
  const std::string base = Capture("kit_compare_base.png", 1920, 1080);
  ASSERT_FALSE(base.empty());
  const eng::DecodedImage original = Read(base);
  ASSERT_GT(original.width, 0);
  const ImageTolerance tolerance;

  // Antialiasing-level: every edge pixel (one that differs from its right neighbour) moved by up to
  // 24 shades, and a few dozen by more, as another rasteriser's coverage would.
  eng::DecodedImage shaded = original;
  int strong = 0;
  for (int y = 0; y < shaded.height; ++y)
    for (int x = 0; x + 1 < shaded.width; ++x) {
      eng::Color32& p = shaded.pixels[std::size_t(y) * shaded.width + x];
      const eng::Color32 n = original.pixels[std::size_t(y) * original.width + x + 1];
      if (p.r == n.r && p.g == n.g && p.b == n.b) continue;
      const int step = (strong < 60 && (x + y) % 97 == 0) ? (++strong, 70) : 24;
      auto move = [&](std::uint8_t& c, std::uint8_t toward) {
        c = std::uint8_t(toward > c ? std::min(int(toward), c + step) : std::max(int(toward), c - step));
      };
      move(p.r, n.r);
      move(p.g, n.g);
      move(p.b, n.b);
    }
  EXPECT_TRUE(MatchesReferencePng(Write(base + ".shaded.png", shaded), base, tolerance));

  // One row down: every horizontal edge moves.
  eng::DecodedImage shifted = original;
  for (int y = shifted.height - 1; y > 0; --y)
    std::copy_n(original.pixels.begin() + std::ptrdiff_t(y - 1) * original.width, original.width,
                shifted.pixels.begin() + std::ptrdiff_t(y) * shifted.width);
  const ImageDifference shift = CompareImages(shifted, original, tolerance);
  EXPECT_FALSE(shift.Within(tolerance)) << shift.Describe();
  const ::testing::AssertionResult shiftResult = MatchesReferencePng(Write(base + ".shifted.png", shifted), base, tolerance);
  EXPECT_FALSE(shiftResult);
  EXPECT_NE(std::string(shiftResult.message()).find("difference image"), std::string::npos) << shiftResult.message();

  // The price button in red instead of green, rendered again.
  eng::GameObject* priced = nullptr;
  for (int i = 0; i < popup->buttonsParent->transform()->childCount(); ++i) {
    eng::GameObject* b = popup->buttonsParent->transform()->GetChild(i)->gameObject();
    if (!b->destroyPending() && b->activeSelf()) priced = b;
  }
  ASSERT_NE(priced, nullptr);
  priced->GetComponent<eng::Image>()->SetColor(eng::Color(0.85f, 0.2f, 0.2f));
  const std::string recoloured = Capture("kit_compare_recoloured.png", 1920, 1080);
  const ImageDifference colour = CompareImages(Read(recoloured), original, tolerance);
  EXPECT_FALSE(colour.Within(tolerance)) << colour.Describe();
  // The difference lies on the button.
  const eng::Rect box = ui().ScreenRect(priced);
  EXPECT_GE(colour.x0, int(box.xMin()) - 2);
  EXPECT_LE(colour.x1, int(box.xMax()) + 3);
  EXPECT_GE(colour.y0, 1080 - int(box.yMax()) - 2);  // the difference counts rows from the top
  EXPECT_LE(colour.y1, 1080 - int(box.yMin()) + 3);

  // A size change never matches.
  eng::DecodedImage small = original;
  small.height -= 1;
  small.pixels.resize(std::size_t(small.width) * small.height);
  EXPECT_FALSE(CompareImages(small, original, tolerance).Within(tolerance));
}

// --- text keys -----------------------------------------------------------------------------------

TEST_F(ScreenKitTest, KeyCheckNamesAMissingKeyAndItsObject) {
  auto* panel = manager->GetPanel<ThreeButtonPanel>();
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));

  eng::Transform* window = panel->transform()->GetChild(0);
  PanelLayout::LocalizedLabel(window, "Broken", "no_such_text_key", 40, GuiStyle::kBodyText);
  // A ready text is not a key, and an empty key is one the screen fills when it shows.
  PanelLayout::LocalizedLabel(window, "Ready", "another_missing_key", 40, GuiStyle::kBodyText)->SetText("Ready");
  PanelLayout::LocalizedLabel(window, "Empty", "", 40, GuiStyle::kBodyText);
  eng::GameObject* hidden = PanelLayout::Stretch(window, "Hidden")->gameObject();
  PanelLayout::LocalizedLabel(hidden->transform(), "Inner", "COMMON_OK", 40, GuiStyle::kBodyText);  // any case
  hidden->SetActive(false);

  const ::testing::AssertionResult r = AllTextKeysInEnglishTable(panel->gameObject());
  EXPECT_FALSE(r);
  const std::string message = r.message();
  EXPECT_NE(message.find("1 of"), std::string::npos) << message;
  EXPECT_NE(message.find("\"no_such_text_key\" on Broken < Window"), std::string::npos) << message;
  EXPECT_EQ(message.find("another_missing_key"), std::string::npos) << message;
}

}  // namespace
}  // namespace game::test
