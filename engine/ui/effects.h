#pragma once
// Effects on the graphic of the same object: each draws the graphic again in its colour before the
// graphic itself. Shadow draws it once, moved by effectDistance (canvas units; y up, so a drop
// shadow has a negative y); Outline draws it four times, moved by ±effectDistance on both axes.
// Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace eng {

class Shadow : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  template <class V>
  static void Fields(V& v) {
    v("effectColor", &Shadow::effectColor);
    v("effectDistance", &Shadow::effectDistance);
  }
};

class Outline : public Shadow {};

}  // namespace eng
