/*
 * Decides from the all-time win count when to ask for a rating, and starts the platform's in-app
 * review flow when it is time. Three saved integers carry the state between runs: the win count at
 * the last request, the build version last rated and the number of low ratings. Only the first
 * takes part in the decision; the other two are logged and updated by the star callbacks. The
 * saved values are created by Initialize, which the methods that write them call themselves if
 * needed.
 */
#include "game/progress/rate_us_controller.h"

#include "engine/core/log.h"
#include "engine/platform/review_service.h"
#include "game/core/extensions_common.h"
#include "game/progress/user_data_controller.h"

namespace game {

RateUsController::RateUsController(RateUsControllerServices services) : services_(std::move(services)) {}

void RateUsController::Initialize() {
  // Later calls return here, so the saved-value objects are created once.
  if (init_) return;
  lastWinWhenRateUsPanelWasShowed_ = std::make_unique<PrefsSavedDataInt>("lastWinWhenRateUsPanelWasShowed", 0);
  lastRatedVersion_ = std::make_unique<PrefsSavedDataInt>("lastRatedVersion", 0);
  lowRatesCounter_ = std::make_unique<PrefsSavedDataInt>("lowRatesCounter", 0);
  init_ = true;
}

int RateUsController::lastWinWhenRateUsPanelWasShowed() const {
  // Reads as 0 before Initialize, as do the two getters below.
  return lastWinWhenRateUsPanelWasShowed_ ? lastWinWhenRateUsPanelWasShowed_->GetValue() : 0;
}
int RateUsController::lastRatedVersion() const { return lastRatedVersion_ ? lastRatedVersion_->GetValue() : 0; }
int RateUsController::lowRatesCounter() const { return lowRatesCounter_ ? lowRatesCounter_->GetValue() : 0; }

int RateUsController::GetNextWinCountToShowRateUsWindow(int lastShown) const {
  // The first entry above lastShown wins, so the list needs ascending order to give the nearest
  // threshold.
  for (int threshold : countersToShowRateUs_)
    if (threshold > lastShown) return threshold;
  // Past the listed thresholds, the next one is the multiple of 5 strictly above lastShown: 12
  // gives 15, and 15 gives 20.
  return (lastShown / 5 + 1) * 5;
}

bool RateUsController::ShouldShowRateUsPanel(int allTimesWin, int lastShown) const {
  return allTimesWin >= GetNextWinCountToShowRateUsWindow(lastShown);
}

bool RateUsController::ShouldShowRateUsPanel() {
  const int wins = services_.user ? services_.user->allTimeWins : 0;
  eng::Log::Info(ExtensionsCommon::TryFormat(
      "ShouldShowRateUsPanel: lowRatesCount={0}, lastRatedVersion={1}, allTimeWins={2},lastWinWhenShowed={3}",
      lowRatesCounter(), lastRatedVersion(), wins, lastWinWhenRateUsPanelWasShowed()));
  return ShouldShowRateUsPanel(wins, lastWinWhenRateUsPanelWasShowed());
}

void RateUsController::TryToShowRateUsPanelIfNeed() {
  if (!init_) Initialize();
  if (!ShouldShowRateUsPanel()) return;
  TryShowAndroidInappReview();
  // A missing user does not get this far: it counts as 0 wins, and the next threshold is above a
  // stored count of 0 or more. The count is stored whatever the review flow reports, so the next
  // request waits for a further threshold even after a failure.
  lastWinWhenRateUsPanelWasShowed_->SetValue(services_.user->allTimeWins);
}

void RateUsController::TryShowAndroidInappReview() {
  eng::ReviewService* review = services_.review;
  if (!review) {
    eng::Log::Error(std::string(eng::EnumToString(eng::ReviewError::Unavailable)));
    return;
  }
  // The review runs in two steps, since launching needs the info object that the request delivers.
  // The callback captures the service pointer rather than the controller, so the service must
  // still exist when it runs.
  review->RequestReviewFlow([review](eng::ReviewError error, std::shared_ptr<const eng::ReviewInfo> info) {
    if (error != eng::ReviewError::NoError) {
      eng::Log::Error(std::string(eng::EnumToString(error)));
      return;
    }
    review->LaunchReviewFlow(std::move(info), [](eng::ReviewError launchError) {
      if (launchError != eng::ReviewError::NoError)
        eng::Log::Error(ExtensionsCommon::TryFormat("launchFlowOperation.Error={0}",
                                                    std::string(eng::EnumToString(launchError))));
    });
  });
}

void RateUsController::On5StarsCallback() {
  if (!init_) Initialize();
  lastRatedVersion_->SetValue(services_.clientBuildVersion);
  if (services_.openStorePage) services_.openStorePage();
  OnUserClickRateUsButton.SafeInvoke();
}

void RateUsController::OnLowStarsRatesCallback() {
  if (!init_) Initialize();
  // Uses the pointer directly, which is why Initialize has to come first.
  lowRatesCounter_->SetValue(lowRatesCounter_->GetValue() + 1);
}

void RateUsController::DebugClearCounters() {
  if (!init_) Initialize();
  eng::Log::Info("DebugClearCounters!!!11");
  lastWinWhenRateUsPanelWasShowed_->SetValue(0);
  lastRatedVersion_->SetValue(0);
  lowRatesCounter_->SetValue(0);
}

void RateUsController::TestShowParams(int allWins, int lastTimeShowed) {
  // Tries out the decision with given numbers, leaving the saved values alone.
  eng::Log::Info(ExtensionsCommon::TryFormat("allWins={0}, lastTimeShowed={1}, res={2}", allWins, lastTimeShowed,
                                             ShouldShowRateUsPanel(allWins, lastTimeShowed)));
}

}  // namespace game
