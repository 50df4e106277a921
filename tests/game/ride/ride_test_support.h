#pragma once
// Small scene pieces shared by the ride tests.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/vector3.h"

namespace game::test {

/// One knot of a spline hierarchy: its world position and its handles' offsets from it.
struct KnotSpec {
  eng::Vector3 at;
  eng::Vector3 back;  ///< offset of the "back" handle
  eng::Vector3 fwd;   ///< offset of the "fwd" handle
};

/// A spline root named `name` with knots "p1", "p2", ... each with "back" then "fwd" children.
inline eng::GameObject* MakeSplineHierarchy(eng::World& world, const std::vector<KnotSpec>& knots,
                                            const std::string& name = "Spline", eng::Transform* parent = nullptr) {
  eng::GameObject* root = world.CreateGameObject(name, parent);
  int i = 1;
  for (const KnotSpec& k : knots) {
    eng::GameObject* knot = world.CreateGameObject("p" + std::to_string(i++), root->transform());
    knot->transform()->SetPosition(k.at);
    world.CreateGameObject("back", knot->transform())->transform()->SetPosition(k.at + k.back);
    world.CreateGameObject("fwd", knot->transform())->transform()->SetPosition(k.at + k.fwd);
  }
  return root;
}

/// A straight track of `count` knots along +z, `spacing` metres apart, handles a third of the way.
inline std::vector<KnotSpec> StraightKnots(int count, float spacing) {
  std::vector<KnotSpec> out;
  for (int i = 0; i < count; ++i)
    out.push_back({eng::Vector3(0, 0, spacing * float(i)), eng::Vector3(0, 0, -spacing / 3), eng::Vector3(0, 0, spacing / 3)});
  return out;
}

}  // namespace game::test
