#pragma once
// Shared set-up of the tutorial tests: the account-controller fixture with a recording analytics
// sink, the director, the garage stand-in and a tutorial manager started on the first frame. A case
// may replace the ride script with its own text after the start (StartManager).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/progress/garage_stand_in.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_manager.h"
#include "game/progress/tutorial_neighbours.h"
#include "game/progress/tutorial_script.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {

class TutorialTest : public ProgressTest {
 protected:
  TutorialTest() {
    eng::Platform::SetAnalytics(sink);
    gd = GDManager::Spawn();
  }

  /// A manager on its own object, started by one frame; `script` (when given) replaces the
  /// shipped ride script.
  TutorialManager* StartManager(const std::string* script = nullptr) {
    eng::GameObject* go = eng::GameObject::Create("TutorialManager");
    TutorialManager* m = go->AddComponent<TutorialManager>();
    m->garage = &garage;
    m->chests = &chests;
    Frame();
    if (script) {
      auto parsed = ParseTutorialScript(*script);
      EXPECT_TRUE(parsed.ok()) << parsed.error();
      if (parsed) m->tutorialData() = std::move(parsed).value();
    }
    return m;
  }
  /// One frame of 10 ms.
  void Frame() { AdvanceTo(now() + 0.01); }
  void Wait(double seconds) { AdvanceTo(now() + seconds); }

  static RecordingTutorialScreens& screens() { return TutorialNeighbours::recordingScreens(); }
  static GlobalTutorialSteps Stored() {
    return TryCatchPrefs::LoadObjectOrCreateDefault<GlobalTutorialSteps>(PrefKeys::kGlobalTutorialSteps);
  }
  /// Names of the analytics events sent so far.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& e : sink->entries()) out.push_back(e.name);
    return out;
  }
  int CountCalls(const std::string& call) const {
    return int(std::count(screens().calls.begin(), screens().calls.end(), call));
  }

  std::shared_ptr<eng::RecordingAnalytics> sink = std::make_shared<eng::RecordingAnalytics>();
  GDManager* gd = nullptr;
  GarageScreensStandIn garage;
};

}  // namespace game::test
