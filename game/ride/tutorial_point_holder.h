#pragma once
// `TutorialPointHolder`: a named point of the tutorial on the track, a trigger whose object's name
// is the point's id. When the local player's car enters the trigger it raises onUserEnterPoint with
// that name; other colliders are ignored. The event is static: it outlives the ride scene, joins the
// one services reset, and its subscribers (the tutorial ride mode) remove their handler when done.
// Main thread only.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng {
class Collider;
}

namespace game {

class RideManager;

class TutorialPointHolder : public eng::Component {
 public:
  /// The name of the point's object, when the local car entered it.
  static inline eng::Event<std::string> onUserEnterPoint;

  /// The ride manager, found when the point starts (again at an entry while still none).
  eng::Ref<RideManager> m_rideManager;

  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;
};

}  // namespace game
