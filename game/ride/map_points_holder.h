#pragma once
// The minimap's reference points in a track scene: two opposite corners of the minimap picture
// in the world and the world point shown at its centre. Main thread; references are weak.
//
// Scene text: component "MapPointsHolder" with reference fields "leftBottomPoint",
// "rightTopPoint" and "semiCenterPoint" (transforms).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

class MapPointsHolder : public eng::Component {
 public:
  eng::Ref<eng::Transform> leftBottomPoint;
  eng::Ref<eng::Transform> rightTopPoint;
  eng::Ref<eng::Transform> semiCenterPoint;

  template <class V>
  static void Fields(V& v) {
    v("leftBottomPoint", &MapPointsHolder::leftBottomPoint);
    v("rightTopPoint", &MapPointsHolder::rightTopPoint);
    v("semiCenterPoint", &MapPointsHolder::semiCenterPoint);
  }
};

/// Two points; nothing reads them. Scene text: component "Line" with fields "p0" and "p1".
class Line : public eng::Component {
 public:
  eng::Vector3 p0;  ///< m
  eng::Vector3 p1;  ///< m

  template <class V>
  static void Fields(V& v) {
    v("p0", &Line::p0);
    v("p1", &Line::p1);
  }
};

}  // namespace game
