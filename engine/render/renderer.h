#pragma once
// The base of everything drawn (mesh renderers, particle systems, blob shadows): a component that
// can be switched off, with a drawing order among equals.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace eng {

class Renderer : public Component {
 public:
  /// Drawing order offset among renderers of equal queue (transparent draws).
  int sortingOrder = 0;
  template <class V>
  static void Fields(V& v) { v("sortingOrder", &Renderer::sortingOrder); }
};

}  // namespace eng
