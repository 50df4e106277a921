// The one reset: every process-wide service of the engine and the application core comes back to
// its start-up state through eng::Services::ResetAll.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/core/layers.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/web/http_client.h"
#include "game/core/dependency_injector.h"
#include "game/core/localization_manager.h"
#include "game/core/platform_services.h"
#include "game/core/settings_manager.h"
#include "game/core/time_helper.h"
#include "game/core/web_access.h"

namespace game {
namespace {

// Resolved with no registration in this test. The injector row asks only whether an instance is
// still cached, so neither the starting 7 nor the 9 written later is compared.
struct PlainService {
  int value = 7;
};

TEST(ServicesResetTest, EveryServiceComesBackToItsStartUpState) {
  eng::HttpClient client;
  int scheduledCalls = 0;
  // Has to differ from the default, or the localisation row would change nothing and its "did not
  // take" check would fail. A default of English picks Turkish; any other default picks English.
  const SystemLanguage otherLanguage =
      LocalizationManager::defaultLanguage == SystemLanguage::English ? SystemLanguage::Turkish : SystemLanguage::English;
  // The name must equal the one the service joined eng::Services with, because it is looked up in
  // names(). isReset must answer false after change and true after ResetAll.
  struct Row {
    const char* name;
    std::function<void()> change;
    std::function<bool()> isReset;
  };
  const Row rows[] = {
      {"screen", [] { eng::Screen::SetSize(10, 20); eng::Screen::SetSafeArea(eng::Rect(1, 1, 5, 5)); },
       [] { return eng::Screen::width() == 1280 && eng::Screen::height() == 720 && eng::Screen::safeArea().width == 1280; }},
      {"layer names", [] { eng::Layers::SetName(3, "Renamed"); }, [] { return eng::Layers::NameToLayer("Renamed") == -1; }},
      {"folder paths", [] { eng::Files::SetDataPath("/nowhere/data"); }, [] { return eng::Files::dataPath() != "/nowhere/data"; }},
      {"platform values", [] { PlatformServices::SetQualityLevel(0, false); },
       [] { return PlatformServices::qualityLevel() == 1; }},
      {"audio listener volume and pause",
       [] {
         eng::AudioListener::SetVolume(0.25f);
         eng::AudioListener::SetPause(true);
       },
       [] { return eng::AudioListener::volume() == 1.0f && !eng::AudioListener::pause(); }},
      {"localisation", [&] { LocalizationManager::SetCurrentLanguage(otherLanguage); },
       [] { return LocalizationManager::currentLanguage() == LocalizationManager::defaultLanguage; }},
      {"injector cache", [] { DI::DependencyInjector::Resolve<PlainService>()->value = 9; },
       [] { return !DI::DependencyInjector::IsCached<PlainService>(); }},
      {"game HTTP client", [&] { WebAccess::SetHttpClient(&client); }, [&] { return WebAccess::httpClient() != &client; }},
      {"settings links", [] { SettingsManager::links().setMusicVolume = [](float) {}; },
       [] { return !SettingsManager::links().setMusicVolume; }},
      {"scheduler", [&] { TimeHelper::AddCallback(0.0f, [&] { ++scheduledCalls; }); },
       [&] {
         // Three frames are enough for a zero-delay callback that survived to run and raise the
         // counter.
         eng::World world;
         TimeHelper::Spawn();
         // Compared with a fresh reading, not with zero, because the first check really runs the
         // callback. The counter goes from 0 to 1 there, and after the reset it must stay at 1.
         const int before = scheduledCalls;
         world.StepFrames(3);
         return scheduledCalls == before;
       }},
  };
  const std::vector<std::string> joined = eng::Services::names();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(std::find(joined.begin(), joined.end(), row.name), joined.end()) << "not joined to the reset";
    row.change();
    // Proves that the row can tell a changed service from a reset one; without it, a change with
    // no effect would pass the final check unnoticed.
    EXPECT_FALSE(row.isReset()) << "the change did not take";
    row.change();  // again: a check may have used the change up
    eng::Services::ResetAll();
    EXPECT_TRUE(row.isReset());
  }
}

}  // namespace
}  // namespace game
