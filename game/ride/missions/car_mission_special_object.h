#pragma once
// `CarMissionSpecialObject`: a track object that car-mission tasks react to (a lava area or a
// cone), inside the mission objects loaded for the ride. When the local player's car enters its
// trigger it raises the static `onPlayerEnterTrigger`; when the local car collides with it,
// `onPlayerEnterCollision` (argument: the object either way). Other colliders are ignored.
//
// When enabled it fills its services, and again once the track is loaded. Static events: they
// belong to the type and join the services reset. Main thread only.
#include "engine/core/component.h"
#include "engine/core/enum_table.h"
#include "engine/core/event.h"
#include "game/core/dependency_injector.h"

namespace eng {
class Collider;
struct Collision;
}  // namespace eng

namespace game {

class RideManager;

class CarMissionSpecialObject : public eng::Component {
 public:
  enum class CarMissionSpecialObjectType { LAVA = 0, CONE = 1 };
  KV_ENUM_IN_CLASS(CarMissionSpecialObjectType, LAVA, CONE)

  static inline eng::Event<CarMissionSpecialObject*> onPlayerEnterTrigger;
  static inline eng::Event<CarMissionSpecialObject*> onPlayerEnterCollision;

  DI::Dependency<RideManager> m_rideManager;
  CarMissionSpecialObjectType type = CarMissionSpecialObjectType::LAVA;

  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &CarMissionSpecialObject::m_rideManager);
    v("type", &CarMissionSpecialObject::type);
  }

  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void OnTrackLoaded();
  bool IsPlayer(const eng::Collider* collider) const;
};

}  // namespace game
