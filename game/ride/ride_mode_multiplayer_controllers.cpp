/*
 * Runs a ride whose start and reward come from the server. LoadTrack prepares the scene, ties the
 * battle manager to this ride and, once the track is loaded, tells the server the player is ready;
 * the race start event then finalises the load. Reaching the finish or running out of time sends
 * the result once and brakes the car, and the reward event updates the player's account and moves
 * the ride to its finished state. The protocol handlers hold a bare pointer to the controller, so
 * they are removed in ClearAll and again in the destructor. The modes at the end replace the
 * screens, collisions, time limit or score saving.
 */
#include "game/ride/ride_mode_multiplayer_controllers.h"

#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/content/track_meta.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/online/battle/server_battle_manager.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/leaderboards_controller.h"
#include "game/progress/special_offers_controller.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_battle_adapter.h"
#include "game/core/panel_names.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/track_config_holder.h"
#include "game/ride/zones/special_zones_checker.h"

namespace game {

// The screens shown here by name.
KV_PANEL_NAMES(kMultiplayerModeScreens, "online ride-mode controllers", "RideFinishedV2Panel", "RidePlayerNamesPanel",
               "SingleplayerFinishedPanel");
namespace {

// A static inside the function exists from the first call on, whatever the order in which source
// files are initialised.
std::function<BattleRewardAccount()>& AccountSourceSlot() {
  static std::function<BattleRewardAccount()> source;
  return source;
}

// Clears the source on a game reset, so that one set for an earlier session does not receive later
// rewards.
KV_JOIN_RESET("multiplayer reward account", eng::ResetOrder::Game, [] { AccountSourceSlot() = nullptr; });

using RideState = RideManager::RideState;

}  // namespace

// While this is set, OnBattleRewardEvent pays into the account it returns; while it is empty, the
// account is put together from the progress manager and the purchase manager.
std::function<BattleRewardAccount()>& RideModeMultiplayerBaseController::accountSource() { return AccountSourceSlot(); }

RideModeMultiplayerBaseController::RideModeMultiplayerBaseController(RideMode mode) : RideModeBaseController(mode) {
  // Injection comes before Subscribe, which reads m_serverManager and returns without listening
  // when it is null.
  DI::DependencyInjector::InjectObjectsInto(this);
  Subscribe();
}

RideModeMultiplayerBaseController::~RideModeMultiplayerBaseController() {
  // ClearAll normally did this; a controller dropped without it leaves nothing subscribed.
  Unsubscribe();
  // The adapter is owned here and dies with the controller, so the manager must let go of it. The
  // comparison leaves the manager alone when another ride's adapter has been set in the meantime.
  if (ServerBattleManager* battle = m_serverBattleManager.get(); battle && battle->ride() == battleRide_.get())
    battle->SetRide(nullptr);
  // The ride manager may be half gone here (it owns this controller): only the car's own reference.
  BaseVehicle* car = driftOutCar_.get();
  // The record is freed with this controller, so the car must not keep pointing at it. A car that
  // has since been given another record keeps that one.
  if (car && driftOutInput_ && car->inputData == driftOutInput_.get()) car->inputData = nullptr;
}

void RideModeMultiplayerBaseController::Subscribe() {
  ServerManager* server = m_serverManager.get();
  if (!server) return;
  Protocol& p = server->protocol();
  // Remembered so that Unsubscribe removes the handlers from the same protocol object they were
  // added to.
  subscribedProtocol_ = &p;
  p.raceStartEvent().onGetResponce().Remove(raceStartKey());
  p.raceStartEvent().onGetResponce().Add(raceStartKey(), [this](auto payload) { OnRaceStartEvent(payload); });
  p.battleRewardEvent().onGetResponce().Remove(rewardKey());
  p.battleRewardEvent().onGetResponce().Add(rewardKey(), [this](auto reward) { OnBattleRewardEvent(reward); });
  p.onTrackDropRemovedEvent().onGetResponce().Remove(dropKey());
  p.onTrackDropRemovedEvent().onGetResponce().Add(dropKey(), [this](auto drop) { OnOnTrackDropRemoved(drop); });
}

void RideModeMultiplayerBaseController::Unsubscribe() {
  // The protocol is held by a bare pointer, so it is touched only while the server manager is
  // still there. Clearing the pointer at the end makes a second call do nothing, as when the
  // destructor follows ClearAll.
  if (!subscribedProtocol_ || !m_serverManager) return;
  Protocol& p = *subscribedProtocol_;
  p.raceStartEvent().onGetResponce().Remove(raceStartKey());
  p.battleRewardEvent().onGetResponce().Remove(rewardKey());
  p.onTrackDropRemovedEvent().onGetResponce().Remove(dropKey());
  subscribedProtocol_ = nullptr;
}

// Finds the battle manager in the world or creates one, and keeps it for later calls. Only loading
// goes through here; the other methods read m_serverBattleManager directly, so they never create a
// manager just to clear or query it.
ServerBattleManager* RideModeMultiplayerBaseController::battleManager() {
  if (!m_serverBattleManager) {
    ServerBattleManager* found = eng::World::current().FindObjectOfType<ServerBattleManager>();
    if (!found) found = eng::GameObject::Create("ServerBattleManager")->AddComponent<ServerBattleManager>();
    m_serverBattleManager = found;
  }
  return m_serverBattleManager.get();
}

// ---- loading ----

eng::Routine RideModeMultiplayerBaseController::LoadTrack() {
  // The controller can be destroyed while the routine is suspended. After each wait the token is
  // checked before any member is used; the local copy of the token stays valid either way.
  std::weak_ptr<int> life = lifeToken();
  const int trackId = m_gdManager ? m_gdManager->lastSelectedTrackId() : -1;
  track_ = m_db ? m_db->GetTrackById(trackId) : nullptr;
  if (!track_) {
    eng::Log::Error("LoadTrack: no track with id " + std::to_string(trackId));
    LeaveForMissingConfig();
    co_return;
  }
  // Both setup steps depend on track_, which is why the missing track is handled before them.
  SetupRideDuration();
  SetupTrackConfig();
  eng::Log::Info("LoadTrack #1");
  auto templateLoad = TimeHelper::RunCoroutine(LoadRideModeTemplate(track_));
  // The template loads as a routine of its own, and this one looks once a frame whether it is
  // done. A load that finishes at once costs no frame.
  while (templateLoad && !templateLoad->done()) {
    co_await eng::NextFrame{};
    if (life.expired()) co_return;
  }
  TrackConfigHolder* config = trackConfigHolder();
  if (!config) {
    LeaveForMissingConfig();
    co_return;
  }
  if (m_checkPointManager) m_checkPointManager->SetupCheckPoints(config->checkPointsTransform());
  isWaitingForServerStatusToFinishLoading_ = true;
  SetupStartCountdowTicks();
  ServerBattleManager* battle = battleManager();
  // The adapter is made once and reused, and it must be set on the manager before Initialize
  // starts the battle.
  if (!battleRide_) battleRide_ = std::make_unique<RideBattleAdapter>(m_rideManager.get());
  battle->SetRide(battleRide_.get());
  // When Initialize fails, the routine ends here: OnTrackIsLoadedInternal is not called and this
  // routine sends no ready request.
  if (!battle->Initialize(m_gdManager ? m_gdManager->lastSelectedMultiplayerBattleInfo : nullptr)) co_return;
  co_await eng::WaitForSeconds{1.0f};
  if (life.expired()) co_return;
  OnTrackIsLoadedInternal();
}

void RideModeMultiplayerBaseController::OnTrackIsLoadedInternal() {
  RideModeBaseController::OnTrackIsLoadedInternal();
  // The base step runs first, so the server hears that the player is ready only after the local
  // work on the loaded track.
  if (ServerManager* server = m_serverManager.get())
    server->protocol().readyToBattleRequest().Request(Protocol::EmptyProxy::instance());
}

// The server's signal finalises the load. The payload carries nothing that is used.
void RideModeMultiplayerBaseController::OnRaceStartEvent(std::shared_ptr<Protocol::EmptyProxy>) {
  if (m_rideManager) m_rideManager->FinalizeLoadTrack();
}

// Chooses the long countdown for a local player who takes part. The first participant marked isYou
// decides: playerNum 2 without the spectator flag gives 5 ticks, while a spectator or playerNum 0
// leaves the ticks as they were, 3 by default.
void RideModeMultiplayerBaseController::SetupStartCountdowTicks() {
  const auto info = m_gdManager ? m_gdManager->lastSelectedMultiplayerBattleInfo : nullptr;
  std::shared_ptr<Protocol::PlayerInfoProxy> you;
  if (info)
    for (const auto& p : info->players)
      if (p && p->isYou) {
        you = p;
        break;
      }
  // Without the local player among the participants the player only watches: the short countdown.
  if (you && !you->spectator && you->playerNum > 0) SetStartCountDownTicks(START_COUNT_DOWN_TICKS_LONG);
}

// The time limit comes from the battle's league instead of the track. Without battle info, league
// 0 is looked up; a league that is not found is logged and gives UnknownLeagueRideDuration, so the
// ride still has a limit. The lap count falls back to 1 without a track.
void RideModeMultiplayerBaseController::SetupRideDuration() {
  const auto info = m_gdManager ? m_gdManager->lastSelectedMultiplayerBattleInfo : nullptr;
  const int leagueId = info ? info->league : 0;
  const LeagueMeta* league = m_db ? m_db->GetLeagueById(leagueId) : nullptr;
  if (league) {
    rideLeftTime_ = float(league->maxRaceDurationSec);
  } else {
    eng::Log::Error("Cant find league whth id = " + std::to_string(leagueId));
    rideLeftTime_ = UnknownLeagueRideDuration;
  }
  if (m_rideManager) m_rideManager->SetTotalLapsCount(track_ ? track_->lapsCount : 1);
}

// Feeds the time limit from the real-time delta, where the base uses the engine's scaled frame
// time.
void RideModeMultiplayerBaseController::UpdateState() { ProcessRideLeftTime(TimeHelper::updateDeltaRealtime()); }

// ---- finish ----

void RideModeMultiplayerBaseController::OnFinishReached() {
  // The finish and the end of time take the same two steps, and both can happen in one ride. Only
  // the first call sends a result, while the car is stopped each time.
  SendBattleResult();
  StopVehicleAfterFinish();
}

void RideModeMultiplayerBaseController::OnRideTimeEnded() {
  SendBattleResult();
  StopVehicleAfterFinish();
}

void RideModeMultiplayerBaseController::SendBattleResult() {
  if (battleResultsWasSended_) {
    eng::Log::Info("SendBattleResult skipped");
    return;
  }
  eng::Log::Info("SendBattleResult");
  // Set before the work starts, so a call arriving while the drift is being ended is skipped too.
  // It is set even when there is no server to send to, so there is no second attempt.
  battleResultsWasSended_ = true;
  RideManager* ride = m_rideManager.get();
  auto* drift = ride ? ride->driftPointsController() : nullptr;
  // The drift is ended before any total is read, so that the result includes it.
  if (drift) drift->FinishCurrentDrift();
  ServerBattleManager* battle = m_serverBattleManager.get();
  const int tick = battle ? battle->currentLocalTick() : 0;
  auto result = std::make_shared<Protocol::BattleResultProxy>();
  if (ride) {
    result->dp = ride->totalRideDP();
    // The duration is counted in milliseconds and sent in seconds: 83450 becomes 83.45.
    result->time = float(ride->GetRideDuration().count()) / 1000.0f;
    result->lapsRidden = ride->totalLapsCount();
    if (BaseVehicle* car = ride->playerVehicleInst())
      if (auto* script = car->gameObject()->GetComponent<MainVehicleScript>())
        result->rodeDistanceMeters = int(script->ridedDistance());
  }
  if (drift) {
    result->comboPoints = drift->GetMaxComboMultForGUI();
    result->driftTimeSec = int(drift->totalRideDriftTime);
    result->driftZoneHits = drift->totalDriftZonesHitCounter;
  }
  // The result and the battle manager get the same finish tick, one past the current local tick:
  // 240 gives 241 in both. Without a battle manager the tick counts as 0 and the result carries 1.
  result->lastDataId = tick + 1;
  if (ServerManager* server = m_serverManager.get()) {
    auto& request = server->protocol().battleResultRequest();
    request.debugMode = true;
    request.Request(result);
  }
  if (battle) battle->SetFinishPlayerTick(tick + 1);
}

// Takes the controls from the player by giving the car an input record with fixed values. The
// record must live as long as the car reads it, so it belongs to the car's script where there is
// one and otherwise to this controller, whose destructor detaches it.
void RideModeMultiplayerBaseController::StopVehicleAfterFinish() {
  RideManager* ride = m_rideManager.get();
  if (BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr) {
    // The record lives with the car when its car component can hold one.
    InputDataHolder* input = nullptr;
    if (auto* script = car->gameObject()->GetComponent<MainVehicleScript>()) {
      input = script->MakeOwnInputRecord();
    } else {
      auto fresh = std::make_unique<InputDataHolder>();
      input = fresh.get();
      car->inputData = input;  // before the previous record is freed
      driftOutInput_ = std::move(fresh);
      driftOutCar_ = car;
    }
    // Full steering to one side, the side drawn at random, together with the rear handbrake makes
    // the car slide to a stop.
    input->SetSteer(UtilsCommon::RandomCheck(50) ? -1.0f : 1.0f);
    input->SetRearHandbrake(true);
    // The fallback branch has already done this; for a record made by the script this is the only
    // assignment here.
    car->inputData = input;
  }
  // The mute is requested even when there was no car to stop.
  DelayedMuteMainCarAfterFinish();
}

// ---- the reward ----

void RideModeMultiplayerBaseController::OnBattleRewardEvent(std::shared_ptr<Protocol::BattleRewardProxy> reward) {
  eng::Log::Info("OnBattleRewardEvent proxy=" + (reward ? reward->ToString() : std::string("none")));
  MuteAllCars();
  lastBattleReward = reward;
  // An exception in a reward step skips the remaining steps and is logged, but it does not leave
  // the function: the change to the finished state below still happens.
  try {
    // Each part of the account may be missing, and the steps that need a missing part are skipped.
    BattleRewardAccount account;
    if (accountSource()) {
      account = accountSource()();
    } else {
      if (m_gdManager) {
        account.user = m_gdManager->userDataController();
        account.chests = m_gdManager->chestsController();
        account.leaderboards = m_gdManager->leaderboardsController();
      }
      if (IAPManager* iap = eng::World::current().FindObjectOfType<IAPManager>())
        account.specialOffers = &iap->specialOfferController;
    }
    // A missing reward is treated like a failed step: nothing is credited, the error is logged and
    // the ride still finishes.
    if (!reward) throw std::runtime_error("OnBattleRewardEvent: no reward");
    if (account.chests) account.chests->AddChests(reward->chests);
    if (UserDataController* user = account.user) {
      user->SetMoneyState(reward->moneyState);
      user->SetNewUnlockedLeagueIfNeeded(reward->unlockedLeagueId, reward->leagueUpReward);
      user->setComboPoints(reward->comboPoints);
      user->allTimeWins = reward->allTimeWins;
      BaseVehicle* car = m_rideManager ? m_rideManager->playerVehicleInst() : nullptr;
      ServerNetworkVehicle* network = car ? car->gameObject()->GetComponent<ServerNetworkVehicle>() : nullptr;
      if (network) {
        const int p = network->playerNum();
        if (p >= 0 && reward->playerResults.size() > std::size_t(p)) {
          std::shared_ptr<Protocol::PlayerResultProxy> own;
          // The entry is looked up by its player number, not by its position in the list, and
          // empty entries are passed over.
          for (const auto& r : reward->playerResults)
            if (r && r->playerNum == p) {
              own = r;
              break;
            }
          // Without an own entry the rating stays as it is and the remaining steps still run.
          if (own)
            user->setRating(own->rating);
          else
            eng::Log::Warning("OnBattleRewardEvent: no result of player " + std::to_string(p));
        }
      }
    }
    // The server sends milliseconds and the chest timer takes seconds: 90000 becomes 90.
    if (account.chests) account.chests->SetNextComboChestInSec(float(reward->nextComboChestIn) / 1000.0f);
    if (account.specialOffers) account.specialOffers->AddSpecialOffer(reward->newSpecialOffer);
    // Comes after the rating was updated above, so the leaderboard gets the new value. When no own
    // entry was found, the unchanged rating is reported.
    if (account.leaderboards && account.user) account.leaderboards->TryReportRatingScore(account.user->rating());
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
  }
  // Stays outside the try block so that the ride ends whatever happened to the reward.
  if (m_rideManager) m_rideManager->SetState(RideState::rideFinished);
}

// The event also tells of drops taken by other players, so the pickup effect plays only when the
// number matches the local car's.
void RideModeMultiplayerBaseController::OnOnTrackDropRemoved(std::shared_ptr<Protocol::OnTrackDropRemovedProxy> drop) {
  RideManager* ride = m_rideManager.get();
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  if (!drop || !car) return;
  ServerNetworkVehicle* network = car->gameObject()->GetComponent<ServerNetworkVehicle>();
  if (network && drop->pickedByPlayerNum == network->playerNum()) ride->PlayGetOnTrackItem();
}

void RideModeMultiplayerBaseController::OnDisconnectFromServer() {
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  // During loading the ride is left at once, without a popup; in any other state the player sees
  // the message first and leaves through its callback.
  if (ride->currentRideState() == RideState::loading) {
    ride->ExitFromRaceToGarage();
    return;
  }
  // The popup localises its keys (and shows its header in capitals).
  eng::Ref<RideManager> rideRef(ride);
  // The callback runs later, when this controller may be gone. It therefore captures a reference
  // to the ride manager instead of this object, and checks it before use.
  RideNeighbours::screens().ShowMessage("message_disconnect_header", "message_disconnect_body", [rideRef] {
    if (RideManager* r = rideRef.get()) r->ExitFromRaceToGarage();
  });
}

// The destructor repeats these steps without harm: the protocol pointer is already cleared, and
// the manager is released only while it holds this adapter.
void RideModeMultiplayerBaseController::ClearAll() {
  RideModeBaseController::ClearAll();
  Unsubscribe();
  if (ServerBattleManager* battle = m_serverBattleManager.get(); battle && battle->ride() == battleRide_.get())
    battle->SetRide(nullptr);
}

// ---- drift king ----

void RideModeMultiplayerDriftKingController::ShowFinishPanel() {
  // The finish panel is shown first and the league reward is checked after it.
  RideNeighbours::screens().Show("RideFinishedV2Panel");
  CheckIfNeedToShowNewLeagueReward();
}

// ---- free roam ----

void RideModeMultiplayerFreeroamController::SetupCarsCollision() {
  // The room decides whether cars collide. Only a room with collisions switched off makes the
  // vehicle layer ignore itself; without a room the cars do collide. The setting covers the whole
  // layer, so it is written in both cases, which also undoes what an earlier ride left.
  const auto room = m_gdManager ? m_gdManager->lastSelectedServerRoom : nullptr;
  const int layer = GlobalOverallSettings()->layerVehicle();
  eng::Physics::IgnoreLayerCollision(layer, layer, room && !room->collisions);
}

void RideModeMultiplayerFreeroamController::ShowRidePanels() {
  RideModeMultiplayerBaseController::ShowRidePanels();
  RideNeighbours::screens().Show("RidePlayerNamesPanel");
}

void RideModeMultiplayerFreeroamController::OnExitSpecialZone() {
  RideModeMultiplayerBaseController::OnExitSpecialZone();
  // Makes the zones available again after every exit, so one zone can be scored repeatedly within
  // a ride.
  if (SpecialZonesChecker* checker = spZonesChecker()) checker->ResetSpecialZones();
}

// Replaces the inherited finish step instead of extending it. The final duration is stored first,
// then a running drift is ended, so its points are in the total before the panel is shown. The
// loading screen is hidden last.
void RideModeMultiplayerFreeroamController::OnSetRideFinishedState() {
  eng::Log::Info("OnSetRideFinishedState");
  DelayedMuteMainCarAfterFinish();
  if (RideManager* ride = m_rideManager.get()) {
    ride->rideDurationFinal = ride->GetRideDuration();
    auto* drift = ride->driftPointsController();
    if (drift && drift->currentDriftState == RideManager::DriftPointsController::DriftState::DRIFT)
      drift->FinishCurrentDrift();
  }
  RideNeighbours::screens().Show("SingleplayerFinishedPanel");
  States::HideLoadingScreen();
}

// ---- grind ----

RideModeGrindController::RideModeGrindController() : RideModeMultiplayerBaseController(RideMode::GRIND) {
  // After the online base's finish handler, so the drift has been ended when the score is taken.
  RideManager::onFinishReached.Remove(bestScoreKey());
  RideManager::onFinishReached.Add(bestScoreKey(), [this] { SaveBestScore(); });
}

// The finish event is static and its handler holds a bare pointer, so it must be gone before the
// object is.
RideModeGrindController::~RideModeGrindController() { RideManager::onFinishReached.Remove(bestScoreKey()); }

// A fixed time limit replaces the one from the league; the lap count is set as in the online base.
void RideModeGrindController::SetupRideDuration() {
  rideLeftTime_ = GrindRideDuration;
  if (m_rideManager) m_rideManager->SetTotalLapsCount(track_ ? track_->lapsCount : 1);
}

// Offers the ride's total to the track's best score store, and does nothing without a store, a
// track or a ride manager.
void RideModeGrindController::SaveBestScore() {
  if (m_db && track_ && m_rideManager) m_db->TrySaveBestDPForTrack(track_->id, m_rideManager->totalRideDPForGUI());
}

void RideModeGrindController::ShowFinishPanel() { RideNeighbours::screens().Show("SingleplayerFinishedPanel"); }

// The online base removes its own subscriptions; the best score handler has a separate key and has
// to be removed here.
void RideModeGrindController::ClearAll() {
  RideModeMultiplayerBaseController::ClearAll();
  RideManager::onFinishReached.Remove(bestScoreKey());
}

}  // namespace game
