#pragma once
// `CheckPointHandler`: one lap checkpoint's trigger, on each checkpoint object under the track
// configuration's checkpoint holder. When the local player's car enters its trigger collider it
// raises the static `OnCheckPointEntered` (object, handler), which the checkpoint manager of the
// ride listens to. A passed checkpoint is hidden (its collider off) until the next lap starts: the
// handler shows itself at every `RideManager::onNewLapStarted`.
//
// Static event: belongs to the type, joins the services reset. Main thread only.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace game {

class RideManager;

class CheckPointHandler : public eng::Component {
 public:
  /// A checkpoint was entered by the local car: (its object, its handler).
  static inline eng::Event<eng::GameObject*, CheckPointHandler*> OnCheckPointEntered;

  /// Its collider on; nothing before it starts.
  void Show();
  /// Its collider off.
  void Hide();
  eng::Collider* collider() const { return m_collider.get(); }

  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(eng::Collider* other) override;

 private:
  void OnNewLapStarted(int lap);

  eng::Ref<eng::Collider> m_collider;
  eng::Ref<RideManager> m_rideManager;
};

}  // namespace game
