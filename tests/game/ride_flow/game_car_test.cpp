// The game car's assembly and its car component: flags and payloads of the player's and an
// opponent's car, the hook order, the template mends, freezing with the ride's state, the spline
// window choice, the respawn flag, body roll and the respawn poses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/car/hit_with_player_effects_spawner.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/stand_ins/ride_services_stand_in.h"
#include "engine/audio/audio_clip.h"
#include "engine/physics/collider.h"
#include <algorithm>
#include "game/ride/input_manager.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using Payloads = ProtocolPayloads;
using RideState = RideManager::RideState;

// Builds player and opponent cars through a GDVehicleFactory whose set-up hooks log their calls,
// then checks the finished car: payload, input, layers, freezing, respawning and body roll. SetUp
// points the hooks at the shared calls list, so a test can compare the order of assembly with a
// plain list of strings. Tests that need the spline, the sampling or a ride state enter a ride
// first, and the others build the car outside one, where nothing freezes it. The static search and
// roll rules are checked without the fixture, and the trigger effects with it.
class GameCarTest : public test::RideTest {
 protected:
  void SetUp() override {
    test::RideTest::SetUp();
    // A sound template with an inactive child (a hidden part must take the car's layer too).
    world->RegisterTemplate("Test/CarSound", [this] {
      eng::GameObject* root = world->CreateGameObject("CarSound");
      // The child is switched off before the car is assembled, so a layer walk that visited active
      // objects alone would miss it.
      world->CreateGameObject("HiddenPart", root->transform())->SetActive(false);
      return root;
    });
    // The hook logs the name of the object it is handed, so "sound CarSound" in the list also
    // proves that the template was placed and passed on.
    factory.hooks.setupSound = [this](eng::GameObject& o, BaseVehicle&, MainVehicleScript&) {
      calls.push_back("sound " + o.name());
    };
    factory.hooks.setupSkidmarks = [this](eng::GameObject&, BaseVehicle&) { calls.push_back("skidmarks"); };
    factory.hooks.addDriftDetector = [this](BaseVehicle&) { calls.push_back("driftDetector"); };
    factory.hooks.addFollowSpline = [this](BaseVehicle&) { calls.push_back("followSpline"); };
    // Logs the user id and adds " bound" if the car component already has its network vehicle. A
    // player's car gives "customization 77 bound"; without the suffix the car component would have
    // been set up too late.
    factory.hooks.setupCustomization = [this](BaseVehicle&, const VehicleMeta&, MainVehicleScript& s,
                                              const std::shared_ptr<Payloads::CarProxy>&, std::int64_t userId) {
      // The car component is set up before the customisation.
      calls.push_back("customization " + std::to_string(userId) + (s.networkVehicle() ? " bound" : ""));
    };
    factory.hooks.spawnDriver = [this](BaseVehicle&) { calls.push_back("driver"); };
    // Id 77 and the name "me" reappear in the payload of a player's car that is built without an
    // owned-car record.
    factory.hooks.localProfile = [] { return std::make_shared<Payloads::UserInfoProxy>(77, 3, 5, "me"); };
    // Takes a copy of record 1, so a test can change template or tuning names without touching the
    // dictionary. Opponent cars are looked up by id instead and do not see these changes.
    meta = *DI::DependencyInjector::Resolve<DB>()->GetVehicleById(1);
    meta.soundPrefabName = "Test/CarSound";
  }

  static MainVehicleScript* Script(BaseVehicle* car) { return car->gameObject()->GetComponent<MainVehicleScript>(); }
  // Makes a participant that is neither the local player nor a spectator. The car's playerId is
  // 900 plus the number, 903 for player 3, while the user info keeps its default id; the logged
  // "customization 0" therefore shows that the hook's id comes from the user info.
  static std::shared_ptr<Payloads::PlayerInfoProxy> Opponent(int playerNum, int carId) {
    auto car = std::make_shared<Payloads::CarProxy>();
    car->dictId = carId;
    car->playerId = 900 + playerNum;
    return std::make_shared<Payloads::PlayerInfoProxy>(playerNum, false, false,
                                                       std::make_shared<Payloads::UserInfoProxy>(), car);
  }
  // True only if the constraints, both drags and both forced handbrakes are set together. The
  // handbrake overrides are optionals, and an empty one compares unequal to true, so a car without
  // overrides does not count as frozen. This state is separate from isFrozen(), which stays false
  // for a player's car held this way.
  static bool PlaneFrozen(BaseVehicle* car) {
    return car->rigidbody()->constraints() == static_cast<eng::RigidbodyConstraints>(10) &&
           car->rigidbody()->drag() == 10.0f && car->rigidbody()->angularDrag() == 10000.0f &&
           car->inputData->forcedPermanentFrontHandbreak == true && car->inputData->forcedPermanentRearHandbreak == true;
  }

  GDVehicleFactory factory;
  VehicleMeta meta;
  // The hook calls in the order they happened. Each test gets a new fixture object, so the list
  // starts empty.
  std::vector<std::string> calls;
};

// Follows one player's car through the whole assembly, first with the profile as the source of its
// payload and then with an owned-car record. The input manager is created before the car, because
// the car has to take over that manager's input data.
TEST_F(GameCarTest, SinglePlayerCarSharesThePlayersInputAndGetsALocalPayload) {
  auto* input = eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
  meta.skidAndSmokePrefabName = "Test/NoSuchEffects";
  test::LogCapture logs;
  BaseVehicle* car = factory.CreateVehicle(meta, {0, 1, 0}, eng::Quaternion::identity, true);
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(logs.Has(eng::LogType::Log, "CreateVehicle !!!"));
  // The effects template does not exist: logged, and the effects component skipped.
  EXPECT_TRUE(logs.Has(eng::LogType::Error, "Cant load prefabName=Test/NoSuchEffects"));
  // No "skidmarks" entry is expected, since the hook is not reached when the effects template
  // cannot be loaded. The rest keeps its order, with the driver last.
  EXPECT_EQ(calls, (std::vector<std::string>{"sound CarSound", "driftDetector", "followSpline",
                                             "customization 77 bound", "driver"}));
  // Compares the pointers: the car must use the manager's own input object, not one with equal
  // values.
  EXPECT_EQ(car->inputData, input->inputData());
  EXPECT_TRUE(car->isUserInputEnabled());
  EXPECT_FALSE(car->isTractionControlEnabled());
  EXPECT_FALSE(car->isSteeringAssistantEnabled());
  MainVehicleScript* script = Script(car);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->baseVehicle(), car);
  EXPECT_TRUE(script->manualServerNetworkUpdateCarState());
  ASSERT_NE(script->playerInfoProxy(), nullptr);
  EXPECT_EQ(script->playerInfoProxy()->playerNum, 0);
  EXPECT_TRUE(script->playerInfoProxy()->isYou);
  EXPECT_FALSE(script->playerInfoProxy()->spectator);
  EXPECT_EQ(script->playerInfoProxy()->info->id, 77);
  EXPECT_EQ(script->playerInfoProxy()->info->name, "me");
  EXPECT_EQ(script->networkVehicle(), car->gameObject()->GetComponent<ServerNetworkVehicle>());
  // Outside a ride nothing is frozen.
  EXPECT_FALSE(car->isFrozen());
  EXPECT_EQ(car->rigidbody()->constraints(), eng::RigidbodyConstraints::None);

  // The whole tree, the hidden part of the sound object included, lies on the layer "Vehicle".
  const int layer = eng::Layers::NameToLayer("Vehicle");
  eng::Transform* sound = car->transform()->Find("CarSound");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(car->gameObject()->layer(), layer);
  EXPECT_EQ(sound->gameObject()->layer(), layer);
  ASSERT_NE(sound->Find("HiddenPart"), nullptr);
  EXPECT_EQ(sound->Find("HiddenPart")->gameObject()->layer(), layer);

  // With the owned-car record the payload carries its owner id and the record.
  auto record = std::make_shared<Payloads::CarProxy>();
  record->dictId = 1;
  record->playerId = 4242;
  // Built 10 m to the side of the first car. The record's owner 4242 must win over the profile's
  // 77, and the payload must hold this very record, not a copy.
  BaseVehicle* owned = factory.CreateVehicle(meta, {10, 1, 0}, eng::Quaternion::identity, true, record);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(Script(owned)->playerInfoProxy()->info->id, 4242);
  EXPECT_EQ(Script(owned)->playerInfoProxy()->car, record);
}

// An input manager exists here as well, so the differing input data proves that an opponent does
// not pick it up. Compared with the player's car, the followSpline hook is missing from the list,
// and sound is missing because the dictionary's record names no template for it.
TEST_F(GameCarTest, OpponentCarHasItsOwnInputAndNoAssistants) {
  auto* input = eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
  test::LogCapture logs;
  BaseVehicle* car = factory.CreateVehicle(Opponent(3, 1), {0, 1, 0}, eng::Quaternion::identity);
  ASSERT_NE(car, nullptr);
  EXPECT_FALSE(logs.Has(eng::LogType::Log, "CreateVehicle !!!"));
  // The dictionary's record names neither template: both logged, both components skipped.
  EXPECT_EQ(logs.Count(eng::LogType::Error, "prefabName is null!"), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"driftDetector", "customization 0 bound", "driver"}));
  ASSERT_NE(car->inputData, nullptr);
  EXPECT_NE(car->inputData, input->inputData());
  EXPECT_FALSE(car->isUserInputEnabled());
  EXPECT_FALSE(car->isTractionControlEnabled());
  EXPECT_FALSE(car->isSteeringAssistantEnabled());
  EXPECT_EQ(Script(car)->playerInfoProxy()->playerNum, 3);
  EXPECT_FALSE(Script(car)->isYou());
}

// The template must be registered before the car is built, as the icon is made during assembly.
// After that the network vehicle's flag decides whether the icon shows, and a change is visible
// after the next frame.
TEST_F(GameCarTest, OpponentsNetIconFollowsTheNetFailFlagAndLiesOnTheCarsLayer) {
  world->RegisterTemplate(MainVehicleScript::NET_INDICATOR_TEMPLATE, [this] { return world->CreateGameObject("Wifi"); });
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 1);
  BaseVehicle* car = factory.CreateVehicle(Opponent(1, 1), {10, 1, 0}, eng::Quaternion::identity);
  ASSERT_NE(car, nullptr);
  MainVehicleScript* script = Script(car);
  eng::GameObject* icon = script->netIndicatorInst();
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_EQ(icon->layer(), eng::Layers::NameToLayer("Vehicle"));
  EXPECT_NEAR(icon->transform()->position().y - car->transform()->position().y, 2.0f, 1e-3f);
  script->networkVehicle()->SetHasNetFail(true);
  Step();
  EXPECT_TRUE(icon->activeSelf());
  script->networkVehicle()->SetHasNetFail(false);
  Step();
  EXPECT_FALSE(icon->activeSelf());
}

// Covers the two ways to get no car: a car id the dictionary lacks, and a tuning name from which
// no physics car can be built. Both return null with an error, and the empty call list shows that
// no hook runs before the physics car exists.
TEST_F(GameCarTest, UnknownCarIdOrUnbuildableCarGivesNoCarAndAnError) {
  test::LogCapture logs;
  EXPECT_EQ(factory.CreateVehicle(Opponent(1, 99), {0, 1, 0}, eng::Quaternion::identity), nullptr);
  EXPECT_TRUE(logs.Has(eng::LogType::Error, "No vehicle record for the participant's car id 99"));
  VehicleMeta broken = meta;
  broken.vehicleSettingsName = "no_such_tuning";
  EXPECT_EQ(factory.CreateVehicle(broken, {0, 1, 0}, eng::Quaternion::identity, true), nullptr);
  EXPECT_TRUE(logs.Has(eng::LogType::Error, "Could not build the physics car of vehicle 1 (no_such_tuning)"));
  EXPECT_TRUE(calls.empty());
}

// Compares cars built before and after the ride reaches riding. An early car is held by its
// constraints, drags and handbrakes until UnFreezePlanePosition(), and a late one starts free.
TEST_F(GameCarTest, FrozenWhileTheRideLoadsNotWhileRidingAndReleasedByRule) {
  ReachGarage();
  EnterRide(RideMode::TIME_ATTACK, 1);
  // Relies on the order of the RideState values: the states of loading come before riding.
  ASSERT_LT(ride()->currentRideState(), RideState::riding);
  BaseVehicle* early = factory.CreateVehicle(meta, {20, 1, 0}, eng::Quaternion::identity, true);
  BaseVehicle* opponent = factory.CreateVehicle(Opponent(2, 1), {30, 1, 0}, eng::Quaternion::identity);
  ASSERT_NE(early, nullptr);
  ASSERT_NE(opponent, nullptr);
  EXPECT_TRUE(PlaneFrozen(early));
  EXPECT_TRUE(PlaneFrozen(opponent));
  EXPECT_FALSE(early->isFrozen());

  // Released: the player's car moves freely, an opponent stays kinematic for the network.
  for (BaseVehicle* car : {early, opponent}) Script(car)->UnFreezePlanePosition();
  EXPECT_FALSE(early->isFrozen());
  EXPECT_TRUE(opponent->isFrozen());
  EXPECT_EQ(early->rigidbody()->constraints(), eng::RigidbodyConstraints::None);
  EXPECT_EQ(early->rigidbody()->drag(), 0.0f);
  // Angular drag goes back to the tuning's value and not to zero, unlike the linear drag checked
  // above.
  EXPECT_EQ(early->rigidbody()->angularDrag(), early->settings()->angularDrag);
  // The overrides must be empty again, not false, so that they no longer decide anything about the
  // handbrakes.
  EXPECT_FALSE(early->inputData->forcedPermanentFrontHandbreak.has_value());
  EXPECT_FALSE(early->inputData->forcedPermanentRearHandbreak.has_value());

  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideState::riding; }));
  BaseVehicle* late = factory.CreateVehicle(meta, {40, 1, 0}, eng::Quaternion::identity, true);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->rigidbody()->constraints(), eng::RigidbodyConstraints::None);
}

// Pins the limits of the rule. Positions 0.05 and 0.95 are already too near an end while 0.94 is
// still allowed, and the distance counts by its size: -49 passes, 60 and -60 do not.
TEST(GameCarSearchTest, WindowSearchOnlyAwayFromTheEndsAndNearTheLine) {
  struct Case {
    float t, distance;
    bool window;
  } cases[] = {{0.03f, 0, false}, {0.05f, 0, false}, {0.5f, 10, true},  {0.5f, -49, true},
               {0.5f, 60, false}, {0.5f, -60, false}, {0.95f, 0, false}, {0.94f, 0, true}};
  for (const Case& c : cases)
    EXPECT_EQ(MainVehicleScript::UseWindowSearch(c.t, c.distance), c.window) << c.t << " " << c.distance;
}

// With a maximum of 4 and two limits of 15, the roll stays 0 up to 15 degrees, then grows over the
// next 15 and is capped. For 22.5 degrees that is (22.5 - 15) / 15 * 4 = 2, with the sign opposite
// to the drift; 40 degrees gives the full -4.
TEST(GameCarSearchTest, BodyRollTargetFollowsTheDriftAngle) {
  struct Case {
    float angle, target;
  } cases[] = {{22.5f, -2}, {-22.5f, 2}, {15, 0}, {-15, 0}, {40, -4}, {0, 0}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(MainVehicleScript::BodyRollTarget(c.angle, 4, 15, 15), c.target) << c.angle;
}

// Drives the respawn flag through its two causes, distance from the spline and time with the
// wheels off the ground, then checks both respawns. The car starts at z = 150, which is the middle
// of the spline.
TEST_F(GameCarTest, RespawnFlagByDistanceOnBothSidesAndByWheelTime) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 1);
  BaseVehicle* car = factory.CreateVehicle(meta, {0, 0.7f, 150}, eng::Quaternion::identity, true);
  ASSERT_NE(car, nullptr);
  MainVehicleScript* script = Script(car);
  Step(2);
  EXPECT_NEAR(script->currentPositionOnSpline(), 0.5f, 0.01f);
  EXPECT_FALSE(script->needToShowRespawnButton());

  // Both sides are tried because the distance carries a sign. The car returns to the line each
  // time, which must clear the flag before the next side.
  for (float side : {25.0f, -25.0f}) {
    car->transform()->SetPosition({side, 0.7f, 150});
    Step();
    EXPECT_NEAR(std::fabs(script->lastTimeDistanceFromSpline()), 25.0f, 0.5f) << side;
    EXPECT_TRUE(script->needToShowRespawnButton()) << side;
    car->transform()->SetPosition({0, 0.7f, 150});
    Step();
    EXPECT_FALSE(script->needToShowRespawnButton()) << side;
  }
  // Held in the air: every wheel off the ground past 5 s.
  car->SetIsFrozen(true);
  car->transform()->SetPosition({0, 8, 150});
  // The flag must still be off after 4.8 s and on after 5.1 s, which brackets the 5 s limit
  // without depending on the exact frame.
  StepSeconds(4.8f);
  EXPECT_FALSE(script->needToShowRespawnButton());
  StepSeconds(0.3f);
  EXPECT_TRUE(script->needToShowRespawnButton());
  EXPECT_GT(script->ridedDistance(), 50.0f);

  // Respawns: onto the line facing along it, and onto marker 0 half a metre up.
  script->RespawnOnTrack();
  EXPECT_NEAR(car->transform()->position().z, 150.0f, 2.0f);
  EXPECT_NEAR(car->transform()->position().x, 0.0f, 0.01f);
  EXPECT_NEAR(car->transform()->forward().z, 1.0f, 1e-3f);
  script->RespawnOnStartPoint();
  EXPECT_NEAR(car->transform()->position().x, -6.0f, 1e-3f);
  EXPECT_NEAR(car->transform()->position().y, 1.2f, 1e-3f);
  EXPECT_EQ(car->rigidbody()->velocity().magnitude(), 0.0f);
  // Sampled every 0.2 s of game time while riding.
  EXPECT_GE(script->samplesTaken(), 25);
}

// Puts an object with the body tag under the car by way of the sound template, turns it by 10
// degrees and lets it relax. The car does not drift, so its roll target is 0.
TEST_F(GameCarTest, BodyRollRelaxesBackToLevel) {
  world->RegisterTemplate("Test/Body", [this] {
    eng::GameObject* root = world->CreateGameObject("BodyHolder");
    eng::GameObject* body = world->CreateGameObject("Body", root->transform());
    body->SetTag(MainVehicleScript::BODY_TO_ROTATE_TAG);
    return root;
  });
  factory.hooks.spawnDriver = nullptr;
  factory.hooks.setupSound = nullptr;
  meta.soundPrefabName = "Test/Body";
  BaseVehicle* car = factory.CreateVehicle(meta, {0, 0.7f, 0}, eng::Quaternion::identity, true);
  ASSERT_NE(car, nullptr);
  eng::Transform* body = Script(car)->bodyTransformToRotate();
  ASSERT_NE(body, nullptr);
  body->SetLocalRotation(eng::Quaternion::Euler(0, 0, 10));
  StepSeconds(1.0f);
  // DeltaAngle is needed because a small negative roll can read as nearly 360: 359.95 becomes
  // -0.05 and passes.
  EXPECT_NEAR(eng::Mathf::DeltaAngle(0, body->localEulerAngles().z), 0.0f, 0.1f);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Calls OnTriggerEnter directly with a chosen collider, so the result does not depend on the
// physics step finding a contact. The opponent's collider comes first and must change nothing; the
// player's collider then gives one sound and one effect.
TEST_F(GameCarTest, TriggerPlaysItsSoundAndShowsItsEffectOnlyForThePlayersCar) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 1);
  world->RegisterTemplate("Test/Sparks", [this] { return world->CreateGameObject("Sparks"); });
  eng::GameObject* effect = world->GetTemplate("Test/Sparks");
  auto* spawner = world->CreateGameObject("Trigger")->AddComponent<HitWithPlayerEffectsSpawner>();
  spawner->transform()->SetPosition({0, 0, 50});
  // 441 mono samples at 44100 Hz, a clip of 10 ms.
  spawner->audioEffect = eng::AudioClip::FromSamples("hit", std::vector<std::int16_t>(441, 1000), 1, 44100);
  spawner->visualEffect = effect;
  auto* playerCollider = ride()->playerVehicleInst()->gameObject()->GetComponentInChildren<eng::Collider>(true);
  ASSERT_NE(playerCollider, nullptr);
  BaseVehicle* other = factory.CreateVehicle(Opponent(2, 1), {30, 1, 0}, eng::Quaternion::identity);
  ASSERT_NE(other, nullptr);
  // Counts spawned effects by name and by the trigger's z of 50, so objects elsewhere do not
  // count. Inactive ones are included, and an effect drops out of the count only once it is
  // destroyed.
  auto sparks = [&] {
    int n = 0;
    for (DestroyAfterSeconds* d : world->FindObjectsOfType<DestroyAfterSeconds>(true))
      n += d->gameObject()->name() == "Sparks" && d->transform()->position().z == 50.0f;
    return n;
  };
  auto sounds = [] {
    const auto& c = RideNeighbours::recordingServices().calls;
    return std::count(c.begin(), c.end(), "SoundManager.PlayOneShot");
  };
  // The ride may already have played sounds, so the checks compare with this count and not with
  // zero.
  const auto before = sounds();

  spawner->OnTriggerEnter(other->gameObject()->GetComponentInChildren<eng::Collider>(true));
  EXPECT_EQ(sounds(), before);
  EXPECT_EQ(sparks(), 0);
  spawner->OnTriggerEnter(playerCollider);
  EXPECT_EQ(sounds(), before + 1);
  EXPECT_EQ(sparks(), 1);
  // 2.8 s and then 3.2 s after the hit bracket the life of the effect, which must end between
  // them.
  StepSeconds(2.8f);
  EXPECT_EQ(sparks(), 1);
  StepSeconds(0.4f);
  EXPECT_EQ(sparks(), 0);
}

}  // namespace
}  // namespace game
