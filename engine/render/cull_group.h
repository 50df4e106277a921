#pragma once
// One bounding sphere for the mesh renderers of an object's subtree (a car and its ~40 parts): a
// camera that has the sphere outside its view volume skips them all with one test instead of
// testing each. A renderer belongs to the nearest group at or above its object (enabled, active).
// Contract: main thread only. The sphere is in the group object's local space, `center` and
// `radius` in its local metres, placed in the world by the object's local-to-world matrix and
// scaled by its largest axis, as a renderer's bounds are. It must hold the cull sphere of every
// member (its mesh bounds' centre, with the half diagonal as radius, in the world) whenever that
// member could be in view: Fit() sets it from the members as they are now and adds a margin for
// parts that move (wheels on their suspension, a driver's arms). While a camera sees the sphere,
// its members are tested one by one as without a group, and a member found reaching outside grows
// the sphere until it holds it (the margin was short). So the group only ever skips renderers
// that their own test would cull too: what is drawn is the same with or without it. A radius of 0
// or less skips nothing. Particle systems and blob shadows are never grouped (their particles and
// quads leave the object's neighbourhood).
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector3.h"

namespace eng {

class CullGroup : public Component {
 public:
  Vector3 center{0, 0, 0};  ///< local m
  float radius = 0;         ///< local m; 0 or less: skips nothing
  template <class V>
  static void Fields(V& v) {
    v("center", &CullGroup::center);
    v("radius", &CullGroup::radius);
  }

  /// The sphere around every mesh renderer below as placed now (inactive and disabled ones
  /// too), widened by `margin` m; radius 0 when there is none.
  void Fit(float margin);

  /// Enter and leave the world's DrawRegistry (members are found again on each change).
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class SceneCollector;
  // The sphere in the world for the pass being built, and whether that pass's camera sees it.
  Vector3 passCenter_;
  float passRadius_ = 0;
  float passScale_ = 1;
  bool passVisible_ = true;
};

}  // namespace eng
