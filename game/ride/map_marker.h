#pragma once
// A car's marker on the minimap: the component the minimap panel finds on each car's marker object
// (the template "Prefabs/MotoParts/common_MapMarker", placed under the car by the game car
// component) and draws in `color`. Main thread only.
//
// Scene text: component "MapMarker" with the field "color".
#include "engine/core/component.h"
#include "engine/math/color.h"

namespace game {

class MapMarker : public eng::Component {
 public:
  /// The marker's colour on the minimap (opaque white unless the car component sets it).
  eng::Color color = eng::Color::white;

  template <class V>
  static void Fields(V& v) {
    v("color", &MapMarker::color);
  }
};

}  // namespace game
