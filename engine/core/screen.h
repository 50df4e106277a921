#pragma once
// The screen the game draws on: size in pixels, density and the safe area. Headless runs and tests
// set it; a window sets it when it opens or resizes.
#include "engine/math/rect.h"

namespace eng {

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  /// The part of the screen not covered by notches and rounded corners, in pixels.
  static Rect safeArea();
  static void SetSize(int widthPixels, int heightPixels);
  static void SetDpi(float dpi);
  static void SetSafeArea(const Rect& area);
};

}  // namespace eng
