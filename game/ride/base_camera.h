#pragma once
// A plain follow camera: keeps a fixed world offset from the local player's car and looks along
// the opposite of that offset, fixed at start. While enabled it takes each new local car from
// RideManager::onUserVehicleCreated (OnUserVehicleCreated). Main thread; metres.
//
// Scene text: component "BaseCamera" with fields "m_target" (reference) and "m_relativePosition".
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

namespace eng {
class GameObject;
}

namespace game {

class BaseCamera : public eng::Component {
 public:
  eng::Ref<eng::Transform> m_target;
  eng::Vector3 m_relativePosition{-2.3f, 0.6f, 0};  ///< m, world axes

  template <class V>
  static void Fields(V& v) {
    v("m_target", &BaseCamera::m_target);
    v("m_relativePosition", &BaseCamera::m_relativePosition);
  }

  /// The ride's new local car.
  void OnUserVehicleCreated(eng::GameObject* car);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
};

}  // namespace game
