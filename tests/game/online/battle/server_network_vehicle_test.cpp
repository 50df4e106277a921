/*
 * Exercises the component that links a car to the network, first its interpolation as plain
 * functions and then the whole component on a real vehicle in a small physics world. For the own
 * car, each sampled state is queued, sent in batches through the protocol and dropped once
 * acknowledged; the tests read the batches back from a hook on the protocol. For a remote car,
 * states are handed in by the test, form a window of two, and drive the body, wheels and steering
 * as the world is stepped. Setup must come before either path, since it fixes the car's role, tick
 * length and network mode.
 */
#include "game/online/battle/server_network_vehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/core/time_helper.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel.h"

namespace game {
namespace {

using eng::Vector3;
using StateRef = ServerNetworkVehicle::StateRef;

CarStateData At(Vector3 position, Vector3 velocity, int points = 0) {
  CarStateData s;
  s.isNetFail = false;
  s.position = position;
  s.velocity = velocity;
  s.driftPoints = points;
  return s;
}

TEST(ServerNetworkVehicleInterpolationTest, HermitePositionLerpedVelocityAndTruncatedPoints) {
  struct Case {
    const char* name;
    Vector3 v;
    float t;
    Vector3 position;
  } cases[] = {
      {"standing ends", {0, 0, 0}, 0.5f, {5, 0, 0}},
      {"equal velocities", {20, 0, 0}, 0.5f, {5, 0, 0}},
      {"start", {20, 0, 0}, 0.0f, {0, 0, 0}},
      {"end", {20, 0, 0}, 1.0f, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With both velocities at 20 and a tick of 0.1 s, the Hermite tangents are 2 at each end. At t
    // = 0.5 their weights are 0.125 and -0.125 and cancel, leaving the midpoint 5, the same as for
    // standing ends.
    const CarStateData s = ServerNetworkVehicle::Interpolate(At({0, 0, 0}, c.v), At({10, 0, 0}, c.v), c.t, 0.1f);
    EXPECT_NEAR(s.position.x, c.position.x, 1e-4f);
    EXPECT_NEAR(s.position.y, 0, 1e-6f);
    EXPECT_NEAR(s.velocity.x, c.v.x, 1e-5f);
  }
  // Velocity lerps, points truncate toward zero.
  const CarStateData a = At({0, 0, 0}, {0, 0, 0}, 100), b = At({0, 0, 0}, {4, 0, 0}, 103);
  // Halfway the velocity is (0 + 4) / 2 = 2 and the points are 101.5, cut to 101. The negative
  // pair gives -101.5 and must become -101, where rounding down would give -102. A t of 7 counts
  // as 1 and yields the end value 103.
  const CarStateData mid = ServerNetworkVehicle::Interpolate(a, b, 0.5f, 0.1f);
  EXPECT_FLOAT_EQ(mid.velocity.x, 2);
  EXPECT_EQ(mid.driftPoints, 101);
  EXPECT_EQ(ServerNetworkVehicle::InterpolateDriftPoints(At({}, {}, -100), At({}, {}, -103), 0.5f), -101);
  EXPECT_EQ(ServerNetworkVehicle::InterpolateDriftPoints(a, b, 7.0f), 103);  // t clamped
}

/// A world with a ground and one car carrying the network component.
class NetworkVehicleTest : public ::testing::Test {
 protected:
  NetworkVehicleTest() {
    eng::PhysicsWorld::Of(world);
    TimeHelper::Spawn();
    GlobalOverallSettings();
    auto* ground = eng::GameObject::Create("Ground");
    ground->SetTag("surface_asphalt");
    auto* box = ground->AddComponent<eng::BoxCollider>();
    // The box is 2 high and centred at y = -1, so its top face lies at y = 0 and the car is
    // created 0.7 above it.
    box->SetSize({400, 2, 400});
    box->SetCenter({0, -1, 0});
    car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe");
    net = car->gameObject()->AddComponent<ServerNetworkVehicle>();
    // Takes the place of a connection: each outgoing message must be the "a" command, and its
    // states are reduced to their ticks, so every entry of sent is one batch in sending order.
    protocol.onRequestSend = {eng::HandlerKey::Of("test-send"),
                              [this](const std::string& cmd, const eng::net::TypedObject& params, bool) {
                                ASSERT_EQ(cmd, "a");
                                std::vector<int> ticks;
                                for (const auto& s : Protocol::CarStateArrayProxy(params).a) ticks.push_back(s->t);
                                sent.push_back(ticks);
                              }};
  }
  // The destructor body runs before the members are destroyed, so the world shuts down while the
  // protocol and the sent list, which the hook writes to, still exist.
  ~NetworkVehicleTest() override { world.Quit(); }

  void Ack(int id) { protocol.HandleExtResponse("b", *Protocol::IdProxy(id).toServerObject()); }
  // Each frame moves time by one fixed step, so the expected positions can be worked out from the
  // number of frames and the velocity.
  void Step(int frames) {
    const float dt = world.clocks().fixedDeltaTime;
    for (int i = 0; i < frames; ++i) world.StepFrame(dt, dt);
  }

  eng::World world;
  Protocol protocol;
  BaseVehicle* car = nullptr;
  ServerNetworkVehicle* net = nullptr;
  std::vector<std::vector<int>> sent;
};

TEST_F(NetworkVehicleTest, OwnCarSendsTheOldestTenAndAcknowledgementsRemoveTicks) {
  ASSERT_NE(car, nullptr);
  net->protocol = &protocol;
  int points = 40;
  net->driftPointsSource = [&points] { return points; };
  net->SetupScript(car, true, 0, 0.05f, NetworkMode::Default);
  ASSERT_NE(net->vehicleTransform(), nullptr);
  EXPECT_EQ(net->vehicleTransform()->gameObject()->name(), "CarDriftPointsDummy");
  EXPECT_EQ(net->lastUpdateTickDeliveredToServer(), -1);
  std::vector<std::pair<StateRef, StateRef>> windows;
  net->onInterpolationWindowShift.Add(eng::HandlerKey::Of("w"), [&](StateRef a, StateRef b) { windows.push_back({a, b}); });

  // This state raises no message of its own but stays in the queue, which is why tick 0 heads the
  // later batches.
  net->SendCarState(0, true);  // the car script's sample: queued, not sent
  EXPECT_TRUE(sent.empty());
  // Nothing is acknowledged yet, so every send repeats from tick 0 and takes at most ten states.
  // The last batch is therefore 0 to 9, although 15 states, 0 to 14, are queued.
  for (int tick = 1; tick <= 14; ++tick) net->SendCarState(tick, false);
  ASSERT_EQ(sent.size(), 14u);
  EXPECT_EQ(sent.back(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(net->queuedTicks().size(), 15u);
  // The window event fires once per sampled state, the unsent tick 0 included: 1 + 14 = 15.
  ASSERT_EQ(windows.size(), 15u);
  EXPECT_EQ(windows.back().second->driftPoints, 40);

  // An acknowledgement covers all ticks up to its number: 7 removes 0 to 7 and leaves the seven
  // ticks 8 to 14.
  Ack(7);
  EXPECT_EQ(net->lastUpdateTickDeliveredToServer(), 7);
  EXPECT_EQ(net->queuedTicks(), (std::deque<int>{8, 9, 10, 11, 12, 13, 14}));
  // An older acknowledgement lost on the way and arriving late does not move the mark back.
  net->SendCarState(15, false);
  Ack(3);
  EXPECT_EQ(net->lastUpdateTickDeliveredToServer(), 7);
  EXPECT_EQ(sent.back().front(), 8);
}

TEST_F(NetworkVehicleTest, RealtimeKeepsTheNewestTwo) {
  net->protocol = &protocol;
  net->SetupScript(car, true, 0, 0.05f, NetworkMode::Realtime);
  // No acknowledgement arrives here either, yet just ticks 4 and 5 remain: this mode discards old
  // states instead of repeating them until they are delivered.
  for (int tick = 1; tick <= 5; ++tick) net->SendCarState(tick, false);
  EXPECT_EQ(sent.back(), (std::vector<int>{4, 5}));
  EXPECT_EQ(net->queuedTicks(), (std::deque<int>{4, 5}));
}

TEST_F(NetworkVehicleTest, OnlySimulatedStatesKeepAFewNewest) {
  net->protocol = &protocol;
  net->SetupScript(car, true, 0, 0.2f, NetworkMode::Default);
  // Without sends or acknowledgements nothing else would empty the queue, so the cap has to
  // discard the oldest states. The last one added, 49, must survive.
  for (int i = 0; i < 50; ++i) net->SendCarState(i, true);
  EXPECT_TRUE(sent.empty());
  const auto ticks = net->queuedTicks();
  ASSERT_EQ(ticks.size(), std::size_t(ServerNetworkVehicle::MaxQueuedSimulatedStates));
  EXPECT_EQ(ticks.back(), 49);
}

TEST_F(NetworkVehicleTest, RemoteCarSlidesItsWindowAndFollowsIt) {
  int points = -1;
  net->driftPointsSink = [&points](int p) { points = p; };
  std::vector<std::pair<int, int>> windows;  // drift points of (base, next), -1 for none
  net->onInterpolationWindowShift.Add(eng::HandlerKey::Of("w"), [&](StateRef a, StateRef b) {
    windows.push_back({a ? a->driftPoints : -1, b ? b->driftPoints : -1});
  });
  net->SetupScript(car, false, 1, 0.1f, NetworkMode::Default);
  const int gearBefore = car->transmission()->currentGearNum();

  // Each state is copied from the one before, so s3 keeps the front wheel speed of 400 set in s2
  // and the rear speed of 500 and steering angle of 10 set in s1. The checks at the end rely on
  // this.
  CarStateData s1 = At({20, 1, 5}, {10, 0, 0}, 100);
  s1.gear = 3;
  s1.frontWheelsRpm = 300;
  s1.rearWheelsRpm = 500;
  s1.steerAngle = 10;
  CarStateData s2 = s1;
  s2.position = {21, 1, 5};
  s2.driftPoints = 110;
  s2.frontWheelsRpm = 400;
  CarStateData s3 = s2;
  s3.position = {22, 1, 5};
  s3.driftPoints = 120;

  net->SetNextInterpolationState(s1);
  Step(1);
  // Placed at the only state at the start of the step, then carried by its velocity through it.
  const float dt = world.clocks().fixedDeltaTime;
  EXPECT_NEAR(net->vehicleTransform()->position().x, 20, 1e-4f);
  EXPECT_NEAR(car->rigidbody()->position().x, 20 + 10 * dt, 0.05f);
  EXPECT_EQ(points, 100);
  net->SetNextInterpolationState(s2);
  net->SetNextInterpolationState(s3);
  // The first state has no successor, giving (100, none). The second fills the free place, giving
  // (100, 110), and the third pushes the first out, giving (110, 120).
  EXPECT_EQ(windows, (std::vector<std::pair<int, int>>{{100, -1}, {100, 110}, {110, 120}}));
  Step(10);  // past a whole tick: stays at the next state
  EXPECT_NEAR(car->rigidbody()->position().x, 22 + 10 * dt, 0.05f);
  EXPECT_EQ(points, 120);
  // The interpolated transform rests exactly on the last state, while the physics body is one step
  // ahead of it, having been carried on by the velocity of 10 during that step.
  EXPECT_NEAR(net->vehicleTransform()->position().x, 22, 1e-4f);
  EXPECT_FLOAT_EQ(*car->frontWheels()[0]->forcedRpm(), 400);
  EXPECT_FLOAT_EQ(*car->rearWheels()[1]->forcedRpm(), 500);
  EXPECT_FLOAT_EQ(*car->steeringAssistant()->forcedSteerAngle, 10);
  EXPECT_EQ(car->transmission()->currentGearNum(), gearBefore);  // gear 3 not applied
  EXPECT_TRUE(sent.empty());
}

TEST_F(NetworkVehicleTest, RemoteCarWithoutStatesStaysAtItsSpawnAndTheDummyGoesWithTheComponent) {
  // Places the car where an opponent waits before its first state. With no state to follow it must
  // neither fall nor be moved, so the height is checked after five steps.
  car->transform()->SetPosition({0, -1000, 0});
  net->SetupScript(car, false, 2, 0.1f, NetworkMode::Default);
  Step(5);
  EXPECT_NEAR(car->rigidbody()->position().y, -1000, 0.5f);
  eng::GameObject* dummy = net->vehicleTransform()->gameObject();
  ASSERT_NE(dummy, nullptr);
  // Disabling the component gives up the dummy object, and the extra frame lets the destruction be
  // carried out before the transform is read.
  net->SetEnabled(false);
  Step(1);
  EXPECT_EQ(net->vehicleTransform(), nullptr);
}

}  // namespace
}  // namespace game
