#pragma once
// `RateUsController`: after a ride, when the player's all-time win count has reached the next
// threshold (5, 10, 15, then every multiple of 5), asks the platform's in-app review prompt to show
// and stores the win count at once, whatever the prompt's outcome. The rating itself never reaches
// the game.
//
// Stored (plain preferences, default 0): "lastWinWhenRateUsPanelWasShowed",
// "lastRatedVersion", "lowRatesCounter".
//
// Main thread only; the review service answers at its later Pump.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "game/core/prefs_saved_data.h"

namespace eng {
class ReviewService;
}

namespace game {

class UserDataController;

struct RateUsControllerServices {
  const UserDataController* user = nullptr;
  /// The platform's review prompt; none: the prompt's routine logs an error and ends.
  eng::ReviewService* review = nullptr;
  /// Opens the game's store page (UtilsCommon::OpenUpdateClientLink, which opens only http/https).
  std::function<void()> openStorePage;
  /// The client's build number, stored at a five-star rating.
  int clientBuildVersion = 0;
};

class RateUsController {
 public:
  explicit RateUsController(RateUsControllerServices services);

  /// Once per run (later calls do nothing): the three stored values.
  void Initialize();
  /// After a ride: the prompt when allTimeWins reaches the next threshold after the stored one.
  void TryToShowRateUsPanelIfNeed();
  /// Whether the player's wins reach the next threshold (with its log line).
  bool ShouldShowRateUsPanel();
  bool ShouldShowRateUsPanel(int allTimesWin, int lastShown) const;
  /// The first fixed threshold above lastShown; past them, the next multiple of 5 above it.
  int GetNextWinCountToShowRateUsWindow(int lastShown) const;
  /// The review request, then its launch; errors are logged only.
  void TryShowAndroidInappReview();

  void On5StarsCallback();
  void OnLowStarsRatesCallback();
  void OnLaterCallback() {}
  void DebugClearCounters();
  void TestShowParams(int allWins, int lastTimeShowed);

  int lastWinWhenRateUsPanelWasShowed() const;
  int lastRatedVersion() const;
  int lowRatesCounter() const;
  bool init() const { return init_; }

  /// The player chose to rate the game.
  eng::Event<> OnUserClickRateUsButton;

 private:
  RateUsControllerServices services_;
  const std::vector<int> countersToShowRateUs_{-1, 5, 10, 15};
  std::unique_ptr<PrefsSavedDataInt> lastWinWhenRateUsPanelWasShowed_;
  std::unique_ptr<PrefsSavedDataInt> lastRatedVersion_;
  std::unique_ptr<PrefsSavedDataInt> lowRatesCounter_;
  bool init_ = false;
};

}  // namespace game
