// What the game car component places on and does for a built car: the network icon, an
// opponent's minimap marker in its colour, the front suspension visuals bound to the wheels, the
// shipped bodies' roll pivot, the controls-type handler, the visual cambers and the copy of another
// tuning record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/physics/car.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/wheel.h"
#include "game/ride/car/car_visual_templates.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/map_marker.h"
#include "game/ride/presentation/wheel_visuals.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using Payloads = ProtocolPayloads;

// Builds cars with an unmodified factory and checks the objects that MainVehicleScript hangs on
// them and the settings it passes on to wheels and springs. Icon, marker and suspension parts come
// from templates, so a test either registers CarVisualTemplates before it builds a car, enters a
// ride that does so, or leaves them out on purpose. The factory reads the templates while it
// builds, and a later registration would not reach an existing car. Opponents and the player's car
// are often built side by side, because several parts belong to just one of them.
class GameCarVisualsTest : public test::RideTest {
 protected:
  void SetUp() override {
    test::RideTest::SetUp();
    // A copy, so the motorcycle test can swap the tuning name without changing the dictionary's
    // record.
    meta = *DI::DependencyInjector::Resolve<DB>()->GetVehicleById(1);
  }

  static MainVehicleScript* Script(BaseVehicle* car) { return car->gameObject()->GetComponent<MainVehicleScript>(); }
  // Every opponent uses car 1; only the player number differs, and that number picks the marker's
  // colour.
  static std::shared_ptr<Payloads::PlayerInfoProxy> Opponent(int playerNum) {
    auto car = std::make_shared<Payloads::CarProxy>();
    car->dictId = 1;
    return std::make_shared<Payloads::PlayerInfoProxy>(playerNum, false, false,
                                                       std::make_shared<Payloads::UserInfoProxy>(), car);
  }
  // Compares by distance, by default within 0.1 mm, since positions that pass through rotated
  // parents do not come out bit for bit equal.
  static bool Near(const eng::Vector3& a, const eng::Vector3& b, float tol = 1e-4f) {
    return (a - b).magnitude() <= tol;
  }
  // Builds the local player's car without an owned-car record. The default height of 0.7 m suits a
  // ground at y = 0.
  BaseVehicle* PlayersCar(const eng::Vector3& at = {0, 0.7f, 0},
                          const eng::Quaternion& rotation = eng::Quaternion::identity) {
    return factory.CreateVehicle(meta, at, rotation, true);
  }

  GDVehicleFactory factory;
  VehicleMeta meta;
};

// Numbers outside 0 to 10 are not taken modulo eleven: anything above goes to the first colour and
// anything below to the last. So 12 gives 0 and not 1, and -7 gives 10.
TEST(GameCarMarkerColourTest, PlayerNumbersWrapIntoTheElevenColours) {
  struct Case {
    int playerNum, index;
  } cases[] = {{0, 0}, {5, 5}, {10, 10}, {11, 0}, {12, 0}, {-1, 10}, {-7, 10}};
  for (const Case& c : cases) EXPECT_EQ(MainVehicleScript::OpponentColorIndex(c.playerNum), c.index) << c.playerNum;
  // The table starts out all white, which is why the marker test paints its own colours before it
  // compares.
  for (const eng::Color& c : MainVehicleScript::opponentColors) EXPECT_EQ(c, eng::Color::white);
}

// Builds opponents with numbers inside and outside the table and checks that each has exactly one
// marker in the expected colour. The player's car, built from the same templates, must have none.
TEST_F(GameCarVisualsTest, OpponentsCarryAMarkerInTheirColourThePlayersCarNone) {
  CarVisualTemplates::Register(*world);
  // Distinct colours, so that the index each car took shows.
  for (size_t i = 0; i < MainVehicleScript::opponentColors.size(); ++i)
    MainVehicleScript::opponentColors[i] = eng::Color(float(i) / 10.0f, 0.5f, 0.25f, 1.0f);
  struct Case {
    int playerNum, index;
  } cases[] = {{3, 3}, {10, 10}, {11, 0}, {-2, 10}};
  for (const Case& c : cases) {
    // Each car stands 5 m per player number along x and is turned by 40 degrees. The marker's
    // local pose must still be neutral, so it moves and turns with its car.
    BaseVehicle* car = factory.CreateVehicle(Opponent(c.playerNum), {float(c.playerNum) * 5, 1, 0},
                                             eng::Quaternion::Euler(0, 40, 0));
    ASSERT_NE(car, nullptr);
    auto markers = car->gameObject()->GetComponentsInChildren<MapMarker>(true);
    ASSERT_EQ(markers.size(), 1u) << c.playerNum;
    EXPECT_EQ(markers[0]->color, MainVehicleScript::opponentColors[c.index]) << c.playerNum;
    eng::Transform* t = markers[0]->transform();
    EXPECT_EQ(t->parent(), car->transform());
    EXPECT_TRUE(Near(t->localPosition(), eng::Vector3::zero));
    EXPECT_NEAR(eng::Quaternion::Angle(t->localRotation(), eng::Quaternion::identity), 0.0f, 1e-3f);
  }
  BaseVehicle* mine = PlayersCar();
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->gameObject()->GetComponentsInChildren<MapMarker>(true).empty());
  // Every car has its hidden network icon, 2 m over it, a thing one can see.
  eng::GameObject* icon = Script(mine)->netIndicatorInst();
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_NEAR(icon->transform()->position().y - mine->transform()->position().y, 2.0f, 1e-3f);
  // The search includes inactive objects, as the icon is still hidden at this point.
  EXPECT_FALSE(icon->GetComponentsInChildren<eng::MeshRenderer>(true).empty());
}

// Leaves the templates unregistered and expects a car without icon, marker and suspension parts,
// not a failed build.
TEST_F(GameCarVisualsTest, MissingTemplatesLeaveTheCarWithoutThem) {
  // Checks the precondition first: if one of the paths were already registered, the null checks
  // below would test nothing.
  for (const std::string_view path : CarVisualTemplates{}) ASSERT_FALSE(world->HasTemplate(path)) << path;
  BaseVehicle* opponent = factory.CreateVehicle(Opponent(2), {10, 1, 0}, eng::Quaternion::identity);
  BaseVehicle* mine = PlayersCar();
  for (BaseVehicle* car : {opponent, mine}) {
    ASSERT_NE(car, nullptr);
    MainVehicleScript* script = Script(car);
    EXPECT_EQ(script->netIndicatorInst(), nullptr);
    EXPECT_EQ(script->carRightSuspensionVisual(), nullptr);
    EXPECT_EQ(script->carLeftSuspensionVisual(), nullptr);
    EXPECT_TRUE(car->gameObject()->GetComponentsInChildren<MapMarker>(true).empty());
  }
  // The cars still run: a net failure has no icon to show.
  Script(opponent)->networkVehicle()->SetHasNetFail(true);
  // Nothing is compared after this. The test passes if the frames run through with the net failure
  // set and no icon to switch on.
  Step(5);
}

// Follows the front suspension visuals through three moments: placed at the suspension points
// after the build, settled on the ground, and pressed into the springs. In the last two the hub
// must match the position of the physical wheel.
TEST_F(GameCarVisualsTest, SuspensionVisualsSitAtTheFrontWheelsAndFollowThem) {
  CarVisualTemplates::Register(*world);
  eng::GameObject* ground = world->CreateGameObject("Ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  // The box is 1 m high and centred at -0.5, so its top lies at y = 0.
  ground->AddComponent<eng::BoxCollider>()->SetSize({60, 1, 60});
  // The car stands off the origin and is turned, so a mix-up of local and world coordinates cannot
  // pass by chance.
  BaseVehicle* vehicle = PlayersCar({3, 0.7f, 4}, eng::Quaternion::Euler(0, 30, 0));
  ASSERT_NE(vehicle, nullptr);
  // The front suspension points and wheels are read through Car, so the base pointer has to be
  // cast first.
  auto* car = dynamic_cast<Car*>(vehicle);
  ASSERT_NE(car, nullptr);
  MainVehicleScript* script = Script(car);
  // Pairs each visual with the suspension point and wheel of its own side. Swapped sides would
  // fail the position checks.
  struct Side {
    const char* name;
    VisualSuspension* visual;
    eng::Transform* suspension;
    Wheel* wheel;
  } sides[] = {{"right", script->carRightSuspensionVisual(), car->frontRightSuspTransform(), car->frontWheelRight()},
               {"left", script->carLeftSuspensionVisual(), car->frontLeftSuspTransform(), car->frontWheelLeft()}};
  for (const Side& s : sides) {
    SCOPED_TRACE(s.name);
    ASSERT_NE(s.visual, nullptr);
    eng::Transform* t = s.visual->transform();
    EXPECT_EQ(t->parent(), car->transform());
    EXPECT_TRUE(Near(t->position(), s.suspension->position()));
    EXPECT_NEAR(eng::Quaternion::Angle(t->localRotation(), eng::Quaternion::identity), 0.0f, 1e-3f);
    EXPECT_FALSE(s.visual->GetComponentsInChildren<eng::MeshRenderer>().empty());
  }
  // Settled on its springs the hub is at the wheel and turned like the suspension point.
  float settled[2] = {};
  // Gives the springs 60 frames to come to rest, so that the stored hub heights are a steady base
  // for the comparison below.
  Step(60);
  for (int i = 0; i < 2; ++i) {
    const Side& s = sides[i];
    eng::Transform* hub = s.visual->wheelConnectionHub.get();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(Near(hub->position(), s.wheel->transform()->position())) << s.name;
    EXPECT_NEAR(eng::Quaternion::Angle(hub->rotation(), s.suspension->rotation()), 0.0f, 0.05f) << s.name;
    // Stored in local coordinates, so the later comparison measures travel along the suspension
    // and not the movement of the whole car.
    settled[i] = hub->localPosition().y;
  }
  // Pressed 6 cm into its springs, the wheels ride up the suspension and the hubs with them.
  car->rigidbody()->SetVelocity(eng::Vector3::zero);
  // Moves the body down along its own up axis while the ground holds the wheels, which shortens
  // the springs.
  car->rigidbody()->SetPosition(car->transform()->position() - car->transform()->up() * 0.06f);
  Step(2);  // at least one physics step
  for (int i = 0; i < 2; ++i) {
    const Side& s = sides[i];
    eng::Transform* hub = s.visual->wheelConnectionHub.get();
    EXPECT_TRUE(Near(hub->position(), s.wheel->transform()->position())) << s.name;
    // Asks for more than 3 cm of the 6 cm, because the body may already move back during the two
    // frames.
    EXPECT_GT(hub->localPosition().y, settled[i] + 0.03f) << s.name;
    // Both arms must have been carried along to their targets; a hub that moved alone would leave
    // them behind.
    EXPECT_TRUE(Near(s.visual->upArm->position(), s.visual->upArmTarget->position())) << s.name;
    EXPECT_TRUE(Near(s.visual->downArm->position(), s.visual->downArmTarget->position())) << s.name;
  }
}

// The templates are registered here, so the missing visuals are due to the kind of vehicle and not
// to a missing template.
TEST_F(GameCarVisualsTest, AMotorcycleGetsNoSuspensionVisuals) {
  CarVisualTemplates::Register(*world);
  meta.vehicleSettingsName = "sport_bike";
  BaseVehicle* bike = PlayersCar();
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(Script(bike)->carRightSuspensionVisual(), nullptr);
  EXPECT_EQ(Script(bike)->carLeftSuspensionVisual(), nullptr);
  EXPECT_TRUE(bike->gameObject()->GetComponentsInChildren<VisualSuspension>(true).empty());
}

// Uses the body that car 1 brings itself, without a tagged test object. The pivot must be the
// parent of "Body", otherwise turning it would not move what is drawn.
TEST_F(GameCarVisualsTest, ShippedCarBodyRollsOnItsPivot) {
  BaseVehicle* car = PlayersCar();
  ASSERT_NE(car, nullptr);
  eng::Transform* pivot = Script(car)->bodyTransformToRotate();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->gameObject()->name(), "BodyRoll");
  ASSERT_NE(pivot->Find("Body"), nullptr) << "the painted body rolls with it";
  pivot->SetLocalRotation(eng::Quaternion::Euler(0, 0, 8));
  Step(3);
  // After three frames the roll must have shrunk but not vanished, which tells a gradual return
  // from a jump to level.
  const float partly = eng::Mathf::DeltaAngle(0, pivot->localEulerAngles().z);
  EXPECT_GT(partly, 0.5f);
  EXPECT_LT(partly, 8.0f);
  StepSeconds(1.0f);
  EXPECT_NEAR(eng::Mathf::DeltaAngle(0, pivot->localEulerAngles().z), 0.0f, 0.1f);
}

// Changes the controls type through the settings manager and watches the steering assistant of
// both cars. The player's car must react and the opponent's must not.
TEST_F(GameCarVisualsTest, ControlsTypeChangeSwitchesTheAssistantOffForTheUsersCarOnly) {
  auto* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  BaseVehicle* mine = PlayersCar();
  BaseVehicle* opponent = factory.CreateVehicle(Opponent(1), {10, 1, 0}, eng::Quaternion::identity);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(opponent, nullptr);
  EXPECT_FALSE(mine->isSteeringAssistantEnabled()) << "switched off once at set-up";
  for (ControlsType type : {ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS,
                            ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS}) {
    // Both assistants are switched on by hand before each change. Otherwise the flag would be off
    // from the set-up and the check would pass without the handler running.
    mine->SetIsSteeringAssistantEnabled(true);
    opponent->SetIsSteeringAssistantEnabled(true);
    settings->SetControlsType(type);
    EXPECT_FALSE(mine->isSteeringAssistantEnabled()) << int(type);
    EXPECT_TRUE(opponent->isSteeringAssistantEnabled()) << int(type);
  }
  // A disabled car component no longer listens.
  Script(mine)->SetEnabled(false);
  mine->SetIsSteeringAssistantEnabled(true);
  // The types run 3, 1, 2, 3 over the test, so no change repeats the one before it.
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS);
  EXPECT_TRUE(mine->isSteeringAssistantEnabled());
  // Nor does a destroyed one.
  world->DestroyImmediate(opponent->gameObject());
  // Passes if the change goes through without reaching the destroyed opponent's component.
  settings->SetControlsType(ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS);
}

// Changes both copied and uncopied values in a second tuning record and applies it to a built car.
// The copied ones must arrive at the body, the rear suspension and every wheel of the axle, while
// mass and spring keep their old values.
TEST_F(GameCarVisualsTest, SetupBodySettingsCopiesTheListedTuningAndAppliesTheCentreOfMass) {
  BaseVehicle* car = PlayersCar();
  ASSERT_NE(car, nullptr);
  // Mass and spring are noted before the call, since the record applied later holds different
  // ones.
  const float mass = car->settings()->mass;
  const float spring = car->rearSuspensionSettings()->spring;

  VehicleSettings other;
  other.bodySettings = *car->settings();
  other.bodySettings->steeringAssistantSteerAngleLimit = 33;
  other.bodySettings->overrideCoM = true;
  other.bodySettings->CoM = {0.05f, -0.3f, 0.25f};
  other.bodySettings->mass = mass + 500;  // not one of the copied values
  other.rearSuspensionSettings = *car->rearSuspensionSettings();
  other.rearSuspensionSettings->differentialLockDelayMs = 123;
  other.rearSuspensionSettings->differentialLockability = 45;
  other.rearSuspensionSettings->spring = spring + 1000;
  other.frontWheelsSettings = *car->frontWheelLeft()->settings();
  // The first pair is the extremum and the second the asymptote, each as slip and value. So 1.7 is
  // read back as the extremum's value.
  other.frontWheelsSettings->simpleSettings.raceFrictionForward = FrictionCurve({0.2f, 1.7f}, {0.9f, 1.1f});
  other.frontWheelsSettings->simpleSettings.raceFrictionSideways = FrictionCurve({0.3f, 1.6f}, {0.8f, 1.2f});
  other.rearWheelsSettings = *car->rearWheelLeft()->settings();
  other.rearWheelsSettings->simpleSettings.driftFrictionSideways = FrictionCurve({0.4f, 0.7f}, {1.0f, 0.6f});

  Script(car)->SetupBodySettings(other);
  EXPECT_EQ(car->settings()->steeringAssistantSteerAngleLimit, 33);
  EXPECT_TRUE(car->settings()->overrideCoM);
  EXPECT_EQ(car->settings()->mass, mass);
  EXPECT_EQ(car->rearSuspensionSettings()->differentialLockDelayMs, 123);
  EXPECT_EQ(car->rearSuspensionSettings()->differentialLockability, 45);
  EXPECT_EQ(car->rearSuspensionSettings()->spring, spring);
  for (Wheel* w : car->frontWheels()) {
    const auto& s = w->settings()->simpleSettings;
    // The curves are optional, so they are checked before the lines below read them.
    ASSERT_TRUE(s.raceFrictionForward && s.raceFrictionSideways);
    EXPECT_EQ(s.raceFrictionForward->extremum.value, 1.7f);
    EXPECT_EQ(s.raceFrictionSideways->asymptote.slip, 0.8f);
  }
  for (Wheel* w : car->rearWheels()) {
    ASSERT_TRUE(w->settings()->simpleSettings.driftFrictionSideways);
    EXPECT_EQ(w->settings()->simpleSettings.driftFrictionSideways->extremum.slip, 0.4f);
  }
  // The new centre of mass must reach the rigidbody and its marker, not just the settings.
  EXPECT_TRUE(Near(car->rigidbody()->centerOfMass(), {0.05f, -0.3f, 0.25f}));
  EXPECT_TRUE(Near(car->comMarker->localPosition(), {0.05f, -0.3f, 0.25f}));

  // A record with only a body leaves the suspension and the tyres as they are.
  VehicleSettings bodyOnly;
  // Starts from the car's present settings, so only the steering limit changes, from 33 to 20. The
  // 123 ms and the slip of 0.8 checked below are left from the first call.
  bodyOnly.bodySettings = *car->settings();
  bodyOnly.bodySettings->steeringAssistantSteerAngleLimit = 20;
  Script(car)->SetupBodySettings(bodyOnly);
  EXPECT_EQ(car->settings()->steeringAssistantSteerAngleLimit, 20);
  EXPECT_EQ(car->rearSuspensionSettings()->differentialLockDelayMs, 123);
  ASSERT_TRUE(car->frontWheelLeft()->settings()->simpleSettings.raceFrictionSideways);
  EXPECT_EQ(car->frontWheelLeft()->settings()->simpleSettings.raceFrictionSideways->asymptote.slip, 0.8f);
}

// The axles get values that differ in size and sign, so a swapped or shared setting would show on
// the wheels.
TEST_F(GameCarVisualsTest, VisualCambersGoToTheirAxlesWheels) {
  BaseVehicle* car = PlayersCar();
  ASSERT_NE(car, nullptr);
  MainVehicleScript* script = Script(car);
  script->SetVisualCamberFront(2.5f);
  script->SetVisualCamberRear(-1.5f);
  EXPECT_EQ(script->visualCamberFront(), 2.5f);
  EXPECT_EQ(script->visualCamberRear(), -1.5f);
  for (Wheel* w : car->frontWheels()) EXPECT_EQ(w->visualCamber, 2.5f);
  for (Wheel* w : car->rearWheels()) EXPECT_EQ(w->visualCamber, -1.5f);
}

// The counterpart to the test without templates: nothing is registered by hand here. That the
// player's own car has its icon and suspension parts shows that the ride registers the templates
// before it builds the car.
TEST_F(GameCarVisualsTest, TheRideSceneRegistersTheTemplates) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 1);
  for (const std::string_view path : CarVisualTemplates{}) EXPECT_TRUE(world->HasTemplate(path)) << path;
  MainVehicleScript* script = ride()->playerMainVehicleScript();
  ASSERT_NE(script, nullptr);
  EXPECT_NE(script->netIndicatorInst(), nullptr);
  EXPECT_NE(script->carRightSuspensionVisual(), nullptr);
  EXPECT_NE(script->carLeftSuspensionVisual(), nullptr);
}

}  // namespace
}  // namespace game
