// The garage home, the store and the settings screen in each of the nine languages: a language
// chosen while a screen shows re-texts it at once, every glyph is drawn from the shipped fonts and
// every text fits its box, at both screen sizes. Drawn to "$TMPDIR/kv_gui/locale_<language>_<screen>_<w>x<h>.png".
#include <gtest/gtest.h>

#include <string>

#include "game/core/localization_manager.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/store/store_panel.h"
#include "game/gui/settings/settings_panel.h"
#include "game/gui/settings/settings_templates.h"
#include "garage_test_support.h"

namespace game::test {
namespace {

class GarageLocalesTest : public GarageTest {
 protected:
  void TearDown() override {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    GarageTest::TearDown();
  }
  /// ExpectLegibleInEveryLanguage on this fixture's frames and captures.
  void ExpectLegibleInEveryLanguage(const std::string& screen, eng::GameObject* root) {
    test::ExpectLegibleInEveryLanguage(
        screen, root, [this] { Step(); }, [this](const std::string& file, int w, int h) { Capture(file, w, h); });
  }
};

TEST_F(GarageLocalesTest, TheHomeTheStoreAndTheSettingsAreLegibleInEveryLanguage) {
  RegisterSettingsPanelTemplates(*world);
  Login(UserState());
  EnterGarage();
  ExpectLegibleInEveryLanguage("home", canvasGO());

  manager->GetPanelFromInstances<GarageBottomPanel>()->ShowStorePanel(int(StoreGUISection::CHESTS));
  Step();
  auto* store = manager->GetPanelFromInstances<StorePanel>();
  ASSERT_NE(store, nullptr);
  ExpectLegibleInEveryLanguage("store", store->gameObject());
  manager->GetPanelFromInstances<GarageBottomPanel>()->ShowMainPanel();
  Step();

  auto* settings = manager->Show<SettingsPanel>();
  ASSERT_NE(settings, nullptr);
  Step();
  ExpectLegibleInEveryLanguage("settings", settings->gameObject());
}

}  // namespace
}  // namespace game::test
