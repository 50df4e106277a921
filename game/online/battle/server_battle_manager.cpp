/*
 * Runs a battle between server events on one side and two game-time schedules on the other. World
 * states go into the race history or the world-state buffer, and the tick routine takes them out
 * again for the opponents' cars; the send step passes the own car's state the other way. Handlers
 * and schedules meet in the battle phase, which gates sending and playback, and in the overall
 * tick, which dates the last world state. Update does nothing until Initialize has succeeded, and
 * Unsubscribe takes back what Initialize subscribed.
 */
#include "game/online/battle/server_battle_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/online/battle/battle_ride.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/base_vehicle.h"

namespace game {

KV_COMPONENT(ServerBattleManager, "ServerBattleManager");

void ServerBattleManager::OnEnable() { DI::DependencyInjector::UpdateRegisteredObject(this); }

void ServerBattleManager::SetRide(IBattleRide* ride) {
  // Before Initialize only the pointer is stored, and Initialize subscribes later. Afterwards the
  // handler has to leave the old ride before the pointer changes, since nothing else here
  // remembers that ride.
  if (m_ride && m_subscribed) m_ride->finishReached().Remove(this, &ServerBattleManager::OnFinishReached);
  m_ride = ride;
  if (m_ride && m_subscribed) m_ride->finishReached().Add(this, &ServerBattleManager::OnFinishReached);
}

NetworkMode ServerBattleManager::networkMode() const {
  return m_battleInfo ? m_battleInfo->networkMode : NetworkMode::Default;
}

bool ServerBattleManager::Initialize(std::shared_ptr<Protocol::BattleInfoProxy> battleInfo) {
  // A connection set beforehand is kept (a test may run several clients in one world).
  if (!m_serverManager || !m_dbManager) {
    ServerManager* server = m_serverManager.get();
    DI::DependencyInjector::MakeDependenciesInjected(this);
    if (server) m_serverManager = server;
  }
  if (!battleInfo || battleInfo->ticksPerSec <= 0) {
    // A tick would last 1 / 0 s: the battle cannot be kept in step.
    eng::Log::Error("ServerBattleManager.Initialize: battle refused, ticksPerSec = " +
                    std::string(battleInfo ? std::to_string(battleInfo->ticksPerSec) : "none"));
    if (m_ride) m_ride->ExitToGarage();
    return false;
  }
  // Takes the earlier battle's handlers off before new ones are added, while m_protocol still
  // points at the protocol they were added to.
  if (m_initialized) Unsubscribe();
  m_battleInfo = std::move(battleInfo);
  m_tickDuration = 1.0f / float(m_battleInfo->ticksPerSec);
  m_battleState = BattleState::Loading;
  m_currentLocalTick = 0;
  m_currentRemoteTick = 0;
  m_currentOverallTick = 0;
  m_lastUpdateReceivedOnTick = 0;
  m_localPlayerFinishTick = -1;
  m_isWaitingForBuffer = true;
  m_isConnectionInterrupted = false;
  m_playerCar = nullptr;
  m_oppCars.clear();
  m_gameTime = 0;
  m_initialized = true;

  // Spawn passes the tick duration and the network mode to each car, so m_tickDuration and
  // m_battleInfo have to be set by now.
  for (const auto& player : m_battleInfo->players) Spawn(player);

  const LeagueMeta* league = m_dbManager ? m_dbManager->GetLeagueById(m_battleInfo->league) : nullptr;
  const int durationSec = league ? league->maxRaceDurationSec : DefaultMaxRaceDurationSec;
  // Without a league record and at 10 ticks per second this is 200 * 10 = 2000, so the history has
  // slots for ticks 0 to 1999.
  m_maxBattleTicks = durationSec * m_battleInfo->ticksPerSec;
  m_raceHistory = std::make_unique<RaceHistory>(int(m_battleInfo->players.size()), m_maxBattleTicks);
  // One more than the reserve, because RealtimeTick starts playing only when more than
  // WorldStateBufferSize states are held: two with the default of 1.
  m_worldStateBuffer = std::make_unique<WorldStateBuffer>(WorldStateBufferSize + 1);

  m_protocol = m_serverManager ? &m_serverManager->protocol() : nullptr;
  const NetworkMode mode = networkMode();
  if (mode != NetworkMode::Disabled) {
    m_tickRoutine.Start(m_gameTime, 0, m_tickDuration);
    // The first step is due at once. It plays nothing, as the phase is still Loading, but it puts
    // the later steps on whole multiples of the tick duration.
    if (m_tickRoutine.TakeDue(m_gameTime, 1) > 0) mode == NetworkMode::Realtime ? RealtimeTick() : DefaultTick();
    if (m_protocol) {
      auto world = m_protocol->worldStateEvent().onGetResponce();
      if (mode == NetworkMode::Realtime)
        world.Add(this, &ServerBattleManager::OnRealtimeWorldState);
      else
        world.Add(this, &ServerBattleManager::OnDefaultWorldState);
      m_protocol->playerJoinedEvent().onGetResponce().Add(this, &ServerBattleManager::OnPlayerJoined);
      m_protocol->playerLeftEvent().onGetResponce().Add(this, &ServerBattleManager::OnPlayerLeft);
    }
  }
  m_sendTicker.Start(m_gameTime, m_tickDuration, m_tickDuration);
  if (m_ride) m_ride->finishReached().Add(this, &ServerBattleManager::OnFinishReached);
  if (m_protocol) {
    m_protocol->readyToBattleRequest().onGetResponce().Add(this, &ServerBattleManager::OnReadyToBattle);
    m_protocol->onTrackDropSpawnedEvent().onGetResponce().Add(this, &ServerBattleManager::OnDropSpawned);
    m_protocol->onTrackDropRemovedEvent().onGetResponce().Add(this, &ServerBattleManager::OnDropRemoved);
    m_protocol->raceStartEvent().onGetResponce().Add(this, &ServerBattleManager::OnRaceStart);
    m_protocol->battleRewardEvent().onGetResponce().Add(this, &ServerBattleManager::OnBattleReward);
  }
  m_subscribed = true;
  return true;
}

// ---- participants ----

void ServerBattleManager::Spawn(const std::shared_ptr<Protocol::PlayerInfoProxy>& player) {
  if (!player || !m_ride) return;
  BaseVehicle* car = m_ride->SpawnParticipant(player);
  if (!car) return;
  if (!player->isYou) {
    const eng::Vector3 hidden = car->transform()->position() - eng::Vector3(0, HiddenCarDepth, 0);
    car->transform()->SetPosition(hidden);
    if (eng::Rigidbody* body = car->rigidbody()) body->SetPosition(hidden);
  }
  eng::GameObject* object = car->gameObject();
  ServerNetworkVehicle* network = object->GetComponent<ServerNetworkVehicle>();
  if (!network) network = object->AddComponent<ServerNetworkVehicle>();
  // Read from the server manager because Initialize sets m_protocol only after the first cars are
  // spawned.
  network->protocol = m_serverManager ? &m_serverManager->protocol() : nullptr;
  if (player->isYou && !network->driftPointsSource) {
    IBattleRide* ride = m_ride;
    network->driftPointsSource = [ride] { return ride->localDriftPoints(); };
  }
  network->SetupScript(car, player->isYou, player->playerNum, m_tickDuration, networkMode());
  if (player->isYou)
    m_playerCar = network;
  else
    m_oppCars.emplace_back(network);
}

void ServerBattleManager::Remove(const std::shared_ptr<Protocol::PlayerInfoProxy>& player) {
  if (!player) return;
  if (player->isYou) {
    m_playerCar = nullptr;
  } else {
    // References whose car is already gone are dropped along with the leaving player's.
    std::erase_if(m_oppCars, [&](const eng::Ref<ServerNetworkVehicle>& car) {
      return !car || car->playerNum() == player->playerNum;
    });
  }
  if (m_ride) m_ride->DestroyParticipant(player->playerNum);
}

void ServerBattleManager::OnPlayerJoined(std::shared_ptr<Protocol::PlayerInfoProxy> player) { Spawn(player); }
void ServerBattleManager::OnPlayerLeft(std::shared_ptr<Protocol::PlayerInfoProxy> player) { Remove(player); }

// ---- schedules ----

void ServerBattleManager::Update() {
  if (!m_initialized) return;
  m_gameTime += double(eng::Time::deltaTime());
  // Steps beyond MaxStepsPerFrame are not lost: TakeDue counts only those it returns, so the rest
  // are due next frame. At 10 ticks per second a first frame of 0.35 s gives three send steps.
  for (int n = m_sendTicker.TakeDue(m_gameTime, MaxStepsPerFrame); n > 0; --n) SendStep();
  const bool realtime = networkMode() == NetworkMode::Realtime;
  for (int n = m_tickRoutine.TakeDue(m_gameTime, MaxStepsPerFrame); n > 0; --n)
    realtime ? RealtimeTick() : DefaultTick();
}

void ServerBattleManager::SendStep() {
  const int overall = m_currentOverallTick;
  // Counts in every phase, because the world-state handlers date their last update by it.
  m_currentOverallTick += 1;
  if (!isBattleInProgress()) {
    m_isConnectionInterrupted = false;
    return;
  }
  // At 10 ticks per second and a last world state dated 20, the step that raises the counter to 30
  // still passes (10 is not above 10); the one that raises it to 31 sets the flag.
  if (networkMode() == NetworkMode::Disabled)
    m_isConnectionInterrupted = false;
  else
    m_isConnectionInterrupted = (overall + 1) - m_lastUpdateReceivedOnTick > m_battleInfo->ticksPerSec;
  ServerNetworkVehicle* own = m_playerCar.get();
  if (!own) return;
  // -1 means that no finish tick is set. With a finish tick of 500, sending goes on while the
  // delivered tick is 500 or lower and ends at 501.
  if (m_localPlayerFinishTick == -1 || own->lastUpdateTickDeliveredToServer() <= m_localPlayerFinishTick) {
    const int tick = m_currentLocalTick;
    m_currentLocalTick += 1;
    own->SendCarState(tick, networkMode() == NetworkMode::Disabled);
  }
}

template <class StateOf>
void ServerBattleManager::PlayOpponents(StateOf stateOf) {
  for (const auto& ref : m_oppCars) {
    ServerNetworkVehicle* opponent = ref.get();
    if (!opponent) continue;
    const CarStateData* state = stateOf(opponent->playerNum());
    if (!state || state->isNetFail) {
      opponent->SetHasNetFail(true);
    } else {
      opponent->SetHasNetFail(false);
      opponent->SetNextInterpolationState(*state);
    }
  }
}

void ServerBattleManager::DefaultTick() {
  try {
    if (!m_raceHistory) return;
    // The remote tick starts at 0 and is raised before use, so the first tick played is 1.
    const int next = m_currentRemoteTick + 1;
    const int have = m_raceHistory->hasDataForTicks();
    // With next at 10 and a reserve of 1, a waiting routine needs tick 11 to be held, a running
    // one just tick 10.
    const int needed = m_isWaitingForBuffer ? next + WorldStateBufferSize : next;
    if (have >= needed) {
      m_isWaitingForBuffer = false;
    } else {
      // Without the next tick the routine has to wait. If that tick is held and only the reserve
      // is short, a closed history plays on, since waiting for the reserve could then hold back
      // the last ticks for good.
      m_isWaitingForBuffer = have < next || !m_raceHistory->isCompleted();
      if (m_isWaitingForBuffer) return;
    }
    if (!isBattleInProgress()) return;
    m_currentRemoteTick = next;
    PlayOpponents([this](int playerNum) -> const CarStateData* {
      const auto state = m_raceHistory->GetStateFor(playerNum, m_currentRemoteTick);
      return state.get();  // held by the history, which outlives the call
    });
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("ServerBattleManager.Tick exception: ") + e.what());
  }
}

void ServerBattleManager::RealtimeTick() {
  try {
    if (!m_worldStateBuffer) return;
    const int held = m_worldStateBuffer->Reserve();
    bool play = false;
    // A reserve of 1 starts playback at two held states, keeps it going at one and stalls it at
    // none; after a stall two are needed again.
    if (held > WorldStateBufferSize && m_isWaitingForBuffer) {
      m_isWaitingForBuffer = false;
      play = true;
    } else if (held == 0) {
      m_isWaitingForBuffer = true;
    } else {
      play = !m_isWaitingForBuffer;
    }
    // Checked before Pop, so no state is used up while the battle is not in progress.
    if (!play || !isBattleInProgress()) return;
    std::optional<WorldStateBuffer::WorldState> world = m_worldStateBuffer->Pop();
    if (!world) return;
    PlayOpponents([&world](int playerNum) -> const CarStateData* {
      auto it = world->playersState.find(playerNum);
      return it == world->playersState.end() ? nullptr : &it->second;
    });
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("ServerBattleManager.Tick exception: ") + e.what());
  }
}

// ---- world states ----

void ServerBattleManager::OnDefaultWorldState(std::shared_ptr<Protocol::WorldStateArrayProxy> batch) {
  // Dated before the checks, so even a null batch counts as a sign of life from the server.
  m_lastUpdateReceivedOnTick = m_currentOverallTick;
  if (!batch || !m_raceHistory) return;
  // The confirmation names the last tick held without a gap, not the newest received: with 4 held,
  // a batch of 5, 6, 8 confirms 6. It also goes out when nothing was added, but not when AddStates
  // throws.
  const int consistent = m_raceHistory->AddStates(*batch);
  if (m_protocol) m_protocol->carStateConfirmRequest().Request(std::make_shared<const Protocol::IdProxy>(consistent));
}

void ServerBattleManager::OnRealtimeWorldState(std::shared_ptr<Protocol::WorldStateArrayProxy> batch) {
  m_lastUpdateReceivedOnTick = m_currentOverallTick;
  if (batch && m_worldStateBuffer) m_worldStateBuffer->Put(*batch);
}

// ---- drops ----

void ServerBattleManager::OnReadyToBattle(std::shared_ptr<Protocol::CurrentBattleStateProxy> state) {
  if (!state) return;
  for (const auto& drop : state->activeOnTrackDrop) OnDropSpawned(drop);
}

void ServerBattleManager::OnDropSpawned(std::shared_ptr<Protocol::OnTrackDropSpawnedProxy> drop) {
  if (!drop) return;
  if (activeDrops.contains(drop->id)) {
    // Drop ids are unique within a battle; a second one would leave the first pickup orphaned.
    eng::Log::Error("ServerBattleManager: drop " + std::to_string(drop->id) + " is already on the track");
    return;
  }
  if (!m_ride) return;
  const Protocol::Vector3Proxy at = drop->spawnPoint ? *drop->spawnPoint : Protocol::Vector3Proxy{};
  // Recorded only when the ride placed it, so a drop that could not be placed does not block a
  // later spawn with the same id.
  if (eng::GameObject* spawned = m_ride->SpawnOnTrackDrop(drop->dictId, at)) activeDrops[drop->id] = spawned;
}

void ServerBattleManager::OnDropRemoved(std::shared_ptr<Protocol::OnTrackDropRemovedProxy> drop) {
  if (!drop) return;
  auto it = activeDrops.find(drop->id);
  if (it == activeDrops.end()) return;
  // Read before the erase, which invalidates the iterator. A pickup that was already destroyed
  // gives null, and then only the entry goes.
  eng::GameObject* object = it->second.get();
  activeDrops.erase(it);
  if (object) eng::Destroy(object);
}

// ---- battle phase ----

void ServerBattleManager::OnRaceStart(std::shared_ptr<Protocol::EmptyProxy>) { m_battleState = BattleState::InProgress; }
// Ends the in-progress phase: sending and playback stop, while both schedules keep counting.
void ServerBattleManager::OnBattleReward(std::shared_ptr<Protocol::BattleRewardProxy>) {
  m_battleState = BattleState::ResultReceived;
}
// This phase still counts as in progress, so opponents keep moving after the local finish.
void ServerBattleManager::OnFinishReached() { m_battleState = BattleState::LocalPlayerFinished; }

// ---- tear-down ----

void ServerBattleManager::Unsubscribe() {
  m_sendTicker.Stop();
  m_tickRoutine.Stop();
  if (!m_subscribed) return;
  m_subscribed = false;
  // m_protocol is a raw pointer obtained from the server manager, so it is used only while that
  // dependency is set.
  if (m_protocol && m_serverManager) {
    Protocol& p = *m_protocol;
    p.worldStateEvent().onGetResponce().Remove(this, &ServerBattleManager::OnDefaultWorldState);
    p.worldStateEvent().onGetResponce().Remove(this, &ServerBattleManager::OnRealtimeWorldState);
    p.playerJoinedEvent().onGetResponce().Remove(this, &ServerBattleManager::OnPlayerJoined);
    p.playerLeftEvent().onGetResponce().Remove(this, &ServerBattleManager::OnPlayerLeft);
    p.readyToBattleRequest().onGetResponce().Remove(this, &ServerBattleManager::OnReadyToBattle);
    p.onTrackDropSpawnedEvent().onGetResponce().Remove(this, &ServerBattleManager::OnDropSpawned);
    p.onTrackDropRemovedEvent().onGetResponce().Remove(this, &ServerBattleManager::OnDropRemoved);
    p.raceStartEvent().onGetResponce().Remove(this, &ServerBattleManager::OnRaceStart);
    p.battleRewardEvent().onGetResponce().Remove(this, &ServerBattleManager::OnBattleReward);
  }
  if (m_ride) m_ride->finishReached().Remove(this, &ServerBattleManager::OnFinishReached);
}

void ServerBattleManager::OnDisable() {
  Unsubscribe();
  // Update returns at once from here until the next Initialize; the stores and counters stay
  // readable.
  m_initialized = false;
  DI::DependencyInjector::RemoveObject(this);
}

}  // namespace game
