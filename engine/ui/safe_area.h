#pragma once
// Keeps its rect transform over the screen's safe area (Screen::safeArea): the anchors become the
// safe area's fractions of the screen and the offsets zero, so children laid out inside it stay
// clear of notches and rounded corners. Put it on a full-screen child of a screen-space canvas.
// Applied by the interface pass every frame and by Apply(). Main thread only.
#include "engine/core/component.h"

namespace eng {

class SafeArea : public Component {
 public:
  void Apply();
};

}  // namespace eng
