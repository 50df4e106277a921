// Tyre smoke, skidmarks and exhaust flames of a car: the set-up per body type, the emission rate
// limit and the smoke setting, trail spacing with lifetimes and counts by surface, the trail
// restart, grass and mud dust by speed, the player's car in race mode, the shared size table,
// the smoke colour, and the flames on a real car's backfire.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/render/particle_system.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/physics/car.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/vehicle_random.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/exhaust_flame.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_manager.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/ride/skidmarks.h"
#include "tests/game/core/core_test_support.h"
#include "tests/game/physics/vehicle/test_scene.h"

namespace game {
namespace {

using eng::Vector3;

// Collects the log entries written while it lives, so a test must build it before the call whose
// messages it wants to see.
struct LogCapture {
  LogCapture() {
    // The callback holds this object's address, so the instance has to stay where it was built
    // until the destructor unsubscribes it.
    id = eng::Log::Subscribe([this](const eng::LogEntry& e) { entries.push_back(e); });
  }
  ~LogCapture() { eng::Log::Unsubscribe(id); }
  // Both the type and the whole text must be equal; a message that only contains the text does not
  // count.
  bool Has(eng::LogType type, const std::string& text) const {
    for (const auto& e : entries)
      if (e.type == type && e.message == text) return true;
    return false;
  }
  std::vector<eng::LogEntry> entries;
  int id = 0;
};

// Holds one car at a time in a scene with ground. The tests drive the controller and its wheel
// processors directly, with hand-made frames and explicit times, so the expected trails, sizes and
// pass counts follow from the arguments and not from how the car moves.
class SkidSmokeTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // A fixed seed makes the draws from VehicleRandom the same on each run.
    VehicleRandom::SetSeed(35);
    scene = std::make_unique<testing::Scene>();
    scene->AddGround();
    settings = DI::DependencyInjector::Resolve<SettingsManager>();
    // The ride manager only lends its smoke templates here: an inactive object never starts a ride.
    eng::GameObject* rideGo = eng::GameObject::Create("RideManager");
    // Deactivated before the component is added, so RideManager is at no time on an active object.
    rideGo->SetActive(false);
    ride = rideGo->AddComponent<RideManager>();
    RideEffectsTemplates::FillRideManager(*ride);
  }
  void TearDown() override {
    // The car's objects live in the scene's world, so the car is released first, in the reverse
    // order of the set-up.
    car.reset();
    scene.reset();
    CoreTest::TearDown();
  }

  /// The test car with a controller bound; `motorcycle` relabels the body type first; `markers`
  /// exhaust markers are added under the body.
  SkidSmokeController* AddCar(bool motorcycle = false, int markers = 2) {
    car = std::make_unique<testing::TestCar>(testing::SimpleCarSettings(), Vector3{0, 0.6f, 0});
    EXPECT_TRUE(car->initialized);
    // Only the label changes, on the same test car, and it must change before Bind: SetupScript
    // goes by it and binds two wheels in place of four.
    if (motorcycle) car->settings->bodySettings->type = BodySettings::BodyType::Motorcycle;
    for (int i = 0; i < markers; ++i)
      eng::GameObject::Create("Exhaust" + std::to_string(i), car->body->transform())->SetTag("exhaust_marker");
    return Bind(car->car);
  }

  // Puts an effects object under the vehicle and binds it. The defaults and the managers go in
  // before SetupScript; the tests that bind a controller by hand keep the same order.
  SkidSmokeController* Bind(BaseVehicle* vehicle) {
    eng::GameObject* go = eng::GameObject::Create("Effects", vehicle->transform());
    auto* c = go->AddComponent<SkidSmokeController>();
    RideEffectsTemplates::ApplyDefaults(*c);
    c->SetManagers(ride, settings);
    c->SetupScript(vehicle);
    return c;
  }

  // Removes the car between the cases of a loop. Destroy leaves the removal to the world's next
  // step, hence the Step before the wrapper is released; without this the next AddCar would build
  // its car while the old one still stood there.
  void DropCar() {
    eng::World::current().Destroy(car->body);
    scene->Step();
    car.reset();
  }

  // A frame of a wheel standing on `surface`, with full smoke and skid amounts unless told
  // otherwise. The hit point and the contact position are the same point, so one argument moves
  // both.
  static WheelSmokeFrame Frame(SkidSmokeType surface, Vector3 at, float smoke = 1, float skid = 1) {
    WheelSmokeFrame f;
    f.grounded = f.hasSurface = true;
    f.surface = surface;
    f.hitPoint = f.contactPosition = at;
    f.smokeAmount = smoke;
    f.skidmarksAmount = skid;
    return f;
  }

  // Counts the live particles over all the emitters of the type, so those of earlier calls are
  // included, unlike `lastEmission`.
  static int Particles(WheelSmokeProcessor& p, SkidSmokeType type) {
    int n = 0;
    for (eng::ParticleSystem* e : p.GetSkidSmokeByType(type)) n += e->particleCount();
    return n;
  }

  std::unique_ptr<testing::Scene> scene;
  std::unique_ptr<testing::TestCar> car;
  SettingsManager* settings = nullptr;
  RideManager* ride = nullptr;
};

TEST_F(SkidSmokeTest, SetupGivesEveryWheelAStripAndSmokeAndEveryMarkerAFlame) {
  struct Case {
    bool motorcycle;
    int markers;
    std::size_t wheels, front, rear, flames;
    bool markersLogged;
  };
  // Four wheels split 2 + 2 and a motorcycle's two split 1 + 1, with one flame per marker. The
  // last case has no markers: the set-up still binds the wheels, gives no flames and logs the
  // error.
  for (const Case& c : {Case{false, 2, 4, 2, 2, 2, false}, Case{true, 1, 2, 1, 1, 1, false},
                        Case{false, 0, 4, 2, 2, 0, true}}) {
    // A new capture for each case, made before AddCar, so it hears the set-up's messages and none
    // of the previous case's.
    LogCapture log;
    SkidSmokeController* s = AddCar(c.motorcycle, c.markers);
    EXPECT_EQ(s->allWheels().size(), c.wheels);
    EXPECT_EQ(s->frontWheels().size(), c.front);
    EXPECT_EQ(s->rearWheels().size(), c.rear);
    for (Wheel* w : s->allWheels()) {
      ASSERT_NE(s->skidmarksOf(w), nullptr);
      EXPECT_EQ(s->skidmarksOf(w)->transform()->parent(), nullptr) << "strips are objects of their own";
      EXPECT_NE(s->smokeOf(w), nullptr);
    }
    EXPECT_EQ(s->exhaustInstances().size(), c.flames);
    for (eng::GameObject* f : s->exhaustInstances()) EXPECT_EQ(f->transform()->localPosition(), Vector3::zero);
    EXPECT_EQ(log.Has(eng::LogType::Error, "Cant find exhaust markers!"), c.markersLogged);
    DropCar();
  }
}

TEST_F(SkidSmokeTest, TrailPointsLifetimesAndCountsBySurface) {
  // Two emissions 0.1 s apart with hit points 0.5 m apart: points at 0, 0.2 and 0.4 m from the
  // older one, the last with the 2 s lifetime; 1 particle per point on asphalt, 2 elsewhere.
  struct Case {
    SkidSmokeType surface;
    int particles;
  };
  // `particles` is the total for the three points of the second call, so a third of it is the
  // count per point: 3 / 3 = 1 on asphalt, 6 / 3 = 2 on the others.
  for (const Case& c : {Case{SkidSmokeType::ASPHALT, 3}, Case{SkidSmokeType::GRASS, 6}, Case{SkidSmokeType::MUD, 6},
                        Case{SkidSmokeType::SNOW, 3 * 2}}) {
    SkidSmokeController* s = AddCar();
    // With no random offset the particles sit exactly on the trail points, which the position
    // checks below need.
    s->smokeParameters.randomSmokePointsRange = 0;
    WheelSmokeProcessor& p = *s->smokeOf(s->rearWheels()[0]);
    // There is no earlier trail to join to, so the first call emits at a single point.
    p.CalcSkidSmoke(Frame(c.surface, {0, 0, 0}), 60, 1.0f);
    ASSERT_EQ(Particles(p, c.surface), c.particles / 3) << int(c.surface);
    p.CalcSkidSmoke(Frame(c.surface, {0, 0, 0.5f}), 60, 1.1f);
    // `lastEmission` holds the latest call alone: on asphalt 3 particles, not 4 with the first
    // call's one.
    EXPECT_EQ(int(p.lastEmission.size()), c.particles) << int(c.surface);
    ASSERT_FALSE(p.lastEmission.empty());
    EXPECT_NEAR(p.lastEmission.front().position.z, 0, 1e-5f);
    EXPECT_NEAR(p.lastEmission.back().position.z, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(p.lastEmission.front().lifetime, 1);
    EXPECT_FLOAT_EQ(p.lastEmission.back().lifetime, 2);
    // The trail remembers the new hit point at 0.5 m, not the last particle's place at 0.4 m, so
    // the next stretch is measured from 0.5 m.
    EXPECT_EQ(p.lastSmokePoint, Vector3(0, 0, 0.5f));

    // The previous call was at 1.1 s. A gap of 0.1 s was joined up above; this one of 0.4 s is too
    // long, so the 0.5 m between the hit points is not filled.
    p.CalcSkidSmoke(Frame(c.surface, {0, 0, 1.0f}), 60, 1.5f);
    EXPECT_EQ(int(p.lastEmission.size()), c.particles / 3) << "0.4 s later the trail restarts at one point";
    DropCar();
  }
}

TEST_F(SkidSmokeTest, GrassAndMudGiveDustOnlyAboveTheLeastSpeed) {
  SkidSmokeController* s = AddCar();
  WheelSmokeProcessor& p = *s->smokeOf(s->rearWheels()[0]);
  const float least = s->smokeParameters.minVelocityToSmokeOnGrassKmH;
  for (SkidSmokeType type : {SkidSmokeType::MUD, SkidSmokeType::GRASS}) {
    // The first surface's pass leaves 2 here; back at 0, the check that a refused call keeps the
    // time means the same for the second surface.
    p.lastSmokeTime = 0;
    // The limit is strict: exactly at the least speed nothing comes, even with a smoke amount of
    // 5.
    p.CalcSkidSmoke(Frame(type, {1, 0, 1}, 5), least, 2);
    EXPECT_TRUE(p.lastEmission.empty()) << "no dust at the least speed, whatever the tyre";
    EXPECT_EQ(p.lastSmokeTime, 0) << "and the trail memory is kept";
    p.CalcSkidSmoke(Frame(type, {1, 0, 1}, 0), least + 0.5f, 2);
    ASSERT_FALSE(p.lastEmission.empty()) << "just above it there is dust even with a cold tyre";
    // amount = 0.4 (the floor): size within 0.4 x the speed-scaled range x the overall factor.
    const float k = (least + 0.5f) / s->smokeParameters.smokeSizeBySpeedDivider + 1;
    const float coef = s->smokeParameters.smokeCoef * 0.4f;
    // The runtime range carries the speed factor only; the smoke amount and the overall factor are
    // applied to each particle's size, which is why `coef` appears just in the two bounds below.
    EXPECT_NEAR(p.runtimeParticleMinMaxSize.x, 1 * k, 1e-5f);
    EXPECT_GE(p.lastEmission[0].size, 1 * k * coef - 1e-5f);
    EXPECT_LE(p.lastEmission[0].size, 2 * k * coef + 1e-5f);
    EXPECT_EQ(p.lastSmokeTime, 2);
  }
  // Asphalt smokes only while the wheel skids, and never without a smoke amount.
  p.CalcSkidSmoke(Frame(SkidSmokeType::ASPHALT, {0, 0, 0}, 1, 0.05f), 50, 3);
  // The grass call before left particles in `lastEmission`, so finding it empty also shows that a
  // call which emits nothing clears it.
  EXPECT_TRUE(p.lastEmission.empty());
  p.CalcSkidSmoke(Frame(SkidSmokeType::ASPHALT, {0, 0, 0}, 0, 1), 50, 3);
  EXPECT_TRUE(p.lastEmission.empty());
}

TEST_F(SkidSmokeTest, EmissionPassesAreRateLimitedAndFollowTheSmokeSetting) {
  SkidSmokeController* s = AddCar();
  // Without user input this is not the player's car, so the race mode rule cannot hold the smoke
  // back.
  car->car->SetIsUserInputEnabled(false);
  // The times run from 1.00 to 1.99 s in steps of 0.01 s. One pass per 0.05 s makes about 20 of
  // the 100 calls count; the bounds of 19 and 21 leave room for rounding of the float times.
  for (int i = 0; i < 100; ++i) s->UpdateSmoke(1.0f + float(i) * 0.01f);
  EXPECT_GE(s->smokePasses(), 19);
  EXPECT_LE(s->smokePasses(), 21) << "at most 20 passes a second";
  settings->isSmokeEnabled().SetValue(false);
  const int before = s->smokePasses();
  // Long after the last pass, so the rate limit cannot be what stops this one.
  s->UpdateSmoke(10);
  EXPECT_EQ(s->smokePasses(), before) << "the player's smoke setting off";
  // Switched on again so that the next refusal can come only from the missing ride manager.
  settings->isSmokeEnabled().SetValue(true);

  s->SetManagers(nullptr, settings);
  s->UpdateSmoke(20);
  EXPECT_EQ(s->smokePasses(), before) << "nothing outside a ride";
}

TEST_F(SkidSmokeTest, ThePlayersCarInRaceModeNeitherSmokesNorMarksAndKeepsItsStrip) {
  SkidSmokeController* s = AddCar();
  Wheel* w = s->rearWheels()[0];
  Skidmarks* strip = s->skidmarksOf(w);
  // At 1 the car is in drift mode and lays marks: the two calls give marks 0 and 1, and the
  // strip's running index is 1.
  car->car->SetRaceOrDriftParam(1);
  s->CalcSkidmarks(Frame(SkidSmokeType::ASPHALT, {0, 0, 0}), strip);
  s->CalcSkidmarks(Frame(SkidSmokeType::ASPHALT, {0, 0, 1}), strip);
  ASSERT_EQ(strip->lastIndexForWheel, 1);

  car->car->SetIsUserInputEnabled(true);
  // The rule needs both parts: user input on, and a parameter below the drift value, here 0.5.
  car->car->SetRaceOrDriftParam(0.5f);
  s->CalcSkidmarks(Frame(SkidSmokeType::ASPHALT, {0, 0, 2}), strip);
  EXPECT_EQ(strip->numMarks, 2) << "no new marks";
  EXPECT_EQ(strip->lastIndexForWheel, 1) << "the running strip is not ended";
  const int passes = s->smokePasses();
  s->UpdateSmoke(5);
  EXPECT_EQ(s->smokePasses(), passes) << "no smoke";

  car->car->SetRaceOrDriftParam(1);
  s->CalcSkidmarks(Frame(SkidSmokeType::ASPHALT, {0, 0, 2}), strip);
  // The third mark, index 2, links back to mark 1 across the refused call, so the strip has no
  // break.
  EXPECT_EQ(strip->skidmarks()[2].lastIndex, 1) << "the strip continues when drift mode returns";
  s->CalcSkidmarks(Frame(SkidSmokeType::ASPHALT, {0, 0, 3}, 1, 0.1f), strip);
  EXPECT_EQ(strip->lastIndexForWheel, -1) << "below the least intensity the strip ends";
  WheelSmokeFrame offTrack = Frame(SkidSmokeType::GRASS, {0, 0, 4});
  offTrack.skidmarksEnabled = false;
  s->CalcSkidmarks(offTrack, strip);
  // Still marks 0 to 2: neither the weak skid nor the frame with marks disabled added one.
  EXPECT_EQ(strip->numMarks, 3) << "a surface without marks lays none";
}

TEST_F(SkidSmokeTest, TheCarSetUpLastDecidesTheSizesOfAll) {
  SkidSmokeController* first = AddCar();
  WheelSmokeProcessor& p = *first->smokeOf(first->rearWheels()[0]);
  // Stands 10 m aside, clear of the first car. It is a local, so it is gone before TearDown
  // releases the scene.
  auto second = std::make_unique<testing::TestCar>(testing::SimpleCarSettings(), Vector3{10, 0.6f, 0});
  eng::GameObject* go = eng::GameObject::Create("Effects2", second->body->transform());
  auto* other = go->AddComponent<SkidSmokeController>();
  // Set before SetupScript, which must see it for the size to reach the first car's processor. The
  // snow size is left alone and stays at (1, 2).
  other->asphaltMinMaxSmokeSize = {3, 4};
  other->SetManagers(ride, settings);
  other->SetupScript(second->car);
  // At speed 0 the factor is 1 + 0 / 50 = 1, so the runtime range equals the size in the table.
  p.CalcSkidSmoke(Frame(SkidSmokeType::ASPHALT, {0, 0, 0}), 0, 1);
  EXPECT_EQ(p.runtimeParticleMinMaxSize, eng::Vector2(3, 4)) << "the first car smokes with the second's sizes";
  EXPECT_EQ(SkidSmokeController::sizeBySmokeType().at(SkidSmokeType::SNOW), eng::Vector2(1, 2));
  // The speed factor: 1 + v / 50, at most 2.
  p.CalcSkidSmoke(Frame(SkidSmokeType::ASPHALT, {0, 0, 0}), 500, 5);
  // 1 + 500 / 50 would be 11; held at 2 it turns (3, 4) into (6, 8).
  EXPECT_EQ(p.runtimeParticleMinMaxSize, eng::Vector2(6, 8));
}

TEST_F(SkidSmokeTest, TheSmokeColourReachesTheNextParticles) {
  SkidSmokeController* s = AddCar();
  WheelSmokeProcessor& p = *s->smokeOf(s->rearWheels()[0]);
  // The processor already exists at this point, so the colour has to reach it without another
  // set-up.
  s->SetSmokeColor(eng::Color(1, 0, 0, 1));
  p.CalcSkidSmoke(Frame(SkidSmokeType::ASPHALT, {0, 0, 0}), 0, 1);
  ASSERT_FALSE(p.lastEmission.empty());
  EXPECT_EQ(p.lastEmission[0].color, eng::Color32(255, 0, 0, 255));
  for (const auto& e : p.lastEmission) {
    const Vector3 v = e.velocity;
    EXPECT_LE(std::abs(v.x), s->smokeParameters.maxSmokeSideSpeed + 1e-6f);
    EXPECT_LE(v.z, 1e-6f) << "smoke drifts backwards, never forwards";
  }
}

TEST_F(SkidSmokeTest, ARealCarsBackfireLightsItsExhaustFlamesThroughTheFactoryHook) {
  // The car is built by name from the shipped assets, so the data path must be set before
  // CreateVehicle.
  eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
  BaseVehicle* vehicle = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "drift_coupe");
  ASSERT_NE(vehicle, nullptr);
  GDVehicleFactoryHooks hooks;
  InstallSkidSmokeHook(hooks);
  // Does by hand what surrounds the hook: copy the effects template under the vehicle, hand over
  // the managers, then let the hook bind the copy to the car.
  eng::GameObject* effects = eng::World::current().Instantiate(
      eng::World::current().GetTemplate(RideEffectsTemplates::kEffectsTemplate), vehicle->transform());
  auto* controller = effects->GetComponent<SkidSmokeController>();
  ASSERT_NE(controller, nullptr);
  controller->SetManagers(ride, settings);
  hooks.setupSkidmarks(*effects, *vehicle);
  ASSERT_EQ(controller->exhaustInstances().size(), 2u) << "one flame per outlet";
  EXPECT_EQ(controller->allWheels().size(), 4u);
  // The cast is unchecked and relies on "drift_coupe" being built as a Car. The flames must answer
  // within the call, as no step runs before the checks.
  static_cast<Car*>(vehicle)->onExhaustExplosion.Invoke();
  for (eng::GameObject* f : controller->exhaustInstances()) {
    EXPECT_EQ(f->GetComponent<ExhaustFlame>()->plays(), 1);
    EXPECT_GT(f->GetComponent<eng::ParticleSystem>()->particleCount(), 0);
  }
  // Only the effects go, the car stays. After the step has removed them, the second backfire must
  // not reach the destroyed controller.
  eng::World::current().Destroy(effects);
  scene->Step();
  static_cast<Car*>(vehicle)->onExhaustExplosion.Invoke();  // no longer heard
  eng::Files::SetDataPath("");
}

}  // namespace
}  // namespace game
