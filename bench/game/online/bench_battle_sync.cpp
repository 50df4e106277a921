// Per-tick cost of the battle synchronisation with eight players (the own car and seven opponents),
// in the default and the realtime network mode:
//   - BM_SendStep: the own car's state of one tick sampled, queued and written as "a" (the written
//     request is counted and dropped where the socket would take it);
//   - BM_WorldStateReceived: one server world state of eight players read from its typed object and
//     taken in (race history and "c" in the default mode, the buffer in the realtime mode);
//   - BM_OpponentsPhysicsStep: the seven opponents put on their interpolation curves in one physics
//     step (the network components' fixed steps, without the physics integration);
//   - BM_BattleTick: all of one tick: the world state received, then one frame of one tick's game
//     time (send step, tick routine, five physics steps of the eight cars with the integration).
// Cars are the drift coupe on a flat 400 x 400 m ground; opponents' states move along x. The
// benchmarks that play ticks run 1500 of them, within the 2000 ticks of race history that a battle
// without a league record holds (200 s at 10 ticks per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/core/time_helper.h"
#include "game/online/battle/battle_ride.h"
#include "game/online/battle/server_battle_manager.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"
#include "server/payload_defaults.h"

namespace {

using game::NetworkMode;
using game::Protocol;

constexpr int kPlayers = 8;
constexpr int kTicksPerSec = 10;

class BenchRide final : public game::IBattleRide {
 public:
  game::BaseVehicle* SpawnParticipant(const std::shared_ptr<Protocol::PlayerInfoProxy>& p) override {
    return game::VehicleFactory::CreateVehicle({6.0f * float(p->playerNum), 0.7f, 0}, eng::Quaternion::identity,
                                               "drift_coupe");
  }
  void DestroyParticipant(int) override {}
  eng::GameObject* SpawnOnTrackDrop(int, const Protocol::Vector3Proxy&) override { return nullptr; }
  eng::Event<>& finishReached() override { return finish; }
  int localDriftPoints() const override { return 0; }
  void ExitToGarage() override {}
  eng::Event<> finish;
};

/// A battle of eight in progress: the own car is player 0.
struct Battle {
  eng::World world;
  BenchRide ride;
  game::ServerManager* manager = nullptr;
  game::ServerBattleManager* battle = nullptr;
  int tick = 0;
  long long sent = 0;

  explicit Battle(NetworkMode mode) {
    eng::Services::ResetAll();  // the injector's cache still points into the previous run's world
    eng::PhysicsWorld::Of(world);
    game::GlobalOverallSettings();
    game::TimeHelper::Spawn();
    auto* ground = eng::GameObject::Create("Ground");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    box->SetSize({400, 2, 400});
    box->SetCenter({0, -1, 0});
    manager = eng::GameObject::Create("ServerManager")->AddComponent<game::ServerManager>();
    world.StepFrame(0, 0);
    // The socket's side: every written request is counted and dropped.
    manager->protocol().onRequestSend = {eng::HandlerKey::Of("bench-send"),
                                         [this](const std::string&, const eng::net::TypedObject&, bool) { ++sent; }};
    battle = eng::GameObject::Create("ServerBattleManager")->AddComponent<game::ServerBattleManager>();
    battle->SetRide(&ride);
    Protocol::ProxyList<Protocol::PlayerInfoProxy> players;
    for (int i = 0; i < kPlayers; ++i)
      players.push_back(std::make_shared<Protocol::PlayerInfoProxy>(i, i == 0, false, nullptr, nullptr));
    battle->Initialize(std::make_shared<Protocol::BattleInfoProxy>(1, game::BattleModeType::LeagueDuel, kTicksPerSec,
                                                                   mode, 1, std::move(players)));
    manager->protocol().HandleExtResponse("race_start_event", *Protocol::EmptyProxy::emptyServerObject());
  }
  ~Battle() {
    battle->SetRide(nullptr);
    world.Quit();
    eng::Services::ResetAll();
  }

  /// The world state of the next tick as the socket hands it over.
  eng::net::TypedObject NextWorldState() {
    Protocol::ProxyList<Protocol::PlayerStateProxy> states;
    for (int p = 0; p < kPlayers; ++p) {
      game::CarStateData s;
      s.isNetFail = false;
      s.position = {6.0f * float(p) + 0.5f * float(tick % 100), 0.6f, 2.0f};
      s.rotation = eng::Quaternion::identity;
      s.velocity = {5, 0, 0};
      s.driftPoints = tick;
      states.push_back(std::make_shared<Protocol::PlayerStateProxy>(p, 0, false, s.Serialize()));
    }
    Protocol::WorldStateArrayProxy batch;
    batch.a.push_back(std::make_shared<Protocol::WorldStateProxy>(tick++, std::move(states)));
    return kvserver::WritePayload(batch);
  }
  void Receive(const eng::net::TypedObject& d) { manager->protocol().HandleExtResponse("d", d); }
  void StepTick() { world.StepFrame(battle->tickDuration(), battle->tickDuration()); }
};

NetworkMode ModeOf(const benchmark::State& state) { return NetworkMode(int(state.range(0))); }

void BM_SendStep(benchmark::State& state) {
  Battle b(NetworkMode::Default);
  game::ServerNetworkVehicle* own = b.battle->playerCar();
  int tick = 0;
  for (auto _ : state) {
    own->SendCarState(tick, false);
    // The server's acknowledgement keeps the queue at one state, as on a healthy connection.
    own->OnStatesAcknowledged(std::make_shared<Protocol::IdProxy>(tick));
    ++tick;
  }
  state.counters["sentPerIteration"] = double(b.sent) / double(state.iterations());
}
BENCHMARK(BM_SendStep);

void BM_WorldStateReceived(benchmark::State& state) {
  Battle b(ModeOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    const eng::net::TypedObject d = b.NextWorldState();
    state.ResumeTiming();
    b.Receive(d);
  }
}
BENCHMARK(BM_WorldStateReceived)->Arg(int(NetworkMode::Default))->Arg(int(NetworkMode::Realtime))->Iterations(1500);

void BM_OpponentsPhysicsStep(benchmark::State& state) {
  Battle b(ModeOf(state));
  for (int i = 0; i < 4; ++i) {  // every opponent between two states
    b.Receive(b.NextWorldState());
    b.StepTick();
  }
  std::vector<game::ServerNetworkVehicle*> opponents;
  for (const auto& o : b.battle->oppCars()) opponents.push_back(o.get());
  for (auto _ : state)
    for (game::ServerNetworkVehicle* o : opponents) o->FixedUpdate();
  state.counters["opponents"] = double(opponents.size());
}
BENCHMARK(BM_OpponentsPhysicsStep)->Arg(int(NetworkMode::Default))->Arg(int(NetworkMode::Realtime));

void BM_BattleTick(benchmark::State& state) {
  Battle b(ModeOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    const eng::net::TypedObject d = b.NextWorldState();
    state.ResumeTiming();
    b.Receive(d);
    b.StepTick();
  }
}
BENCHMARK(BM_BattleTick)->Arg(int(NetworkMode::Default))->Arg(int(NetworkMode::Realtime))->Iterations(1500);

}  // namespace
