// The ride's head-up display and its result screen in each of the nine languages: a language
// chosen while the screen shows re-texts it at once, every glyph is drawn from the shipped fonts
// and every text fits its box, at both screen sizes. Drawn to
// "$TMPDIR/kv_gui/locale_<language>_<screen>_<w>x<h>.png".
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/enum_table.h"
#include "engine/data/text_case.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fonts.h"
#include "game/content/db.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/text_localization.h"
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
  /// In every language: the keyed texts under `root` whose text differs from the English one change
  /// at once, and at each size every glyph was drawn and every text fits.
  void ExpectLegibleInEveryLanguage(const std::string& screen, eng::GameObject* root) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    Step();
    std::map<TextLocalization*, std::string> english;
    for (TextLocalization* t : root->GetComponentsInChildren<TextLocalization>())
      if (eng::Text* text = t->GetTextComponent(); text && !t->key.empty()) english[t] = text->text();
    const std::map<std::string, std::string> englishTable = LocalizationManager::locales();
    for (const auto& [language, displayName] : LocalizationManager::supportedLanguages()) {
      const std::string name = eng::AsciiToLower(std::string(eng::EnumToString(language)));
      SCOPED_TRACE(screen + " in " + name);
      LocalizationManager::SetLanguage(language);
      Step();
      int followed = 0;
      for (const auto& [t, shownInEnglish] : english) {
        auto it = englishTable.find(eng::AsciiToLower(t->key));
        if (it == englishTable.end() || LocalizationManager::GetLocale(t->key) == it->second) continue;
        if (t->GetTextComponent()->text() != shownInEnglish) ++followed;
        else ADD_FAILURE() << t->gameObject()->name() << " still shows \"" << shownInEnglish << "\"";
      }
      if (language != SystemLanguage::English) EXPECT_GT(followed, 0) << "no text of the screen follows the language";
      const int missingBefore = eng::UiFonts::Default().missingGlyphCount();
      for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        Capture("locale_" + name + "_" + screen + "_" + size + ".png", w, h);
        EXPECT_TRUE(TextsFitTheirBoxes(root)) << "at " << size;
      }
      EXPECT_EQ(eng::UiFonts::Default().missingGlyphCount(), missingBefore) << "glyphs no shipped font has";
    }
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
