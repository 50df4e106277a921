#pragma once
// The base of everything drawn (mesh renderers, particle renderers, ...): a component that can be
// switched off. The renderer proper builds on it.
#include "engine/core/component.h"

namespace eng {

class Renderer : public Component {
 public:
  /// Drawing order offset among renderers of equal depth.
  int sortingOrder = 0;
};

}  // namespace eng
