/*
 * Builds a fresh world for each case on top of the core fixture, registers the rig templates
 * before a manager can ask for them, and takes the settings from the injector. A case then adds a
 * manager, hands it a car and steps frames.
 */
#pragma once
// A ride camera scene: preferences, a world with the shipped rig templates, the camera manager
// (with its own listener) and a stand-in car with a rigid body and a bonnet marker.
#include <memory>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/ride/cameras_manager.h"
#include "tests/game/core/core_test_support.h"

namespace game::test {

class CameraSceneTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    world = std::make_unique<eng::World>();
    RegisterCameraRigTemplates(*world);
    settings = DI::DependencyInjector::Resolve<SettingsManager>();
  }
  void TearDown() override {
    // The world goes first, while the core services its objects may use still exist.
    world.reset();
    CoreTest::TearDown();
  }

  CamerasManager* AddManager(std::vector<std::string> templates = {}) {
    eng::GameObject* go = world->CreateGameObject("CamerasManager");
    // Kept inactive until the listener and templates are in place, so activation finds them ready.
    // An empty list keeps the manager's own templates.
    go->SetActive(false);
    go->AddComponent<eng::AudioListener>();
    auto* m = go->AddComponent<CamerasManager>();
    if (!templates.empty()) m->camerasTemplates = std::move(templates);
    go->SetActive(true);
    return m;
  }

  eng::GameObject* AddCar(const eng::Vector3& at = {}) {
    eng::GameObject* car = world->CreateGameObject("Car");
    car->transform()->SetPosition(at);
    auto* rb = car->AddComponent<eng::Rigidbody>();
    // Without this the car would fall during stepped frames and spoil position checks.
    rb->SetUseGravity(false);
    eng::GameObject* marker = world->CreateGameObject("CameraBonnetPoint", car->transform());
    marker->transform()->SetLocalPosition({0, 0.2f, 0.8f});
    return car;
  }

  void Frame(int n = 1, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world->StepFrame(dt, dt);
  }

  std::unique_ptr<eng::World> world;
  SettingsManager* settings = nullptr;
};

}  // namespace game::test
