#pragma once
// `ServerBattleManager`: keeps one online battle in step with the game server. One component in the
// ride scene, found through the dependency injector; the multiplayer ride mode calls Initialize with
// the battle description once the track is loaded (and hands it the ride through SetRide before).
//
// From Initialize until the component is disabled two schedules run on game time, one period each
// of 1 / ticksPerSec seconds:
//   - the send step (first one period after Initialize): counts the overall tick, keeps
//     isConnectionInterrupted (more than ticksPerSec ticks without a world state while the battle is
//     in progress) and, while the battle is in progress, sends the own car's state of currentLocalTick
//     (built but not sent in the Disabled mode). After SetFinishPlayerTick the car keeps sending only
//     until the server has acknowledged a tick beyond the finish tick.
//   - the tick routine of the network mode (first step at Initialize): hands each opponent its state
//     of the next tick. Default mode: from the race history, held back by WorldStateBufferSize ticks
//     at the start and after every stall, played out without holding back once the server closed the
//     history. Realtime mode: the oldest state of the WorldStateBuffer, once the buffer was full.
// A missing or net-failed opponent state only sets that opponent's hasNetFail. The Disabled mode runs
// no tick routine and handles no world states, joins or leaves.
//
// Participants' cars are built by the ride; an opponent's car is parked 1000 m below its spawn point
// until its first state arrives. Pickups ("drops") are placed and removed as the server says; a
// drop id already placed is logged as an error and skipped.
//
// Frames: world states, joins, leaves, drops and the battle events arrive inside the connection
// manager's Update; the schedules run in this component's Update. A paused game (time scale 0) stops
// both. Units: ticks of the battle, seconds of game time, world metres. Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/dependency_injector.h"
#include "game/online/battle/game_time_ticker.h"
#include "game/online/battle/race_history.h"
#include "game/online/battle/world_state_buffer.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class GameObject;
}

namespace game {

class DB;
class IBattleRide;
class ServerManager;
class ServerNetworkVehicle;

class ServerBattleManager : public eng::Component {
 public:
  enum class BattleState { Loading = 0, InProgress = 1, LocalPlayerFinished = 2, ResultReceived = 3 };

  /// Race duration assumed when the battle's league has no record, s.
  static constexpr int DefaultMaxRaceDurationSec = 200;
  /// How far below its spawn point an opponent's car waits for its first state, m.
  static constexpr float HiddenCarDepth = 1000.0f;
  /// Most steps one schedule catches up in one frame.
  static constexpr int MaxStepsPerFrame = 64;

  /// Ticks of world states held back before opponents are played.
  int WorldStateBufferSize = 1;

  DI::Dependency<ServerManager> m_serverManager;
  DI::Dependency<DB> m_dbManager;

  template <class V>
  static void Fields(V& v) {
    v("WorldStateBufferSize", &ServerBattleManager::WorldStateBufferSize);
    v("m_serverManager", &ServerBattleManager::m_serverManager);
    v("m_dbManager", &ServerBattleManager::m_dbManager);
  }

  ServerBattleManager() = default;
  /// A copy takes the settings only: a battle's state is its own ride scene's (one per scene, built
  /// there), never a clone's.
  ServerBattleManager(const ServerBattleManager& other)
      : eng::Component(other), WorldStateBufferSize(other.WorldStateBufferSize) {}

  /// The ride the battle runs in (not owned; none: no cars and no pickups are made). The ride's owner
  /// sets none before the ride goes; the finish subscription moves with it.
  void SetRide(IBattleRide* ride);
  IBattleRide* ride() const { return m_ride; }

  /// Starts the synchronisation of one battle; the injector fills the dependencies not set before. A missing description or a tick rate of 0 or less is
  /// refused (logged; the ride goes back to the garage) and false is returned.
  bool Initialize(std::shared_ptr<Protocol::BattleInfoProxy> battleInfo);
  /// The tick after the own last sent tick when the battle result went out.
  void SetFinishPlayerTick(int tick) { m_localPlayerFinishTick = tick; }

  /// Pickups on the track by drop id.
  const std::map<int, eng::Ref<eng::GameObject>>& GetActiveDrops() const { return activeDrops; }
  /// The tick that the own car's next state carries.
  int currentLocalTick() const { return m_currentLocalTick; }
  bool isConnectionInterrupted() const { return m_isConnectionInterrupted; }
  bool isBattleInProgress() const {
    return m_battleState == BattleState::InProgress || m_battleState == BattleState::LocalPlayerFinished;
  }
  BattleState battleState() const { return m_battleState; }
  bool initialized() const { return m_initialized; }

  // ---- read by tests and the developer panel ----
  const std::shared_ptr<Protocol::BattleInfoProxy>& battleInfo() const { return m_battleInfo; }
  int currentRemoteTick() const { return m_currentRemoteTick; }
  int currentOverallTick() const { return m_currentOverallTick; }
  int localPlayerFinishTick() const { return m_localPlayerFinishTick; }
  int maxBattleTicks() const { return m_maxBattleTicks; }
  float tickDuration() const { return m_tickDuration; }
  bool isWaitingForBuffer() const { return m_isWaitingForBuffer; }
  const RaceHistory* raceHistory() const { return m_raceHistory.get(); }
  const WorldStateBuffer* worldStateBuffer() const { return m_worldStateBuffer.get(); }
  ServerNetworkVehicle* playerCar() const { return m_playerCar.get(); }
  /// The opponents' network components in spawn order (entries of destroyed cars read as null).
  const std::vector<eng::Ref<ServerNetworkVehicle>>& oppCars() const { return m_oppCars; }

  void OnEnable() override;
  void Update() override;
  /// Tear-down: the schedules stop and every subscription goes.
  void OnDisable() override;

 private:
  void Spawn(const std::shared_ptr<Protocol::PlayerInfoProxy>& player);
  void Remove(const std::shared_ptr<Protocol::PlayerInfoProxy>& player);
  void SendStep();
  void DefaultTick();
  void RealtimeTick();
  /// Hands each opponent its state, or marks it net-failed; `stateOf` gives the state of a player.
  template <class StateOf>
  void PlayOpponents(StateOf stateOf);
  void OnDefaultWorldState(std::shared_ptr<Protocol::WorldStateArrayProxy> batch);
  void OnRealtimeWorldState(std::shared_ptr<Protocol::WorldStateArrayProxy> batch);
  void OnPlayerJoined(std::shared_ptr<Protocol::PlayerInfoProxy> player);
  void OnPlayerLeft(std::shared_ptr<Protocol::PlayerInfoProxy> player);
  void OnReadyToBattle(std::shared_ptr<Protocol::CurrentBattleStateProxy> state);
  void OnDropSpawned(std::shared_ptr<Protocol::OnTrackDropSpawnedProxy> drop);
  void OnDropRemoved(std::shared_ptr<Protocol::OnTrackDropRemovedProxy> drop);
  void OnRaceStart(std::shared_ptr<Protocol::EmptyProxy>);
  void OnBattleReward(std::shared_ptr<Protocol::BattleRewardProxy>);
  void OnFinishReached();
  void Unsubscribe();
  NetworkMode networkMode() const;

  IBattleRide* m_ride = nullptr;
  std::shared_ptr<Protocol::BattleInfoProxy> m_battleInfo;
  BattleState m_battleState = BattleState::Loading;
  int m_currentLocalTick = 0;
  bool m_isConnectionInterrupted = false;
  int m_currentRemoteTick = 0;
  int m_currentOverallTick = 0;
  int m_maxBattleTicks = 0;
  float m_tickDuration = 1.0f;
  std::unique_ptr<RaceHistory> m_raceHistory;
  std::unique_ptr<WorldStateBuffer> m_worldStateBuffer;
  eng::Ref<ServerNetworkVehicle> m_playerCar;
  std::vector<eng::Ref<ServerNetworkVehicle>> m_oppCars;
  int m_localPlayerFinishTick = -1;
  bool m_isWaitingForBuffer = true;
  int m_lastUpdateReceivedOnTick = 0;
  std::map<int, eng::Ref<eng::GameObject>> activeDrops;

  bool m_initialized = false;
  bool m_subscribed = false;
  /// The protocol the subscriptions were made on.
  Protocol* m_protocol = nullptr;
  /// Game time since Initialize, s (summed from the frames' game deltas).
  double m_gameTime = 0;
  GameTimeTicker m_sendTicker;
  GameTimeTicker m_tickRoutine;
};

}  // namespace game
