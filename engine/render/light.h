#pragma once
// The directional light: it shines along its transform's forward axis. The scene uses the first
// active and enabled one in creation order; other lights are ignored for now.
#include "engine/core/component.h"
#include "engine/math/color.h"

namespace eng {

class Light : public Component {
 public:
  Color color = Color::white;
  float intensity = 1.0f;  ///< multiplies the colour
  int cullingMask = -1;    ///< layers it lights
  /// Enter and leave the world's DrawRegistry.
  void OnEnable() override;
  void OnDisable() override;
  template <class V>
  static void Fields(V& v) {
    v("color", &Light::color);
    v("intensity", &Light::intensity);
    v("cullingMask", &Light::cullingMask);
  }
};

}  // namespace eng
