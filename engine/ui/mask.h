#pragma once
// Masks clip their subtree to their box: nothing a descendant draws shows outside it, and the
// event system does not hit descendants outside it. Mask also draws its own graphic unless
// showMaskGraphic is off; RectMask clips without a graphic. Both clip to the box's screen
// bounding box (the 2D layer clips to axis-aligned rectangles). Nested masks intersect.
// Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/component.h"

namespace eng {

class Mask : public Component {
 public:
  bool showMaskGraphic = true;
  template <class V>
  static void Fields(V& v) {
    v("showMaskGraphic", &Mask::showMaskGraphic);
  }
};

class RectMask : public Component {};

}  // namespace eng
