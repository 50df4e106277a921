/*
 * Runs the client's season clock and the exchange that closes a season. SetSeasonData is the hub:
 * it stores the state, stamps the local time and arms the timer, which leads through
 * TryUpdateSeason to a forced finish request. The answer to that request comes back into
 * SetSeasonData, so a successful close arms the timer for the next season. Time left and
 * matchmaking are computed on demand from the stored state and stamp.
 */
#include "game/progress/seasons_controller.h"

#include "engine/core/log.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/progress/cars_controller.h"
#include "game/progress/chests_controller.h"
#include "game/progress/garage_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

namespace {
// Built on the first call and kept until the program ends, so the returned reference stays valid
// for any caller.
const eng::UtcClock& SystemClock() {
  static const eng::SystemUtcClock clock;
  return clock;
}
}  // namespace

SeasonsController::SeasonsController(SeasonsControllerServices services) : services_(std::move(services)) {}

// The timer is registered under this object's address, so it has to be removed before the object
// goes away.
SeasonsController::~SeasonsController() { TimeHelper::RemoveCallback(this, &SeasonsController::TryUpdateSeason); }

std::int64_t SeasonsController::LocalNowMs() const {
  return (services_.localClock ? *services_.localClock : SystemClock()).NowMs();
}

void SeasonsController::InitDictionaryInfo(DB& db) {
  db_ = &db;
  initialized_ = true;
}

void SeasonsController::SetSeasonData(std::shared_ptr<Protocol::SeasonStateProxy> seasonState, int userSeason) {
  if (!seasonState) return;
  serverSeasonState_ = std::move(seasonState);
  userSeason_ = userSeason;
  eng::Log::Info(ExtensionsCommon::TryFormat("seasonState.seasonId={0} seasonState.guiNum={1} seasonState.timeLeft={2}",
                                             serverSeasonState_->seasonId, serverSeasonState_->seasonGuiNum,
                                             serverSeasonState_->timeLeft));
  // The stamp belongs to the timeLeft just stored. Changing one without the other would shift
  // seasonTimeLeft by the time between the two states.
  seasonStateSetupTimeMs_ = LocalNowMs();
  TimeHelper::RemoveCallback(this, &SeasonsController::TryUpdateSeason);
  // timeLeft is in milliseconds and the delay in seconds, so 90000 gives 90 + 2 = 92 s. The extra
  // 2 s let the season run out on the local count before the server is asked to close it.
  const float delay = float(serverSeasonState_->timeLeft) * 0.001f + 2.0f;
  TimeHelper::AddCallback(delay, this, &SeasonsController::TryUpdateSeason);
}

// With timeLeft 60000 and 15 s passed since the stamp, the result is 45000 ms; after 70 s it is
// -10000 ms.
std::chrono::milliseconds SeasonsController::seasonTimeLeft() const {
  if (!serverSeasonState_) return std::chrono::milliseconds(0);
  const std::int64_t elapsed = LocalNowMs() - seasonStateSetupTimeMs_;
  return std::chrono::milliseconds(serverSeasonState_->timeLeft - elapsed);
}

// The comparison is strict: with a limit of 60 s, exactly 60000 ms left already counts as closed
// and 60001 ms as open. Without a dictionary or its settings, the limit is the default member
// value of CommonSettings.
bool SeasonsController::IsMatchmakingEnabled() const {
  const CommonSettings* settings = db_ ? db_->GetCommonSettings() : nullptr;
  const int stopBefore =
      settings ? settings->stopMatchMakingSecondsBeforeSeasonEnd : CommonSettings{}.stopMatchMakingSecondsBeforeSeasonEnd;
  return double(seasonTimeLeft().count()) / 1000.0 > double(stopBefore);
}

void SeasonsController::TryUpdateSeason() {
  if (services_.garage && services_.garage->IsGarageStateCurrent()) {
    CheckIfNeedToUpdateSeason(true);
    return;
  }
  // The check is forced, as in the branch above, because a timer that fires at the season's end
  // usually finds the player's season still equal to the server's, and an unforced check would
  // then send nothing.
  if (services_.garage) services_.garage->AddActionOnGarageGUILoaded([this] { CheckIfNeedToUpdateSeason(true); });
}

// Unforced, a request goes out only when a state is held and its seasonId differs from
// userSeason_. Forced, both tests are skipped, so the request is sent even without a state.
void SeasonsController::CheckIfNeedToUpdateSeason(bool forced) {
  if (!forced && serverSeasonState_ && serverSeasonState_->seasonId == userSeason_) return;
  if (!forced && !serverSeasonState_) return;
  services_.protocol->finishSeasonRequest().Request(Protocol::EmptyProxy::instance(),
                                                    {this, &SeasonsController::OnFinishSeasonRequestResponce},
                                                    {this, &SeasonsController::OnFinishSeasonRequestResponceFail});
}

void SeasonsController::OnFinishSeasonRequestResponceFail() {
  eng::Log::Error("OnFinishSeasonRequestResponceFail");
}

void SeasonsController::OpenFirstChest(const Protocol::SeasonRewardProxy& answer) {
  if (answer.chests.empty() || !services_.chests) return;
  services_.chests->ProcessOpenChest(answer.chests.front(), nullptr);
}

// A refused answer still carries a season state, which is taken over so that the countdown
// restarts from it; no reward, wallet or rating is touched in that case.
void SeasonsController::OnFinishSeasonRequestResponce(std::shared_ptr<Protocol::SeasonRewardProxy> answer) {
  if (!answer) return;
  if (!answer->success) {
    eng::Log::Error("OnFinishSeasonRequestResponce success = false");
    SetSeasonData(answer->serverSeasonState, answer->userSeason);
    return;
  }
  if (services_.cars) services_.cars->ProcessNewCarsFromServer(answer->cars);
  if (services_.addSpecialOffer && answer->newSpecialOffer) services_.addSpecialOffer(answer->newSpecialOffer);
  services_.user->SetMoneyState(answer->moneyState);
  // This takes the server's seasonId as the player's season for now. The SetSeasonData call that
  // ends either path below stores answer->userSeason over it.
  if (answer->serverSeasonState) SetSeasonData(answer->serverSeasonState, answer->serverSeasonState->seasonId);
  services_.user->setRating(0);
  services_.user->league = 1;

  const int soft = answer->reward ? answer->reward->soft : 0;
  const int hard = answer->reward ? answer->reward->hard : 0;
  // With no currency and no cars there is nothing for the popup to show, so the first chest opens
  // at once instead of waiting for the popup to close.
  if (soft <= 0 && hard <= 0 && answer->cars.empty()) {
    OpenFirstChest(*answer);
    SetSeasonData(answer->serverSeasonState, answer->userSeason);
    return;
  }
  std::vector<int> carIds;
  for (const auto& car : answer->cars)
    if (car && car->newCar) carIds.push_back(car->newCar->dictId);
  if (services_.garage) {
    // The answer stays alive in the close callback: the first chest is opened when the popup closes.
    services_.garage->ShowSeasonRewardPanel(soft, hard, std::move(carIds), [this, answer] { OpenFirstChest(*answer); });
  }
  SetSeasonData(answer->serverSeasonState, answer->userSeason);
}

}  // namespace game
