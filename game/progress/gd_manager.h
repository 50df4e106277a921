#pragma once
// `GDManager`, the game director: one component on a kept object ("GDManager") that lives for the
// whole run; everything reaches it through the dependency injector.
//
//   - Owns the ten account controllers (made when the component wakes, wired to the connection's
//     protocol) and hands them the dictionary after every load and the account state after every
//     login and reconnect.
//   - Start: the player identity (UserIDHelper::Initialize), then InitIfNeed (services, resource
//     storage, analytics, the dictionary listener, quality, frame rate), then the eleven server
//     subscriptions, each removed before it is added.
//   - Starts every ride: the league battle queue, the battle the server starts, car missions, the
//     tutorial ride and the private grind ride; handles reconnects and forced returns; applies the
//     rewards of missions, ad bonuses, the cross-promotion and prize results.
//   - Per frame: the chest and card countdowns; F7 / F8 switch the language to English / Russian.
//
// Selection: the car, track and ride mode are stored in the device preferences (through
// RideSelection: "lastSelectedCarId", "lastSelectedTrackId", "lastSelectedRideMode"); the training
// flag, the battle, league, mission and free-roam room of the next ride live in memory only.
// With nothing stored, the first dictionary car and track and TIME_ATTACK are used and cached, not
// written.
//
// Pause: SetPause is the only switch. Pausing sets the engine's time scale to 0, so game-time
// timers stop while real-time timers go on (the 4 s league-battle delay among them); resuming sets
// it to 1. A switch to the state already in force does nothing and raises nothing.
//
// The server is the authority: the director sends requests and applies replies, never grants.
// The screens and the app's states it drives are behind DirectorNeighbours (director_neighbours.h).
// The protocol is the connection manager's (ServerManager) when there is one when the director
// wakes, else one of its own that sends nothing (UseProtocol replaces it before the first frame).
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/content/car_mission_meta.h"
#include "game/content/ride_mode.h"
#include "game/content/ride_selection.h"
#include "game/core/dependency_injector.h"
#include "game/identity/identity_neighbours.h"
#include "game/online/connection/connection_neighbours.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/user_data_controller.h"

namespace game {

class BattlePassController;
class CardsController;
class CarsController;
class ChestsController;
class CustomizationManager;
class DailyBonusController;
class DB;
class DecalsManager;
class LeaderboardsController;
class RateUsController;
class SeasonsController;
class ServerManager;
class SettingsManager;
class ShopItemsController;
class IGarageScreens;
class IProgressAnalytics;
class IProgressScreens;

class GDManager : public eng::Component, public IConnectionDirector, public IIdentityDirector {
 public:
  using ShortCustomBattleInfoProxy = ProtocolPayloads::ShortCustomBattleInfoProxy;
  using BattleInfoProxy = ProtocolPayloads::BattleInfoProxy;

  /// Real seconds from a league battle's start notification in the garage to loading the ride.
  static constexpr float DELAY_BEFORE_BATTLE_START_FROM_GARAGE = 4.0f;

  GDManager();
  ~GDManager() override;

  // ---- scene values ----
  /// Frame rate applied at start, frames per second.
  int targetFrameRate = 60;
  /// Passed to the dictionary download: use a local dictionary file in the editor.
  bool useLocalDBFileInEditor_ = false;
  /// Developer switch: every car mission is playable.
  bool allMissionsUnlocked = false;
  /// The client's build number (compared with the hosts file's minimum).
  int ClientBuildVersion = 0;
  /// Developer field: when not empty, the identity logs in with this id.
  std::string debugUserId_;
  /// Opens the game's store page for the rate-us prompt (the app sets it); none: a warning.
  std::function<void()> openStorePage;

  // ---- state ----
  /// The frame rate last applied by SetTargetFrameRate.
  int lastTargetFrameRate = 0;
  /// The player waits in the matchmaking queue.
  bool userInBattleQueue = false;
  /// One-time set-up done.
  bool initialized() const { return m_initialized; }

  // ---- pause ----
  /// Raised by SetPause with the new state, only when it changed.
  eng::Event<bool> onPauseChanged;
  bool isPaused() const { return isPaused_; }
  /// Time scale 0 (pause) or 1 (resume), then isPaused and onPauseChanged; nothing when unchanged.
  void SetPause(bool pause) override;

  // ---- stored selection ----
  /// Raised with the new car id when the selected car changes.
  eng::Event<int>& onLastSelectedCarIdChanged();
  /// Dictionary id of the car; the first dictionary car when nothing is stored; -1 before a dictionary.
  int lastSelectedCarId();
  /// Ignored when equal to the cached id; otherwise cached, stored and announced.
  void SetLastSelectedCarId(int carId);
  int lastSelectedTrackId() const;
  /// Always cached and stored; no event.
  void SetLastSelectedTrackId(int trackId);
  RideMode lastSelectedRideMode();
  /// Always cached and stored; no event.
  void SetLastSelectedRideMode(RideMode mode);
  /// MULTIPLAYER_DRIFT_KING, MULTIPLAYER_FREEROAM or GRIND.
  bool IsLastSelectedRideModeMultiplayer();

  // ---- in-memory selection ----
  bool lastSelectedIsTraningRide() const { return m_lastSelectedIsTraningRide; }
  void SetLastSelectedIsTraningRide(bool training) { m_lastSelectedIsTraningRide = training; }
  /// The free-roam room the player created or joined; none until the free-roam screens set it.
  std::shared_ptr<ShortCustomBattleInfoProxy> lastSelectedServerRoom;
  /// The battle the server started last.
  std::shared_ptr<BattleInfoProxy> lastSelectedMultiplayerBattleInfo;
  /// League of the last battle-queue entry.
  int lastSelectedLeagueId = 0;
  /// The car mission of the current mission ride; none outside mission rides.
  std::shared_ptr<const CarMissionMeta> lastSelectedMission;
  /// Capacity of the free-roam room (players).
  std::optional<int> lastSelectedFreeroamRoomCapacity;
  /// Developer flag: the ride manager adds the full-throttle test driver to the own car of the next
  /// online battle and clears the flag.
  bool CHEAT_AI_TEST_DRIVE = false;

  // ---- the account controllers (made on wake; none before) ----
  ChestsController* chestsController() const { return chestsController_.get(); }
  CardsController* cardsController() const { return cardsController_.get(); }
  CarsController* carsController() const { return carsController_.get(); }
  ShopItemsController* shopItemsController() const { return shopItemsController_.get(); }
  /// The player's profile and wallet; there from construction.
  UserDataController* userDataController() const { return userDataController_.get(); }
  RateUsController* rateUsController() const { return rateUsController_.get(); }
  DailyBonusController* dailyBonusController() const { return dailyBonusController_.get(); }
  SeasonsController* seasonsController() const { return seasonsController_.get(); }
  LeaderboardsController* leaderboardsController() const { return leaderboardsController_.get(); }
  BattlePassController* battlePassController() const { return battlePassController_.get(); }
  /// The garage screens the controllers were made with (DirectorNeighbours::garageScreens()).
  IGarageScreens* garageScreens() const { return garageScreens_; }
  /// The analytics the controllers report to.
  IProgressAnalytics* progressAnalytics() const { return progressAnalytics_.get(); }
  /// The screens the account controllers call: the money checks and the chest openings. Until one
  /// is set, a wallet check against the account that shows nothing (ProgressScreensStandIn).
  IProgressScreens* progressScreens() const { return progressScreens_.get(); }
  /// Puts `screens` in place of the screens in use; the controllers are made again on them (with the
  /// server subscriptions, when they were in place), so set it before the first login.
  void SetProgressScreens(std::unique_ptr<IProgressScreens> screens);
  /// The protocol the controllers and requests use.
  Protocol& protocol() const { return *protocol_; }
  /// Before the first frame: the protocol (and the connection events) to use instead of the
  /// connection manager's. The controllers are made again on it.
  void UseProtocol(Protocol& protocol, eng::Event<>* onConnectAndLoginSuccess = nullptr,
                   eng::Event<bool>* onReconnectAndLoginSuccess = nullptr);

  // ---- garage car ----
  /// The car shown in the garage showroom (a MainVehicleScript), set by the showroom spawner.
  template <class T>
  void SetGarageCarInstance(T* car) { garageCarInstance_ = car; }
  template <class T>
  T* garageCarInstance() const { return static_cast<T*>(garageCarInstance_.get()); }

  // ---- start ----
  /// The one-time set-up; nothing after the first call.
  void InitIfNeed();
  void SetTargetFrameRate(int rate);
  /// After every dictionary load: each controller's dictionary, in the director's order.
  void OnLoadDictionaries();

  // ---- the connection's calls (IConnectionDirector) ----
  /// False while the hosts file is not loaded (minimum below 0); else the build is below it.
  bool NeedToUpdateClient() override { return NeedToUpdateClient(minClientBuildVersion_); }
  bool NeedToUpdateClient(int minClientBuildVersion) const;
  /// The hosts file's minimum build (-1: not loaded), set by the connection.
  void SetMinClientBuildVersion(int version) { minClientBuildVersion_ = version; }
  void SetupInitialUserState(std::shared_ptr<Protocol::UserStateProxy> state) override;
  void SetupInitialUserStateOnReconnect(std::shared_ptr<Protocol::UserStateProxy> state) override;
  bool IsRiding() const override;
  /// Restarts the garage state when it is current, else changes to it.
  void ForcedGoToGarageOrReload() override;
  bool useLocalDBFileInEditor() const override { return useLocalDBFileInEditor_; }

  // ---- identity (IIdentityDirector) ----
  std::string debugUserId() const override { return debugUserId_; }

  // ---- ride starts ----
  /// The league battle queue: the queue screen, the league's track bundles, then the queue entry.
  void GoToBattleQueue();
  /// Sends "enter_queue_request" with the car; the league is not sent.
  void SendEnterQueueRequest(int leagueId, int playerVehicleId);
  void OnBattleStartEvent(std::shared_ptr<BattleInfoProxy> battleInfo);
  void StartLoadBattleOnBattleStartEvent(std::shared_ptr<BattleInfoProxy> battleInfo);
  void StartLoadMission(int carId, int missionId);
  void StartTutorialRide();
  /// Asks the server for a private grind room on that track; the ride starts with its battle start.
  void TryStartGrindRide(int trackId);
  /// The ride mode a battle of that game mode is ridden in.
  static RideMode RideModeOfBattle(BattleModeType gameMode);

  // ---- other operations ----
  bool isVehicleBought(int id) const;
  bool isTrackBought(int) const { return true; }
  bool IsLeagueUnlocked(int leagueId) const { return userDataController_->league >= leagueId; }
  bool IsAllMissionsCheatAnlocked() const { return allMissionsUnlocked; }
  /// While the membership is active, the reward scaled by the common settings' membership percent
  /// (single precision, halves to even); otherwise the reward itself.
  int ApplySubscriptionRewardCoef(int sourceReward) const;
  /// Scales a reward by a percent as the membership does: percent × 0.01 × reward, halves to even.
  static int ScaleRewardByPercent(int sourceReward, int percent);
  void ApplyPrizeFromServer(const std::shared_ptr<Protocol::PrizeResultProxy>& prizeResult);
  void TryGetCrossPromoReward();
  void CloseApplication();

  // ---- component ----
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Creates the director's kept object "GDManager" in the current world.
  static GDManager* Spawn();

  template <class V>
  static void Fields(V& v) {
    v("m_db", &GDManager::m_db);
    v("m_settingsManager", &GDManager::m_settingsManager);
    v("m_serverManager", &GDManager::m_serverManager);
    v("m_customizationManager", &GDManager::m_customizationManager);
  }

 private:
  RideSelection& selection() const;
  void CreateControllers();
  /// Drops the account controllers, last made first (each may hold on to those made before it).
  void DropControllers();
  /// The customisation manager forgets the controllers when it was bound to these.
  void UnbindCustomization();
  /// A protocol of someone else's is going away: let go of its events and of the controllers that
  /// hold handlers on it, while it still lives.
  void OnProtocolDestroying();
  /// Starts or stops hearing that a protocol not owned here goes away.
  void WatchProtocol(bool watch);
  void Subscribe();
  void Unsubscribe();
  void ApplyInitialUserState(const std::shared_ptr<Protocol::UserStateProxy>& state);
  void ApplyMissionReward(const std::shared_ptr<Protocol::MissionRewardProxy>& reward);
  void RestartOrEnterRide();

  // Handlers of the server notifications and replies.
  void OnBattleStartEventHandler(std::shared_ptr<BattleInfoProxy> battleInfo) { OnBattleStartEvent(std::move(battleInfo)); }
  void OnUnexpectedExitToGarageEvent(std::shared_ptr<Protocol::ErrorProxy> error);
  void OnConnectAndLoginSuccess();
  void OnReconnectAndLoginSuccess(bool canContinueBattle);
  void MessageEvent_onGetResponce(std::shared_ptr<Protocol::MessageEventProxy> message);
  void MissionCompleteRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy> reward);
  void MissionAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy> reward);
  void PlayerJoinedEvent_onGetResponce(std::shared_ptr<Protocol::PlayerInfoProxy> player);
  void PlayerLeftEvent_onGetResponce(std::shared_ptr<Protocol::PlayerInfoProxy> player);
  void GrindAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::BonusResultProxy> result);
  void MultiplayerAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::BonusResultProxy> result);
  void OnEnterQueueSuccess(std::shared_ptr<Protocol::EnterQueueResultProxy> result);
  void OnEnterQueueFail();
  void OnGetCrossPromoReward(std::shared_ptr<Protocol::BonusResultProxy> result);

  DI::Dependency<DB> m_db;
  DI::Dependency<SettingsManager> m_settingsManager;
  DI::Dependency<ServerManager> m_serverManager;
  DI::Dependency<CustomizationManager> m_customizationManager;

  bool isPaused_ = false;
  bool m_lastSelectedIsTraningRide = false;
  bool m_initialized = false;
  bool subscribed_ = false;
  int minClientBuildVersion_ = -1;
  mutable std::unique_ptr<RideSelection> selection_;
  eng::Ref<eng::Component> garageCarInstance_;

  // The protocol and connection events in use, and the director's own protocol when no connection
  // manager is there.
  std::unique_ptr<Protocol> ownProtocol_;
  Protocol* protocol_ = nullptr;
  eng::Event<>* onConnectAndLoginSuccess_ = nullptr;
  eng::Event<bool>* onReconnectAndLoginSuccess_ = nullptr;

  // The controllers' neighbours until the real screens exist.
  std::unique_ptr<IProgressScreens> progressScreens_;
  IGarageScreens* garageScreens_ = nullptr;
  std::unique_ptr<IProgressAnalytics> progressAnalytics_;

  std::unique_ptr<UserDataController> userDataController_ = std::make_unique<UserDataController>();
  std::unique_ptr<CardsController> cardsController_;
  std::unique_ptr<ChestsController> chestsController_;
  std::unique_ptr<CarsController> carsController_;
  std::unique_ptr<ShopItemsController> shopItemsController_;
  std::unique_ptr<RateUsController> rateUsController_;
  std::unique_ptr<DailyBonusController> dailyBonusController_;
  std::unique_ptr<SeasonsController> seasonsController_;
  std::unique_ptr<LeaderboardsController> leaderboardsController_;
  std::unique_ptr<BattlePassController> battlePassController_;
};

}  // namespace game
