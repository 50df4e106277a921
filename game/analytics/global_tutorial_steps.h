#pragma once
// The tutorial progress record's flags as analytics reads them, and the one table that orders the
// step flags: the first flag set in table order names the last done step; with none set it is
// "firstRideLoadStarted".
#include <array>
#include <string_view>

namespace game {

struct GlobalTutorialSteps {
  bool tutorialWasAutoSkipped = false;
  bool tutorialWasManualSkipped = false;
  bool tutorialWasCompleted = false;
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
