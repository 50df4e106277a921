#pragma once
// `ScaleAnimation`: a pulse of a screen element, driven every frame in game time (it stands still
// while the game's time scale is 0): the target's scale = originScale × (1 + scaleAmplitude ×
// sin(time × timeScale)). Disabling it leaves the scale where it was; ResetScale puts it back.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector3.h"
#include "engine/ui/rect_transform.h"

namespace game {

class ScaleAnimation : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> target;
  eng::Vector3 originScale{1, 1, 1};
  float scaleAmplitude = 1;
  /// Radians per game second.
  float timeScale = 8;

  void Update() override;
  /// Puts the target back to originScale.
  void ResetScale();

  template <class V>
  static void Fields(V& v) {
    v("target", &ScaleAnimation::target);
    v("originScale", &ScaleAnimation::originScale);
    v("scaleAmplitude", &ScaleAnimation::scaleAmplitude);
    v("timeScale", &ScaleAnimation::timeScale);
  }
};

}  // namespace game
