#pragma once
// Small scene props: a scrolling texture, a spinning propeller and shader re-binding.
//   ScrollTexture   adds scrollSpeed x dt to its offset every frame and sets it as "_MainTex"'s
//                   offset on its renderer's own material copy;
//   RotPropeller    turns its object 30 degrees a second about its local Z axis;
//   ReApplyShaders  at its start, rebinds every shared material of every renderer in its hierarchy
//                   (its own object included) to the shader of the same name.
// Units: texture units per second, degrees. Main thread only.
#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace game {

class ScrollTexture : public eng::Component {
 public:
  eng::Vector2 scrollSpeed;    ///< per second
  eng::Vector2 currentOffset;
  void Update() override;
};

class RotPropeller : public eng::Component {
 public:
  static constexpr float kDegreesPerSecond = 30;
  void Update() override;
};

class ReApplyShaders : public eng::Component {
 public:
  /// Materials rebound at the start.
  int reapplied() const { return m_reapplied; }
  void Start() override;

 private:
  int m_reapplied = 0;
};

}  // namespace game
