// The ride's head-up display and its result screen in each of the nine languages: a language
// chosen while the screen shows re-texts it at once, every glyph is drawn from the shipped fonts
// and every text fits its box, at both screen sizes. Drawn to
// "$TMPDIR/kv_gui/locale_<language>_<screen>_<w>x<h>.png".
#include <gtest/gtest.h>

#include <string>

#include "game/content/db.h"
#include "game/core/localization_manager.h"
#include "game/gui/ride/ride_finished_panel.h"
#include "game/gui/ride/ride_top_panel.h"
#include "gui_test_kit.h"
#include "ride_hud_test_support.h"

namespace game::test {
namespace {

class RideLocalesTest : public RideScreensTestBase {
 protected:
  void TearDown() override {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    RideScreensTestBase::TearDown();
  }
  /// ExpectLegibleInEveryLanguage on this fixture's frames and captures.
  void ExpectLegibleInEveryLanguage(const std::string& screen, eng::GameObject* root) {
    test::ExpectLegibleInEveryLanguage(
        screen, root, [this] { Step(); }, [this](const std::string& file, int w, int h) { Capture(file, w, h); });
  }
};

TEST_F(RideLocalesTest, TheHudAndTheResultScreenAreLegibleInEveryLanguage) {
  ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(R"({
    "vehicles": [{"id": 1, "enabled": true, "vehicleSettingsName": "drift_coupe"}],
    "tracks": [{"id": 2, "enabled": true, "name": "Test Short", "sceneName": "track_port", "configPrefabName": "cfg_a",
                "rideDurationSeconds": 90, "lapsCount": 1}],
    "commonSettings": {"commonRideDurationSeconds": 20}
  })"));
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  auto* hud = Panel<RideTopPanel>();
  ASSERT_TRUE(hud && hud->gameObject()->activeInHierarchy());
  ExpectLegibleInEveryLanguage("hud", hud->gameObject());

  PassLap();
  auto* result = Panel<RideFinishedPanel>();
  ASSERT_TRUE(result && result->gameObject()->activeInHierarchy());
  StepSeconds(1.5f);  // the car's picture in
  ExpectLegibleInEveryLanguage("result", result->gameObject());
}

}  // namespace
}  // namespace game::test
