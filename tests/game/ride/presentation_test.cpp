// The ride's scene finish: the shadow rig's quality switch and its hand-over to receivers, wheel
// rims by wheel speed (stages, the forced speed, a rim change, missing parts and tables), the
// suspension arm visual, the scene props, and the sky's time of day chosen by weight.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/physics/vehicle_random.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel.h"
#include "game/ride/presentation/scene_props.h"
#include "game/ride/presentation/shadows.h"
#include "game/ride/presentation/sky_cycle.h"
#include "game/ride/presentation/wheel_visuals.h"
#include "tests/game/core/core_test_support.h"
#include "tests/game/physics/vehicle/test_scene.h"

namespace game {
namespace {

using eng::Vector2;
using eng::Vector3;

// Each test gets its own physics scene on top of CoreTest's set-up, and the log messages that
// arrive while it runs are collected, so a test can check both that something was reported and how
// often.
class PresentationTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // A fixed seed makes whatever draws from VehicleRandom repeat from run to run.
    VehicleRandom::SetSeed(116);
    scene = std::make_unique<testing::Scene>();
    scene->AddGround();
    // The callback captures this fixture, so the subscription must end before the fixture does;
    // logId is kept for that.
    logId = eng::Log::Subscribe([this](const eng::LogEntry& e) { log.push_back(e.message); });
  }
  // Undoes SetUp in reverse. The subscription ends first, so nothing logged while the scene is
  // destroyed reaches the list, and the scene goes before CoreTest takes down what it set up
  // beneath it.
  void TearDown() override {
    eng::Log::Unsubscribe(logId);
    scene.reset();
    CoreTest::TearDown();
  }
  // Matches whole messages, not parts of them, and counts from the start of the test. An expected
  // 1 therefore also shows that the message was not repeated on later steps.
  int Logged(const std::string& text) const { return int(std::count(log.begin(), log.end(), text)); }

  // Builds a box with a material of its own, so a texture offset set on one part cannot show on
  // another. The name matters for rims: the controller is expected to find its parts as "cap" and
  // "spokes". A null parent makes a top-level object.
  static eng::MeshRenderer* Part(const char* name, eng::Transform* parent) {
    eng::GameObject* go = eng::GameObject::Create(name, parent);
    go->AddComponent<eng::MeshFilter>()->mesh = eng::ProceduralMesh::Box();
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<eng::Material>("Unlit/Texture"));
    return r;
  }

  std::unique_ptr<testing::Scene> scene;
  std::vector<std::string> log;
  int logId = 0;
};

TEST_F(PresentationTest, TheShadowRigFollowsTheCarAndGoesOffAtLowQuality) {
  auto* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  settings->graphicsQuality().SetValue(GraphicsQualitySettings::HIGH);
  // A receiver enabled before any rig exists.
  eng::GameObject* road = eng::GameObject::Create("Road");
  auto* receiver = road->AddComponent<MeshShadowReceiver>();
  road->AddComponent<MeshShadowReceiverController>();
  // With no rig in the scene yet, a step must leave the receiver without a projector; the same
  // receiver has to pick one up later.
  scene->Step();
  EXPECT_FALSE(receiver->hasProjector());

  eng::GameObject* rig = eng::GameObject::Create("ShadowRig");
  // The rig stays inactive while it is put together, so the controller is first enabled with the
  // projector and the camera already below it.
  rig->SetActive(false);
  eng::GameObject* projector = eng::GameObject::Create("Projector", rig->transform());
  projector->AddComponent<ShadowProjector>();
  eng::GameObject* camera = eng::GameObject::Create("ShadowCamera", rig->transform());
  camera->AddComponent<eng::Camera>();
  auto* controller = rig->AddComponent<ShadowProjectorController>();
  rig->SetActive(true);
  // The shared instance is set by the activation itself, before any step, and is cleared again
  // when the rig is deactivated at the end of the test.
  EXPECT_EQ(ShadowProjectorController::instance(), controller);
  scene->Step();
  EXPECT_EQ(receiver->projector.get(), controller->projector()) << "the receiver takes the rig's projector";

  testing::TestCar car(testing::SimpleCarSettings(), Vector3{3, 0.6f, 7});
  controller->SetTarget(car.car);
  scene->Step();
  // The rig sits 2 m above the car's body, measured against where the body is after the step: a
  // body at (3, 0.6, 7) puts the rig at (3, 2.6, 7).
  EXPECT_LT((rig->transform()->position() - (car.body->transform()->position() + Vector3{0, 2, 0})).magnitude(), 1e-4f);
  EXPECT_EQ(controller->GetFarPointDistance(), -1) << "no tagged collider";

  struct Case {
    GraphicsQualitySettings quality;
    bool on;
  };
  // Starting from HIGH, the cases go off, on, stay on and go off again. No step runs between the
  // change and the checks, so the switch has to act on the setting's change itself.
  for (const Case& c : {Case{GraphicsQualitySettings::LOW, false}, Case{GraphicsQualitySettings::HIGH, true},
                        Case{GraphicsQualitySettings::ULTRA, true}, Case{GraphicsQualitySettings::LOW, false}}) {
    settings->graphicsQuality().SetValue(c.quality);
    EXPECT_EQ(camera->activeSelf(), c.on) << int(c.quality);
    EXPECT_EQ(projector->activeSelf(), c.on) << int(c.quality);
  }
  rig->SetActive(false);
  EXPECT_EQ(ShadowProjectorController::instance(), nullptr);
  settings->graphicsQuality().SetValue(GraphicsQualitySettings::HIGH);
  // The last case left the camera off, so a controller still listening would turn it on here.
  // activeSelf is the camera's own flag, which the inactive parent does not affect.
  EXPECT_FALSE(camera->activeSelf()) << "a disabled rig no longer follows the setting";
}

TEST_F(PresentationTest, RimsSwitchToTheBlurredDiscByWheelSpeed) {
  testing::TestCar car(testing::SimpleCarSettings(), Vector3{0, 0.6f, 0});
  Wheel* wheel = car.wheels[0];
  eng::Transform* visual = eng::GameObject::Create("Rim", wheel->transform())->transform();
  wheel->wheelVisual = visual;
  eng::MeshRenderer* cap = Part("cap", visual);
  eng::MeshRenderer* spokes = Part("spokes", visual);
  auto* rims = wheel->gameObject()->AddComponent<WheelRimsController>();
  // The stage is the number of thresholds reached, held to the last index: 99 gives 0, 150 gives
  // 1, 450 gives 2, and 1000 passes all three but stays at 2. A negative speed such as -300 counts
  // as below the first threshold, not by its size.
  rims->rpmStages = {100, 400, 900};
  rims->offsetByRPMStage = {{0, 0}, {0.25f, 0}, {0.5f, 0}};
  scene->Step();
  // Both parts were created active, so the hidden cap shows that the controller applied stage 0 on
  // its own.
  EXPECT_TRUE(spokes->gameObject()->activeSelf());
  EXPECT_FALSE(cap->gameObject()->activeSelf());

  struct Case {
    float rpm;
    int debugRpm;
    int stage;
  };
  for (const Case& c : {Case{450, 0, 2}, Case{1000, 0, 2}, Case{99, 0, 0}, Case{150, 0, 1}, Case{-300, 0, 0},
                        Case{20, 500, 2}}) {
    wheel->SetForcedRpm(c.rpm);
    // A debugRPM other than 0 takes the place of the wheel's speed: in the last case the wheel
    // turns at 20 but 500 decides, giving stage 2.
    rims->debugRPM = c.debugRpm;
    scene->Step(2);
    EXPECT_EQ(rims->lastRPMStage(), c.stage) << c.rpm;
    EXPECT_EQ(spokes->gameObject()->activeSelf(), c.stage == 0) << c.rpm;
    EXPECT_EQ(cap->gameObject()->activeSelf(), c.stage != 0) << c.rpm;
    if (c.stage != 0) {
      EXPECT_EQ(cap->material()->mainTextureOffset(), rims->offsetByRPMStage[std::size_t(c.stage)]);
    }
  }
  rims->debugRPM = 0;

  // A rim change: the old parts go, the new ones are found and set at once.
  scene->world.DestroyImmediate(cap->gameObject());
  scene->world.DestroyImmediate(spokes->gameObject());
  eng::MeshRenderer* newCap = Part("cap", visual);
  eng::MeshRenderer* newSpokes = Part("spokes", visual);
  // 450 rpm gives stage 2, the same stage as before the change. The controller must therefore set
  // up the new parts even though the stage number has not moved.
  wheel->SetForcedRpm(450);
  scene->Step(2);
  EXPECT_EQ(rims->mrCap(), newCap);
  EXPECT_TRUE(newCap->gameObject()->activeSelf());
  EXPECT_FALSE(newSpokes->gameObject()->activeSelf());

  // Missing parts and tables leave the rim as it is, with a log.
  rims->ApplyRPMStage(1);
  rims->offsetByRPMStage.clear();
  // The cap is hidden by hand because stage 2 would normally show it; if it stays hidden, the call
  // changed nothing.
  newCap->gameObject()->SetActive(false);
  rims->ApplyRPMStage(2);
  EXPECT_FALSE(newCap->gameObject()->activeSelf());
  EXPECT_EQ(Logged("WheelRimsController: no offsetByRPMStage, the rim is left as it is"), 1);
  scene->world.DestroyImmediate(newCap->gameObject());
  rims->UpdateMeshRenderers();
  EXPECT_EQ(Logged("Cant fing caps=cap"), 1);
  // Stage 0 would show the spokes, which stage 1 left hidden. They must stay hidden, since
  // switching one part without the other would leave a half-changed rim.
  rims->ApplyRPMStage(0);
  EXPECT_EQ(Logged("mrCap == null!"), 1);
  EXPECT_TRUE(newSpokes->gameObject()->activeSelf() == false) << "nothing changes without both parts";

  // Without thresholds the rim stays as it is, whatever the wheel does.
  Wheel* other = car.wheels[1];
  eng::Transform* otherVisual = eng::GameObject::Create("Rim", other->transform())->transform();
  other->wheelVisual = otherVisual;
  eng::MeshRenderer* otherCap = Part("cap", otherVisual);
  otherCap->gameObject()->SetActive(false);
  Part("spokes", otherVisual);
  // Only the offsets are given, not the thresholds. Three steps at 5000 rpm must leave the hidden
  // cap alone and log the missing table once, not once a step.
  other->gameObject()->AddComponent<WheelRimsController>()->offsetByRPMStage = {{0, 0}, {0.5f, 0}};
  other->SetForcedRpm(5000);
  scene->Step(3);
  EXPECT_FALSE(otherCap->gameObject()->activeSelf());
  EXPECT_EQ(Logged("WheelRimsController: no rpmStages, the rim is left as it is"), 1);
}

TEST_F(PresentationTest, TheShippedCarsRimsBlurAtSpeed) {
  eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
  BaseVehicle* car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "kestrel_s13");
  ASSERT_NE(car, nullptr);
  // The result is the number of wheels that were given a controller, so a second call on the same
  // car returns 0 and adds no duplicates.
  ASSERT_EQ(AddWheelRims(*car), 4);
  EXPECT_EQ(AddWheelRims(*car), 0) << "once";
  scene->Step();
  Wheel* rear = car->allWheels()[2];
  auto* rims = rear->gameObject()->GetComponent<WheelRimsController>();
  EXPECT_TRUE(rims->mrSpokes()->gameObject()->activeSelf());
  EXPECT_FALSE(rims->mrCap()->gameObject()->activeSelf()) << "spokes at rest";
  rear->SetForcedRpm(1200);
  scene->Step(2);
  EXPECT_EQ(rims->lastRPMStage(), 3);
  EXPECT_TRUE(rims->mrCap()->gameObject()->activeSelf());
  EXPECT_FALSE(rims->mrSpokes()->gameObject()->activeSelf());
  // The offset moves a quarter of the texture per stage, so stage 3 gives 3 × 0.25 = 0.75.
  EXPECT_EQ(rims->mrCap()->material()->mainTextureOffset(), Vector2(0.75f, 0));
  eng::Files::SetDataPath("");
}

TEST_F(PresentationTest, TheSuspensionArmFollowsItsWheelAndTheProps) {
  eng::GameObject* arm = eng::GameObject::Create("Arm");
  auto* visual = arm->AddComponent<VisualSuspension>();
  visual->wheelConnectionHub = eng::GameObject::Create("Hub", arm->transform())->transform();
  visual->upArm = eng::GameObject::Create("Up", arm->transform())->transform();
  visual->upArmTarget = eng::GameObject::Create("UpTarget")->transform();
  visual->upArmTarget->SetPosition({1, 2, 3});
  eng::Transform* wheel = eng::GameObject::Create("Wheel")->transform();
  wheel->SetPosition({4, 0.3f, 1});
  eng::Transform* suspension = eng::GameObject::Create("Suspension")->transform();
  suspension->SetRotation(eng::Quaternion::Euler(0, 0, 10));
  // The hub takes its rotation from the first argument and its position from the second. The
  // suspension is rolled by 10 degrees and the wheel is not, so swapped arguments would show in
  // the checks.
  visual->SetupTarget(suspension, wheel);

  eng::GameObject* prop = eng::GameObject::Create("Prop");
  prop->AddComponent<RotPropeller>();
  Part("Screen", nullptr)->gameObject()->AddComponent<ScrollTexture>()->scrollSpeed = {0.5f, -0.25f};
  // The sign hangs below the prop, where ReApplyShaders is added; the screen is outside that
  // hierarchy. The count is still 1 after 50 steps, so the work is not repeated each step.
  eng::MeshRenderer* lit = Part("Sign", prop->transform());
  auto* shaders = prop->AddComponent<ReApplyShaders>();
  scene->Step(50);  // 1 s

  EXPECT_EQ(visual->wheelConnectionHub->position(), Vector3(4, 0.3f, 1));
  EXPECT_NEAR(eng::Quaternion::Angle(visual->wheelConnectionHub->rotation(), suspension->rotation()), 0, 0.01f);
  EXPECT_EQ(visual->upArm->position(), Vector3(1, 2, 3));
  EXPECT_NEAR(prop->transform()->localEulerAngles().z, 30, 0.01f);
  auto* screen = scene->world.Find("Screen")->GetComponent<ScrollTexture>();
  // The offset is speed times time, with its sign kept: after 1 s, 0.5 and -0.25.
  EXPECT_NEAR(screen->currentOffset.x, 0.5f, 1e-4f);
  EXPECT_NEAR(screen->currentOffset.y, -0.25f, 1e-4f);
  EXPECT_EQ(screen->gameObject()->GetComponent<eng::MeshRenderer>()->material()->mainTextureOffset(), screen->currentOffset);
  EXPECT_EQ(shaders->reapplied(), 1);
  EXPECT_EQ(std::string(lit->sharedMaterial()->shader().name), "Unlit/Texture");
}

TEST_F(PresentationTest, TheSkysTimeOfDayIsChosenByWeight) {
  SkyboxCycleController choice;
  // The running sums of the weights are 1, 1 and 4, and Pick takes the first entry whose sum
  // reaches the value. So 1 still gives 0.3, while 1.001 passes over the zero-weight entry, whose
  // sum is also 1, and gives 0.9.
  choice.progressWeights = {{0.3f, 1}, {0.6f, 0}, {0.9f, 3}};
  EXPECT_FLOAT_EQ(choice.GetWeightSum(), 4);
  EXPECT_FLOAT_EQ(choice.Pick(0).progress, 0.3f);
  EXPECT_FLOAT_EQ(choice.Pick(1).progress, 0.3f);
  EXPECT_FLOAT_EQ(choice.Pick(1.001f).progress, 0.9f);
  EXPECT_FLOAT_EQ(choice.Pick(5).progress, 0.9f) << "the last when none is reached";
  int counts[3] = {};
  constexpr int kDraws = 8000;
  for (int i = 0; i < kDraws; ++i) {
    const float p = choice.GetRandomProgress().progress;
    // The limits 0.5 and 0.7 lie between the three progress values, so each draw is counted for
    // its own entry.
    ++counts[p < 0.5f ? 0 : p < 0.7f ? 1 : 2];
  }
  // The expected shares are 1/4 and 3/4 of the weight sum 4. Over 8000 draws the standard
  // deviation is about 0.005, so a tolerance of 0.02 leaves room for chance.
  EXPECT_NEAR(counts[0] / double(kDraws), 0.25, 0.02);
  EXPECT_EQ(counts[1], 0);
  EXPECT_NEAR(counts[2] / double(kDraws), 0.75, 0.02);

  // At the start the cycle on the same object is paused at the chosen time.
  eng::GameObject* sky = eng::GameObject::Create("Sky");
  eng::GameObject* sun = eng::GameObject::Create("Sun");
  auto* sunLight = sun->AddComponent<eng::Light>();
  auto* cycle = sky->AddComponent<SkyCycle>();
  cycle->sunLight = sunLight;
  auto* controller = sky->AddComponent<SkyboxCycleController>();
  // A single entry makes the random choice certain, so the exact progress can be checked. It must
  // still be 0.5 after ten steps, which a running cycle would not keep.
  controller->progressWeights = {{0.5f, 1}};
  scene->Step(10);
  EXPECT_TRUE(cycle->paused());
  EXPECT_FLOAT_EQ(cycle->progress(), 0.5f);
  EXPECT_NEAR(sunLight->intensity, cycle->sunMaxIntensity, 1e-4f) << "noon";
  // Setting the progress works while the cycle is paused and reaches the light at once, without a
  // step.
  cycle->SetProgress(0);
  EXPECT_FALSE(sunLight->enabled()) << "no sun at midnight";

  eng::GameObject* bare = eng::GameObject::Create("BareSky");
  // This object has no SkyCycle beside the controller, so the start must report that and carry on.
  bare->AddComponent<SkyboxCycleController>()->progressWeights = {{0.2f, 1}};
  scene->Step();
  EXPECT_EQ(Logged("SkyboxCycleController: the sky cycle component is missing"), 1);
}

}  // namespace
}  // namespace game
