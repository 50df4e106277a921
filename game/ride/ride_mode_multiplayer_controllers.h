#pragma once
// The online ride modes: the multiplayer drift-king battle (RideMode 6), free roam in custom rooms
// (9) and the grind ride (10), on the common online base.
//
// The online base changes the single-player ride in four places:
//   - loading: after the track and its configuration, the battle synchronisation (ServerBattleManager,
//     made in the ride scene when it is missing) gets the ride and the director's battle description
//     and builds every participant's car; 1 s later "ready_to_battle_request" goes out, and the
//     track counts as loaded only at the server's "race_start_event";
//   - the countdown: 5 s for a racing participant with playerNum above 0, else 3 s (also a
//     description without the local player); free roam 0;
//   - the time limit: the league's race duration (3600 s when the league is unknown; grind 150 s),
//     counted on the scheduler's real-time frame delta, so it runs on while the game is paused;
//   - the finish or the time limit sends the battle result once ("SendBattleResult skipped" after)
//     and hands the car a fixed drift-out input; the ride state stays riding until the server's
//     "battle_reward_event", which is applied to the account step by step in one guarded block
//     (a failing step is logged and skips the rest) before the state becomes rideFinished.
// A reward whose results hold no entry for the local player leaves the rating as it is.
//
// Subscriptions: the three server events are persistent handlers keyed by the controller, added
// at construction and removed by ClearAll, which also takes the ride away from the battle
// synchronisation. Clocks: the 1 s load wait is game time; the time limit real time.
// Main thread only.
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "game/core/dependency_injector.h"
#include "game/online/protocol/protocol.h"
#include "game/ride/ride_mode_base_controller.h"

namespace game {

class BaseVehicle;
class ChestsController;
class InputDataHolder;
class LeaderboardsController;
class RideBattleAdapter;
class ServerBattleManager;
class ServerManager;
class SpecialOffersController;
class UserDataController;

/// The account controllers a battle reward is applied to; a missing one skips its steps.
struct BattleRewardAccount {
  UserDataController* user = nullptr;
  ChestsController* chests = nullptr;
  SpecialOffersController* specialOffers = nullptr;
  LeaderboardsController* leaderboards = nullptr;
};

class RideModeMultiplayerBaseController : public RideModeBaseController {
 public:
  /// Not used.
  static constexpr float UDP_MAX_SILENCE_TIME_ON_START = 2.0f;
  /// Length of the ride of a league that has no record, s.
  static constexpr float UnknownLeagueRideDuration = 3600.0f;

  DI::Dependency<ServerManager> m_serverManager;
  DI::Dependency<ServerBattleManager> m_serverBattleManager;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<RideModeBaseController>(v);
    v("m_serverManager", &RideModeMultiplayerBaseController::m_serverManager);
    v("m_serverBattleManager", &RideModeMultiplayerBaseController::m_serverBattleManager);
  }

  /// Where a battle reward goes; unset: the director's user data, chests and leaderboards and the
  /// in-app manager's special offers. Joins the one reset.
  static std::function<BattleRewardAccount()>& accountSource();

  explicit RideModeMultiplayerBaseController(RideMode mode);
  ~RideModeMultiplayerBaseController() override;

  /// Set during loading; read by nothing.
  bool isWaitingForServerStatusToFinishLoading() const { return isWaitingForServerStatusToFinishLoading_; }
  /// Neither set nor read.
  bool udpIsOK() const { return false; }
  /// The last battle reward received (read by the result panels).
  std::shared_ptr<Protocol::BattleRewardProxy> lastBattleReward;
  bool battleResultsWasSended() const { return battleResultsWasSended_; }

  // ---- overrides ----
  void OnFinishReached() override;
  eng::Routine LoadTrack() override;
  void OnTrackIsLoadedInternal() override;
  void SetupRideDuration() override;
  void UpdateState() override;
  void OnRideTimeEnded() override;
  void ClearAll() override;
  /// Sets startCountDownTicks before the countdown.
  virtual void SetupStartCountdowTicks();

  // ---- operations ----
  /// At most once per ride: the battle result to the server, then the finish tick to the battle
  /// synchronisation.
  void SendBattleResult();
  /// A new input record (steer -1 or +1 at even odds, rear handbrake on) replaces the local car's,
  /// then the delayed mute.
  void StopVehicleAfterFinish();
  void OnRaceStartEvent(std::shared_ptr<Protocol::EmptyProxy> payload);
  void OnBattleRewardEvent(std::shared_ptr<Protocol::BattleRewardProxy> reward);
  void OnOnTrackDropRemoved(std::shared_ptr<Protocol::OnTrackDropRemovedProxy> drop);
  /// Subscribed by nothing: loading leaves for the garage, otherwise a popup whose button does.
  void OnDisconnectFromServer();

 protected:
  /// The battle synchronisation of the ride scene (made there when missing).
  ServerBattleManager* battleManager();

 private:
  void Subscribe();
  void Unsubscribe();
  eng::HandlerKey raceStartKey() const { return eng::HandlerKey::Of(11, this); }
  eng::HandlerKey rewardKey() const { return eng::HandlerKey::Of(12, this); }
  eng::HandlerKey dropKey() const { return eng::HandlerKey::Of(13, this); }

  bool isWaitingForServerStatusToFinishLoading_ = false;
  bool battleResultsWasSended_ = false;
  Protocol* subscribedProtocol_ = nullptr;
  std::unique_ptr<RideBattleAdapter> battleRide_;
  /// The drift-out record of a car whose car component cannot hold one.
  std::unique_ptr<InputDataHolder> driftOutInput_;
  eng::Ref<BaseVehicle> driftOutCar_;
};

class RideModeMultiplayerDriftKingController final : public RideModeMultiplayerBaseController {
 public:
  RideModeMultiplayerDriftKingController() : RideModeMultiplayerBaseController(RideMode::MULTIPLAYER_DRIFT_KING) {}
  /// RideFinishedV2Panel, then the league-up rewards.
  void ShowFinishPanel() override;
};

class RideModeMultiplayerFreeroamController final : public RideModeMultiplayerBaseController {
 public:
  RideModeMultiplayerFreeroamController() : RideModeMultiplayerBaseController(RideMode::MULTIPLAYER_FREEROAM) {}
  /// Cars collide unless the room switches collisions off (global until the next controller sets it).
  void SetupCarsCollision() override;
  void ShowRidePanels() override;
  /// The base's exit, then every zone can be entered again at once.
  void OnExitSpecialZone() override;
  void OnSetRideFinishedState() override;
  void SetupStartCountdowTicks() override { SetStartCountDownTicks(0); }
};

class RideModeGrindController final : public RideModeMultiplayerBaseController {
 public:
  static constexpr float GrindRideDuration = 150.0f;
  RideModeGrindController();
  ~RideModeGrindController() override;
  void SetupRideDuration() override;
  void ShowFinishPanel() override;
  void ClearAll() override;

 private:
  /// At the last lap's finish: the ride's points offered to the track's best score.
  void SaveBestScore();
  eng::HandlerKey bestScoreKey() const { return eng::HandlerKey::Of(14, this); }
};

}  // namespace game
