#pragma once
// Shared set-up for the physics tests: a world with manual clocks stepped one fixed step per frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace eng::testing {

constexpr float kDt = 0.02f;

/// Runs a function in every fixed step (after Start, before the physics integration).
class FixedAction : public Component {
 public:
  std::function<void()> action;
  void FixedUpdate() override {
    if (action) action();
  }
};

/// Records every physics callback its object receives, in order.
class CallbackRecorder : public Component {
 public:
  struct Entry {
    std::string what;   ///< "TriggerEnter", "CollisionStay", ...
    std::string other;  ///< the other collider's object name
    Collision collision;
  };
  std::vector<Entry> entries;

  int Count(const std::string& what) const {
    int n = 0;
    for (auto& e : entries) n += e.what == what;
    return n;
  }
  const Entry* First(const std::string& what) const {
    for (auto& e : entries)
      if (e.what == what) return &e;
    return nullptr;
  }

  void OnTriggerEnter(Collider* other) override { Add("TriggerEnter", other); }
  void OnTriggerStay(Collider* other) override { Add("TriggerStay", other); }
  void OnTriggerExit(Collider* other) override { Add("TriggerExit", other); }
  void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c.collider(), c); }
  void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.collider(), c); }
  void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider(), c); }

 private:
  void Add(const std::string& what, Collider* other, const Collision& c = {}) {
    entries.push_back({what, other ? other->gameObject()->name() : std::string("<none>"), c});
  }
};

class PhysicsTest : public ::testing::Test {
 public:
  PhysicsTest() : world(std::make_unique<World>()) {}

  PhysicsWorld& physics() { return PhysicsWorld::Of(*world); }
  /// A fresh world for the next case of a table (the old one goes first).
  void ResetWorld() {
    world.reset();
    world = std::make_unique<World>();
  }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) world->StepFrame(kDt, kDt);
  }

  GameObject* Object(const std::string& name, const Vector3& position = {}, Transform* parent = nullptr) {
    GameObject* go = world->CreateGameObject(name, parent);
    go->transform()->SetPosition(position);
    return go;
  }
  BoxCollider* Box(GameObject* go, const Vector3& size = {1, 1, 1}) {
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
  }
  /// A static box: the ground is 20 x 1 x 20 with its top at y = 0.
  GameObject* Ground(const std::string& name = "Ground") {
    GameObject* go = Object(name, {0, -0.5f, 0});
    Box(go, {20, 1, 20});
    return go;
  }
  /// A dynamic unit box.
  Rigidbody* DynamicBox(const std::string& name, const Vector3& position, const Vector3& size = {1, 1, 1}) {
    GameObject* go = Object(name, position);
    Box(go, size);
    return go->AddComponent<Rigidbody>();
  }

  std::unique_ptr<World> world;
};

}  // namespace eng::testing
