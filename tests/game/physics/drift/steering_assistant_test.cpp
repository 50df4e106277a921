// The steering assistant on a settled test car: the forced angle, the rate limit (across zero and on
// one side), the drift condition with its activation delay, the target drift angle of both control
// types, the equilibrium yaw-rate search, the steer search, and the status texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"
#include "game/physics/wheel_suspension_physics.h"
#include "tests/game/physics/drift/drift_rig.h"

namespace game {
namespace {

using drift_testing::HeldCar;
using drift_testing::HeldMotion;

constexpr float kDeg = 0.017453292f;

/// A second assistant on the rig's car, updated by the test right after the hook has set the
/// motion (the car's own assistant goes on as usual).
struct AssistantRig {
  HeldCar rig;
  std::unique_ptr<SteeringAssistantCar> assistant;
  float steerInput = 0;
  bool handbrake = false;
  bool update = false;

  AssistantRig() {
    testing::TestCar& car = *rig.car;
    assistant = std::make_unique<SteeringAssistantCar>(car.car->settings(), car.rigidbody, car.wheels[0], car.wheels[2],
                                                       car.wheels[1], car.wheels[3]);
    rig.beforeCar = [this] {
      if (update) assistant->UpdateState(steerInput, handbrake);
    };
  }
  BodySettings& body() { return *rig.car->settings->bodySettings; }
  /// One fixed step with one update.
  void Step() {
    update = true;
    rig.scene.Step();
    update = false;
  }
};

TEST(SteeringAssistant, AForcedAngleIsTheOutputWithoutRateLimit) {
  AssistantRig a;
  a.rig.motion = HeldMotion(60, 20);  // a drift, which would otherwise bring drift control in
  a.steerInput = 1;
  for (float forced : {17.0f, -30.0f, 0.0f, 44.0f}) {
    a.assistant->forcedSteerAngle = forced;
    a.Step();
    EXPECT_EQ(a.assistant->steerAngle(), forced);
    EXPECT_TRUE(a.assistant->statusText().empty());
  }
  EXPECT_FALSE(a.assistant->isDriftControlEnabled());
}

TEST(SteeringAssistant, RateLimitTowardTheCentreAndAcrossZero) {
  AssistantRig a;
  a.body().steeringAssistantWheelTurnRateManualToCenter = 100;  // 2 degrees a step
  a.body().steeringAssistantWheelTurnRateManualToSides = 50;    // 1 degree a step
  a.rig.motion = HeldMotion(5, 0);
  a.assistant->forcedSteerAngle = 6;
  a.Step();
  a.assistant->forcedSteerAngle.reset();
  struct Case {
    const char* what;
    float input;
    std::vector<float> angles;  // after each update
  } cases[] = {
      // Across zero the whole way to zero goes at the to-centre rate; zero counts as positive, so
      // from zero the step to the left is still toward the centre and the step to the right is not.
      {"full left from 6 degrees", -1, {4, 2, 0, -2, -3, -4}},
      {"back out to the right", 1, {-2, 0, 1, 2, 3}},
      {"toward a smaller angle on the same side", 0.05f, {2.25f, 2.25f}},
      {"to zero", 0, {0.25f, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    a.steerInput = k.input;
    for (float expected : k.angles) {
      a.Step();
      EXPECT_NEAR(a.assistant->steerAngle(), expected, 1e-4f);
    }
  }
}

TEST(SteeringAssistant, DriftControlStartsAfterTheActivationDelayAndStopsAtOnce) {
  struct Case {
    const char* what;
    HeldMotion motion;
    bool condition;
  } cases[] = {
      {"a drift angle above 10 degrees", HeldMotion(40, -12), true},
      {"a yaw rate above 0.5 rad/s", HeldMotion(40, 0, 0.6f), true},
      {"too slow", HeldMotion(14, 30), false},
      {"neither", HeldMotion(60, 8, 0.3f), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AssistantRig a;
    a.rig.motion = k.motion;
    float enabledAfter = -1;
    for (int step = 1; step <= 40 && enabledAfter < 0; ++step) {
      a.Step();
      if (a.assistant->isDriftControlEnabled()) enabledAfter = float(step) * a.rig.scene.dt();
    }
    if (!k.condition) {
      EXPECT_LT(enabledAfter, 0);
      continue;
    }
    // The timer starts in the first update and must have strictly passed 0.4 s of game time.
    EXPECT_NEAR(enabledAfter, 0.42f, 0.025f);
    a.rig.motion = HeldMotion(40, 0, 0.0f);
    a.Step();
    EXPECT_FALSE(a.assistant->isDriftControlEnabled());
  }
}

TEST(SteeringAssistant, DigitalTargetMovesWithTheInputAndSnapsToZeroWhenSmall) {
  AssistantRig a;
  ASSERT_EQ(GlobalOverallSettings()->controlType, OverallSettings::ControlType::Digital);
  a.rig.motion = HeldMotion(50, -20);
  for (int k = 0; k < 25; ++k) a.Step();
  ASSERT_TRUE(a.assistant->isDriftControlEnabled());
  const float dt = a.rig.scene.dt();

  // Full right moves the target toward negative angles at 40 degrees per second, up to 45.
  a.steerInput = 1;
  a.Step();
  const float first = a.assistant->desiredDriftAngle();
  a.Step();
  EXPECT_NEAR(a.assistant->desiredDriftAngle() - first, -40 * kDeg * dt, 1e-5f);
  for (int k = 0; k < 100; ++k) a.Step();
  EXPECT_NEAR(a.assistant->desiredDriftAngle(), -45 * kDeg, 1e-5f);
  EXPECT_NEAR(a.assistant->lastDesiredDriftAngle, -45, 1e-3f);
  // Without input the target grows toward the side of the current drift at 25 degrees per second.
  a.steerInput = 0.05f;
  a.rig.motion = HeldMotion(50, 20);
  a.Step();
  const float before = a.assistant->desiredDriftAngle();
  a.Step();
  EXPECT_NEAR(a.assistant->desiredDriftAngle() - before, 25 * kDeg * dt, 1e-5f);
  // Brought under 5 degrees by the input, a small input snaps it to zero.
  a.steerInput = -1;
  while (a.assistant->desiredDriftAngle() < 4 * kDeg) a.Step();
  a.steerInput = 0.05f;
  a.Step();
  EXPECT_EQ(a.assistant->desiredDriftAngle(), 0.0f);
}

TEST(SteeringAssistant, AnalogTargetFollowsTheInputWithTenMoreDegreesOnTheHandbrake) {
  AssistantRig a;
  GlobalOverallSettings()->controlType = OverallSettings::ControlType::Analog;
  a.rig.motion = HeldMotion(50, -20);
  for (int k = 0; k < 25; ++k) a.Step();
  ASSERT_TRUE(a.assistant->isDriftControlEnabled());
  struct Case {
    float input;
    bool handbrake;
    float target;
  } cases[] = {{0.5f, false, -22.5f}, {0.5f, true, -27.5f}, {-1, true, 55}, {-1, false, 45}, {0, true, 0}};
  for (const Case& k : cases) {
    a.steerInput = k.input;
    a.handbrake = k.handbrake;
    a.Step();
    EXPECT_NEAR(a.assistant->lastDesiredDriftAngle, k.target, 1e-3f);
  }
  GlobalOverallSettings()->controlType = OverallSettings::ControlType::Digital;
}

TEST(SteeringAssistant, EquilibriumYawRateBalancesTheRearTyresAgainstTheTurn) {
  AssistantRig a;
  a.rig.motion = HeldMotion(60, 0, 0.0f);
  a.Step();
  const testing::TestCar& car = *a.rig.car;
  const eng::Vector3 local = car.body->transform()->InverseTransformDirection(car.rigidbody->velocity());
  std::vector<float> rates;
  for (float beta : {-10.0f, -4.0f, 4.0f, 10.0f}) {
    SCOPED_TRACE(beta);
    const std::optional<float> w = a.assistant->CalculateEquilibriumYawRate(beta * kDeg, local, 1.3f, 1.3f);
    ASSERT_TRUE(w);
    rates.push_back(*w);
    EXPECT_NE(a.assistant->statusText().find("eqYawRate "), std::string::npos);
  }
  // Sliding to the right (positive angle) the tyres pull left: the balancing turn is to the left,
  // larger for the larger angle, and the same both ways.
  EXPECT_GT(rates[0], rates[1]);
  EXPECT_GT(rates[1], 0);
  EXPECT_LT(rates[2], 0);
  EXPECT_GT(rates[2], rates[3]);
  EXPECT_NEAR(rates[0], -rates[3], 0.02f);
  // At most what the four tyres can hold at this speed: 4 × 3000 N / (1000 kg × 16.7 m/s).
  EXPECT_LT(std::fabs(rates[0]), 0.8f);

  // Too slow, or the rear wheels off the ground: none.
  EXPECT_FALSE(a.assistant->CalculateEquilibriumYawRate(0.1f, eng::Vector3(0, 0, 0.5f), 1.3f, 1.3f));
  EXPECT_NE(a.assistant->statusText().find("SA: moving too slow"), std::string::npos);
}

TEST(SteeringAssistant, SteerSearchFindsTheAngleForAFrontForce) {
  AssistantRig a;
  a.rig.motion = HeldMotion(50, 0, 0.0f);
  a.Step();
  for (float force : {-2500.0f, -800.0f, 0.0f, 800.0f, 2500.0f}) {
    SCOPED_TRACE(force);
    const float angle = a.assistant->SteerForFriction(force);
    EXPECT_LE(std::fabs(angle), 45);
    EXPECT_NEAR(std::cos(angle * kDeg) * a.assistant->GetFrontLatFrictionForRelSteering(angle - a.assistant->steerAngle()),
                force, 150);
  }
  // A force no angle can give: the angle of the largest force the tyres have.
  auto weighted = [&](float angle) {
    return std::cos(angle * kDeg) * a.assistant->GetFrontLatFrictionForRelSteering(angle - a.assistant->steerAngle());
  };
  const float best = a.assistant->SteerForFriction(1e9f);
  EXPECT_GT(best, 0);
  EXPECT_LE(best, 45);
  for (float other = -45; other <= 45; other += 2.5f) EXPECT_GE(weighted(best) + 1, weighted(other)) << other;
}

/// Bits of a float, so that equal means the same number to the last bit (and NaN equals NaN).
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(SteeringAssistant, SearchesGiveBitForBitWhatOneCallPerCandidateGives) {
  AssistantRig a;
  a.rig.motion = HeldMotion(55, -18, 0.4f);
  for (int k = 0; k < 5; ++k) a.Step();
  const testing::TestCar& car = *a.rig.car;

  // The steer search against the same search over the per-call form, from the same frames.
  for (float force : {-2600.0f, -300.0f, 0.0f, 1200.0f, 1e9f}) {
    SCOPED_TRACE(force);
    std::vector<eng::Quaternion> frames;
    for (Wheel* w : car.wheels) frames.push_back(w->physics()->contactPoint()->localRotation());
    const float current = a.assistant->steerAngle();
    const float reference = Utils::MultipointGradientSearchNearest(
        force, -a.body().steeringAssistantSteerAngleLimit, a.body().steeringAssistantSteerAngleLimit, 100,
        [&](float angle) {
          return std::cos(angle * kDeg) * a.assistant->GetFrontLatFrictionForRelSteering(angle - current);
        },
        0.8f);
    std::vector<eng::Quaternion> after;
    for (Wheel* w : car.wheels) after.push_back(w->physics()->contactPoint()->localRotation());
    for (std::size_t k = 0; k < 4; ++k) car.wheels[k]->physics()->contactPoint()->SetLocalRotation(frames[k]);
    EXPECT_EQ(Bits(a.assistant->SteerForFriction(force)), Bits(reference));
    for (std::size_t k = 0; k < 4; ++k) {
      const eng::Quaternion q = car.wheels[k]->physics()->contactPoint()->localRotation();
      EXPECT_TRUE(Bits(q.x) == Bits(after[k].x) && Bits(q.y) == Bits(after[k].y) && Bits(q.z) == Bits(after[k].z) &&
                  Bits(q.w) == Bits(after[k].w))
          << "wheel " << k << " frame";
    }
  }

  // Probes of one wheel at varying motion and steer: the same forces, inputs and frame as the calls.
  WheelSuspensionPhysics& rear = *car.wheels[2]->physics();
  const eng::Quaternion start = rear.contactPoint()->localRotation();
  const eng::Vector3 v = car.rigidbody->velocity();
  const eng::Vector3 up = car.body->transform()->up();
  struct Probe {
    float yawRate, steer;
    bool zeroLongSlip;
  };
  const std::vector<Probe> probes = {{-5, 0, false}, {0.7f, 3, true}, {2.5f, -12, false}, {0, 0, true}};
  std::vector<float> calls;
  for (const Probe& p : probes) calls.push_back(rear.GetLatFrictionForConditions(v, up * p.yawRate, p.steer, p.zeroLongSlip));
  const eng::Quaternion callsFrame = rear.contactPoint()->localRotation();
  const BaseFrictionModel::Inputs callsInputs = rear.lastPacejkaInputs();
  rear.contactPoint()->SetLocalRotation(start);
  WheelSuspensionPhysics::LatFrictionProbes run = rear.BeginLatFrictionProbes();
  for (std::size_t k = 0; k < probes.size(); ++k)
    EXPECT_EQ(Bits(rear.ProbeLatFriction(run, v, up * probes[k].yawRate, probes[k].steer, probes[k].zeroLongSlip)),
              Bits(calls[k]))
        << k;
  rear.EndLatFrictionProbes(run);
  // The run leaves the wheel's tyre inputs as the last call left them, every field.
  const BaseFrictionModel::Inputs& in = rear.lastPacejkaInputs();
  const std::vector<std::pair<float, float>> fields = {
      {in.F_z, callsInputs.F_z},
      {in.V_c.x, callsInputs.V_c.x},
      {in.V_c.y, callsInputs.V_c.y},
      {in.V_s.x, callsInputs.V_s.x},
      {in.V_s.y, callsInputs.V_s.y},
      {in.gamma, callsInputs.gamma},
      {in.baseTemperature, callsInputs.baseTemperature},
      {in.wheelAngVel, callsInputs.wheelAngVel},
      {in.wheelTemperature, callsInputs.wheelTemperature},
      {in.Lambda_muV, callsInputs.Lambda_muV},
      {in.Lambda_mu.x, callsInputs.Lambda_mu.x},
      {in.Lambda_mu.y, callsInputs.Lambda_mu.y},
      {in.Lambda_My, callsInputs.Lambda_My}};
  for (std::size_t k = 0; k < fields.size(); ++k) EXPECT_EQ(Bits(fields[k].first), Bits(fields[k].second)) << "field " << k;
  const eng::Quaternion q = rear.contactPoint()->localRotation();
  EXPECT_TRUE(Bits(q.x) == Bits(callsFrame.x) && Bits(q.y) == Bits(callsFrame.y) && Bits(q.z) == Bits(callsFrame.z) &&
              Bits(q.w) == Bits(callsFrame.w));

  // Probes side by side against the same probes one call at a time, on a front and a rear wheel:
  // runs that end inside a pass, fill one, and spread over several, with one motion or steer for
  // all or one per probe; the forces, the tyre inputs and the frame each run leaves.
  struct Batch {
    const char* what;
    std::size_t wheel, count;
    bool perProbeMotion, perProbeSteer, zeroLongSlip;
  };
  const Batch batches[] = {
      {"front, steer search", 0, 103, false, true, true},   {"front right, one probe", 1, 1, false, true, true},
      {"rear, yaw-rate search", 2, 33, true, false, false}, {"rear, both varying", 3, 32, true, true, false},
      {"rear, three probes", 2, 3, true, true, true},
  };
  for (const Batch& b : batches) {
    SCOPED_TRACE(b.what);
    WheelSuspensionPhysics& wheel = *car.wheels[b.wheel]->physics();
    const eng::Quaternion before = wheel.contactPoint()->localRotation();
    std::vector<eng::Vector3> turns;
    std::vector<WheelSuspensionPhysics::SteerChange> steers;
    for (std::size_t k = 0; k < b.count; ++k) {
      turns.push_back(up * (-5 + 10 * float(k) / float(b.count)));
      steers.emplace_back(-45 + 90 * float(k) / float(b.count) - 0.3f);
    }
    if (!b.perProbeMotion) turns.resize(1);
    if (!b.perProbeSteer) steers.resize(1);
    std::vector<float> one;
    WheelSuspensionPhysics::LatFrictionProbes singles = wheel.BeginLatFrictionProbes();
    for (std::size_t k = 0; k < b.count; ++k)
      one.push_back(wheel.ProbeLatFriction(singles, v, turns[b.perProbeMotion ? k : 0], steers[b.perProbeSteer ? k : 0],
                                           b.zeroLongSlip));
    wheel.EndLatFrictionProbes(singles);
    const eng::Quaternion singlesFrame = wheel.contactPoint()->localRotation();
    const BaseFrictionModel::Inputs singlesInputs = wheel.lastPacejkaInputs();

    wheel.contactPoint()->SetLocalRotation(before);
    std::vector<float> side(b.count);
    WheelSuspensionPhysics::LatFrictionProbes batch = wheel.BeginLatFrictionProbes();
    wheel.ProbeLatFrictionBatch(batch, v, turns, steers, b.zeroLongSlip, side);
    wheel.EndLatFrictionProbes(batch);
    for (std::size_t k = 0; k < b.count; ++k) EXPECT_EQ(Bits(side[k]), Bits(one[k])) << k;
    const BaseFrictionModel::Inputs& got = wheel.lastPacejkaInputs();
    for (const auto& [x, y] : {std::pair{got.V_c.x, singlesInputs.V_c.x}, std::pair{got.V_c.y, singlesInputs.V_c.y},
                               std::pair{got.V_s.x, singlesInputs.V_s.x}, std::pair{got.V_s.y, singlesInputs.V_s.y},
                               std::pair{got.F_z, singlesInputs.F_z}, std::pair{got.gamma, singlesInputs.gamma}})
      EXPECT_EQ(Bits(x), Bits(y));
    const eng::Quaternion f = wheel.contactPoint()->localRotation();
    EXPECT_TRUE(Bits(f.x) == Bits(singlesFrame.x) && Bits(f.y) == Bits(singlesFrame.y) &&
                Bits(f.z) == Bits(singlesFrame.z) && Bits(f.w) == Bits(singlesFrame.w));
  }

  // Two wheels' runs side by side against each wheel's probes one call at a time: the forces, the
  // tyre inputs and the frame each run leaves, for the front pair, a front and a rear wheel, and
  // runs of one pass, several and a part pass.
  struct Pair {
    const char* what;
    std::size_t first, second, count;
    bool perProbeMotion, zeroLongSlip;
  };
  const Pair pairs[] = {{"front pair, steer search", 0, 1, 103, false, true},
                        {"front pair, one pass", 0, 1, 32, false, true},
                        {"front and rear, varying motion", 1, 3, 37, true, false},
                        {"front pair, one probe", 1, 0, 1, true, true}};
  for (const Pair& b : pairs) {
    SCOPED_TRACE(b.what);
    WheelSuspensionPhysics* wheels[] = {car.wheels[b.first]->physics(), car.wheels[b.second]->physics()};
    // Frames of their own, so that a run walked from the other's frame shows.
    for (int w = 0; w < 2; ++w)
      wheels[w]->contactPoint()->SetLocalRotation(eng::Quaternion::Euler(1.5f + float(w), 7.0f * float(w) - 4, 0.5f));
    const eng::Quaternion before[] = {wheels[0]->contactPoint()->localRotation(),
                                      wheels[1]->contactPoint()->localRotation()};
    std::vector<eng::Vector3> turns;
    std::vector<float> steers;
    for (std::size_t k = 0; k < b.count; ++k) {
      turns.push_back(up * (4 - 9 * float(k) / float(b.count)));
      steers.push_back(-44 + 89 * float(k) / float(b.count) + 0.2f);
    }
    if (!b.perProbeMotion) turns.resize(1);
    std::vector<float> one[2];
    eng::Quaternion singlesFrame[2];
    BaseFrictionModel::Inputs singlesInputs[2];
    for (int w = 0; w < 2; ++w) {
      WheelSuspensionPhysics::LatFrictionProbes singles = wheels[w]->BeginLatFrictionProbes();
      for (std::size_t k = 0; k < b.count; ++k)
        one[w].push_back(
            wheels[w]->ProbeLatFriction(singles, v, turns[b.perProbeMotion ? k : 0], steers[k], b.zeroLongSlip));
      wheels[w]->EndLatFrictionProbes(singles);
      singlesFrame[w] = wheels[w]->contactPoint()->localRotation();
      singlesInputs[w] = wheels[w]->lastPacejkaInputs();
      wheels[w]->contactPoint()->SetLocalRotation(before[w]);
    }
    std::vector<float> side[2] = {std::vector<float>(b.count), std::vector<float>(b.count)};
    WheelSuspensionPhysics::LatFrictionProbes runs[] = {wheels[0]->BeginLatFrictionProbes(),
                                                        wheels[1]->BeginLatFrictionProbes()};
    WheelSuspensionPhysics::ProbeLatFrictionBatchPair(*wheels[0], runs[0], side[0], *wheels[1], runs[1], side[1], v,
                                                      turns, steers, b.zeroLongSlip);
    for (int w = 0; w < 2; ++w) {
      SCOPED_TRACE(w);
      wheels[w]->EndLatFrictionProbes(runs[w]);
      for (std::size_t k = 0; k < b.count; ++k) EXPECT_EQ(Bits(side[w][k]), Bits(one[w][k])) << k;
      const BaseFrictionModel::Inputs& got = wheels[w]->lastPacejkaInputs();
      const BaseFrictionModel::Inputs& want = singlesInputs[w];
      for (const auto& [x, y] : {std::pair{got.V_c.x, want.V_c.x}, std::pair{got.V_c.y, want.V_c.y},
                                 std::pair{got.V_s.x, want.V_s.x}, std::pair{got.V_s.y, want.V_s.y},
                                 std::pair{got.F_z, want.F_z}, std::pair{got.gamma, want.gamma}})
        EXPECT_EQ(Bits(x), Bits(y));
      const eng::Quaternion f = wheels[w]->contactPoint()->localRotation();
      EXPECT_TRUE(Bits(f.x) == Bits(singlesFrame[w].x) && Bits(f.y) == Bits(singlesFrame[w].y) &&
                  Bits(f.z) == Bits(singlesFrame[w].z) && Bits(f.w) == Bits(singlesFrame[w].w));
    }
  }
}

TEST(SteeringAssistant, ALongDriftEndsWhereOneProbeCallPerCandidateTakesIt) {
  // The same drive twice: once as the searches run, once with the contact-frame dump on, which
  // makes every probe the per-call form through the transforms, interleaved as the search calls
  // them. Thrown into a drift, then driven freely with steer and throttle; the body's final state
  // to the bit. The grid's values only pick the bracket, so a last-bit slip in one of them seldom
  // shows here (the probe checks above take them to the bit); what a run leaves in the wheels'
  // frames and tyre inputs carries into every later step.
  struct Final {
    eng::Vector3 position, velocity, angularVelocity;
    eng::Quaternion rotation;
    float steerAngle;
    int driftControlSteps;
  };
  const auto drive = [](bool perCall) {
    HeldCar rig;
    if (perCall) rig.beforeCar = [] { WheelSuspensionPhysics::SetDEBUGneedToDump(true); };  // markers reused
    SteeringAssistant& assistant = *rig.c().steeringAssistant();
    rig.car->input.SetThrottle(0.6f);
    rig.car->input.SetSteer(0.4f);
    rig.motion = HeldMotion(60, 22);
    int driftControlSteps = 0;
    for (int k = 0; k < 250; ++k) {
      if (k == 40) rig.motion.reset();
      if (k == 150) rig.car->input.SetSteer(-0.3f);
      rig.scene.Step();
      driftControlSteps += assistant.isDriftControlEnabled() ? 1 : 0;
    }
    WheelSuspensionPhysics::SetDEBUGneedToDump(false);
    const eng::Rigidbody& body = *rig.car->rigidbody;
    return Final{body.position(), body.velocity(), body.angularVelocity(), body.rotation(), assistant.steerAngle(),
                 driftControlSteps};
  };
  const Final searched = drive(false);
  const Final perCall = drive(true);
  EXPECT_GT(searched.driftControlSteps, 100);
  EXPECT_EQ(searched.driftControlSteps, perCall.driftControlSteps);
  const std::pair<float, float> values[] = {
      {searched.position.x, perCall.position.x},
      {searched.position.y, perCall.position.y},
      {searched.position.z, perCall.position.z},
      {searched.velocity.x, perCall.velocity.x},
      {searched.velocity.y, perCall.velocity.y},
      {searched.velocity.z, perCall.velocity.z},
      {searched.angularVelocity.x, perCall.angularVelocity.x},
      {searched.angularVelocity.y, perCall.angularVelocity.y},
      {searched.angularVelocity.z, perCall.angularVelocity.z},
      {searched.rotation.x, perCall.rotation.x},
      {searched.rotation.y, perCall.rotation.y},
      {searched.rotation.z, perCall.rotation.z},
      {searched.rotation.w, perCall.rotation.w},
      {searched.steerAngle, perCall.steerAngle}};
  for (std::size_t k = 0; k < std::size(values); ++k) EXPECT_EQ(Bits(values[k].first), Bits(values[k].second)) << k;
}

TEST(SteeringAssistant, TheCarUpdatesItOnEveryStepThatReachesTheDelay) {
  // The plain angle moves one degree per update, so the angle counts the updates.
  struct Case {
    float delay;  // s
    int steps, updates;
  } cases[] = {{0.02f, 25, 25}, {0.04f, 24, 12}, {0.0f, 10, 10}, {0.1f, 20, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.delay);
    HeldCar rig;
    BodySettings& body = *rig.car->settings->bodySettings;
    body.steeringAssistantUpdateStateDelay = k.delay;
    body.steeringAssistantUseOptimalSteerAngle = false;
    body.manualSteerAngleLimit = 45;
    body.steeringAssistantWheelTurnRateManualToSides = 50;  // 1 degree per 0.02 s step
    body.steeringAssistantWheelTurnRateManualToCenter = 50;
    rig.motion = HeldMotion(5, 0);
    SteeringAssistant& assistant = *rig.c().steeringAssistant();
    const float start = assistant.steerAngle();
    rig.car->input.SetSteer(1);
    rig.scene.Step(k.steps);
    EXPECT_NEAR(assistant.steerAngle() - start, float(k.updates), 1e-3f);
  }
}

TEST(SteeringAssistant, DriftControlReportsItsWorkAndFallsBackWhenTooSlow) {
  AssistantRig a;
  a.rig.motion = HeldMotion(50, -20);
  a.steerInput = 0.5f;
  for (int k = 0; k < 25; ++k) a.Step();
  ASSERT_TRUE(a.assistant->isDriftControlEnabled());
  const std::string& text = a.assistant->statusText();
  EXPECT_EQ(text.rfind("Requested drift angle: ", 0), 0u) << text;
  EXPECT_NE(text.find("\nTarget DA: "), std::string::npos);
  EXPECT_NE(text.find(", currentDA: -20.00, errorDA: "), std::string::npos) << text;
  EXPECT_NE(text.find("Steer angle (DC): "), std::string::npos);
  EXPECT_NE(text.find("\nrequiredFF: "), std::string::npos);
  ASSERT_TRUE(a.assistant->lastDesYawRate);

  // Nearly sideways the forward speed falls under 0.5 m/s: no equilibrium, the plain angle.
  a.rig.motion = HeldMotion(20, -89);
  a.Step();
  EXPECT_TRUE(a.assistant->isDriftControlEnabled());
  EXPECT_EQ(a.assistant->statusText(), "SA: moving too slow");
  EXPECT_FALSE(a.assistant->lastDesYawRate);
}

}  // namespace
}  // namespace game
