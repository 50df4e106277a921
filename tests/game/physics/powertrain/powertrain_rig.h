#pragma once
// Shared pieces of the powertrain tests: a world with physics and a flat ground, an axle rig (a
// held body with two wheel physics over the ground whose tyre model returns forces and slips the
// test chooses), forced random draws and a temporary folder of vehicle records.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "game/physics/axle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/base_friction_model.h"
#include "game/physics/utils.h"
#include "game/physics/vehicle_random.h"
#include "game/physics/wheel_suspension_physics.h"

namespace game::powertrain_testing {

/// A world with its physics system, the default global record and an asphalt ground whose top is
/// at y = 0.
struct Scene {
  eng::World world;
  explicit Scene(bool withGround = true) {
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(std::make_shared<OverallSettings>());
    if (withGround) {
      eng::GameObject* ground = eng::GameObject::Create("Ground");
      ground->SetTag("surface_asphalt");
      auto* box = ground->AddComponent<eng::BoxCollider>();
      box->SetSize({20000, 2, 20000});
      box->SetCenter({0, -1, 0});
    }
  }
  ~Scene() { SetGlobalOverallSettings(nullptr); }

  float dt() const { return world.clocks().fixedDeltaTime; }
  /// Steps whole frames of one fixed step each.
  void Step(int steps = 1) {
    for (int k = 0; k < steps; ++k) world.StepFrame(dt(), dt());
  }
  /// Steps until the game time has advanced by at least `seconds`.
  void StepSeconds(float seconds) { Step(int(seconds / dt() + 0.5f)); }
};

/// A tyre model that answers with the force and slip the test sets.
class FixedForceModel : public BaseFrictionModel {
 public:
  explicit FixedForceModel(WheelSettings& settings) : BaseFrictionModel(settings, "FixedForceModel") {}
  eng::Vector2 force;
  eng::Vector2 slip;
  Result MakeCalculation(const Inputs&) override {
    Result r;
    r.F = force;
    r.slip = slip;
    return r;
  }
};

/// A held (kinematic) body 0.5 m above the ground with a left and a right wheel physics on one axle.
struct AxleRig {
  SuspensionSettings suspension;
  WheelSettings wheel;
  eng::GameObject* body = nullptr;
  eng::Rigidbody* rigidbody = nullptr;
  std::unique_ptr<WheelSuspensionPhysics> left, right;
  FixedForceModel* leftModel = nullptr;
  FixedForceModel* rightModel = nullptr;
  std::unique_ptr<Axle> axle;

  AxleRig() {
    suspension.range = 0.2f;
    suspension.antiRollBarStiffness = 0;
    suspension.differentialLockDelayMs = 0;
    wheel.radius = 0.3f;
    wheel.mass = 15;
    wheel.inplaneTireStiffness = {0, 0};  // the model's force reaches the wheel unchanged
    body = eng::GameObject::Create("AxleRig");
    body->SetLayer(eng::Layers::NameToLayer("Vehicle"));
    body->transform()->SetPosition({0, 0.5f, 0});
    rigidbody = body->AddComponent<eng::Rigidbody>();
    rigidbody->SetIsKinematic(true);
    eng::Transform* l = Utils::CreateTransform("Left", body->transform(), eng::Vector3(-0.75f, 0.4f, 0));
    eng::Transform* r = Utils::CreateTransform("Right", body->transform(), eng::Vector3(0.75f, 0.4f, 0));
    left = std::make_unique<WheelSuspensionPhysics>(rigidbody, &suspension, &wheel, l, l);
    right = std::make_unique<WheelSuspensionPhysics>(rigidbody, &suspension, &wheel, r, r);
    left->frictionModel = std::make_unique<FixedForceModel>(wheel);
    right->frictionModel = std::make_unique<FixedForceModel>(wheel);
    leftModel = static_cast<FixedForceModel*>(left->frictionModel.get());
    rightModel = static_cast<FixedForceModel*>(right->frictionModel.get());
    axle = std::make_unique<Axle>(rigidbody, left.get(), right.get(), &suspension);
  }

  /// One axle step without drive or brakes.
  void Update(float throttle, bool lockedToEngine = false) {
    axle->UpdateState(0, std::nullopt, lockedToEngine, 0, 0, throttle);
  }
};

/// Forces the random draws for the life of the object: whole numbers give their lower bound (so a
/// series always starts), other numbers the bound the test picks.
struct ForcedDraws {
  explicit ForcedDraws(bool floatsAtMax = false, int startDraw = 1) {
    VehicleRandom::SetDraws([startDraw](int min, int max) { return (min == 1 && max == 100) ? startDraw : min; },
                            [floatsAtMax](float min, float max) { return floatsAtMax ? max : min; });
  }
  ~ForcedDraws() { VehicleRandom::SetSeed(1); }
};

/// A temporary resource folder with vehicle records; the resources read from it while it lives.
struct RecordFolder {
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path root;
  RecordFolder() {
    root = std::filesystem::temp_directory_path() /
           ("kv_powertrain_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::create_directories(root / "Settings" / "Vehicle");
    eng::Files::SetDataPath(root.string());
  }
  ~RecordFolder() {
    eng::Files::SetDataPath("");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  void Write(const std::string& name, const std::string& json) const {
    std::ofstream(root / "Settings" / "Vehicle" / (name + ".txt")) << json;
  }
  /// Copies a shipped record into the folder under a new name, with text replacements applied (the
  /// first occurrence of each); false when one of them is not in the text.
  bool CopyShipped(const std::string& shipped, const std::string& name,
                   std::initializer_list<std::pair<std::string, std::string>> replacements = {}) const {
    std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Settings" / "Vehicle" / (shipped + ".txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) return false;
    bool all = true;
    for (const auto& [from, to] : replacements) {
      const auto at = text.find(from);
      if (at == std::string::npos) all = false;
      else text.replace(at, from.size(), to);
    }
    Write(name, text);
    return all;
  }
};

}  // namespace game::powertrain_testing
