#pragma once
// The tutorial progress record: fifteen flags, all false for a new player, stored as record text
// under "globalTutorialSteps" (the JSON keys are the field names). Also the one table that orders
// the step flags for analytics: the first flag set in table order names the last done step; with
// none set it is "firstRideLoadStarted".
#include <array>
#include <string_view>

namespace game {

struct GlobalTutorialSteps {
  bool tutorialWasAutoSkipped = false;
  bool tutorialWasManualSkipped = false;
  bool tutorialWasCompleted = false;
  bool firstRideLoadStarted = false;
  bool firstRideLoadCompleted = false;
  bool firstRideCompleted = false;
  bool firstBattlePressStart = false;
  bool firstBattleRideModeSelected = false;
  bool firstBattleLeagueSelected = false;
  bool firstBattleLoadStarted = false;
  bool firstBattleLoadCompleted = false;
  bool firstBattleCompleted = false;
  bool firstChestClicked = false;
  bool firstChestStartUlockClicked = false;
  bool firstChestInstantUlockClicked = false;

  /// Completed, manually skipped or auto-skipped: any of the three ends the tutorial.
  bool tutorialFinished() const { return tutorialWasCompleted || tutorialWasManualSkipped || tutorialWasAutoSkipped; }

  template <class V>
  static void Fields(V& v) {
    v("tutorialWasCompleted", &GlobalTutorialSteps::tutorialWasCompleted);
    v("tutorialWasManualSkipped", &GlobalTutorialSteps::tutorialWasManualSkipped);
    v("tutorialWasAutoSkipped", &GlobalTutorialSteps::tutorialWasAutoSkipped);
    v("firstRideLoadStarted", &GlobalTutorialSteps::firstRideLoadStarted);
    v("firstRideLoadCompleted", &GlobalTutorialSteps::firstRideLoadCompleted);
    v("firstRideCompleted", &GlobalTutorialSteps::firstRideCompleted);
    v("firstBattlePressStart", &GlobalTutorialSteps::firstBattlePressStart);
    v("firstBattleRideModeSelected", &GlobalTutorialSteps::firstBattleRideModeSelected);
    v("firstBattleLeagueSelected", &GlobalTutorialSteps::firstBattleLeagueSelected);
    v("firstBattleLoadStarted", &GlobalTutorialSteps::firstBattleLoadStarted);
    v("firstBattleLoadCompleted", &GlobalTutorialSteps::firstBattleLoadCompleted);
    v("firstBattleCompleted", &GlobalTutorialSteps::firstBattleCompleted);
    v("firstChestClicked", &GlobalTutorialSteps::firstChestClicked);
    v("firstChestStartUlockClicked", &GlobalTutorialSteps::firstChestStartUlockClicked);
    v("firstChestInstantUlockClicked", &GlobalTutorialSteps::firstChestInstantUlockClicked);
  }

  struct Step {
    std::string_view name;
    bool GlobalTutorialSteps::*flag;
  };
  /// The step flags, latest step first.
  static constexpr std::array<Step, 11> kStepsLatestFirst = {{
      {"firstChestInstantUlockClicked", &GlobalTutorialSteps::firstChestInstantUlockClicked},
      {"firstChestStartUlockClicked", &GlobalTutorialSteps::firstChestStartUlockClicked},
      {"firstChestClicked", &GlobalTutorialSteps::firstChestClicked},
      {"firstBattleCompleted", &GlobalTutorialSteps::firstBattleCompleted},
      {"firstBattleLoadCompleted", &GlobalTutorialSteps::firstBattleLoadCompleted},
      {"firstBattleLoadStarted", &GlobalTutorialSteps::firstBattleLoadStarted},
      {"firstBattleLeagueSelected", &GlobalTutorialSteps::firstBattleLeagueSelected},
      {"firstBattleRideModeSelected", &GlobalTutorialSteps::firstBattleRideModeSelected},
      {"firstBattlePressStart", &GlobalTutorialSteps::firstBattlePressStart},
      {"firstRideCompleted", &GlobalTutorialSteps::firstRideCompleted},
      {"firstRideLoadCompleted", &GlobalTutorialSteps::firstRideLoadCompleted},
  }};
  static constexpr std::string_view kFirstStep = "firstRideLoadStarted";

  std::string_view LastDoneStep() const {
    for (const Step& s : kStepsLatestFirst)
      if (this->*s.flag) return s.name;
    return kFirstStep;
  }
};

}  // namespace game
