/*
 * Follows the player's car at a fixed offset: an event supplies the target while the camera is
 * enabled, Start sets the rotation once, and Update moves only the position.
 */
#include "game/ride/base_camera.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/math/quaternion.h"
#include "game/ride/ride_manager.h"

namespace game {

void BaseCamera::OnUserVehicleCreated(eng::GameObject* car) { m_target = car ? car->transform() : nullptr; }

void BaseCamera::OnEnable() {
  // Removing the same key first keeps a single subscription, and OnDisable needs that key to find
  // it.
  RideManager::onUserVehicleCreated.Remove(eng::HandlerKey::Of(1, this));
  RideManager::onUserVehicleCreated.Add(eng::HandlerKey::Of(1, this), [this](BaseVehicle* car) {
    OnUserVehicleCreated(car ? car->gameObject() : nullptr);
  }, this);
}

void BaseCamera::OnDisable() { RideManager::onUserVehicleCreated.Remove(eng::HandlerKey::Of(1, this)); }

void BaseCamera::Start() {
  // Looking along the reversed offset points the camera at the car.
  transform()->SetRotation(eng::Quaternion::LookRotation(m_relativePosition * -1.0f, eng::Vector3::up));
}

void BaseCamera::Update() {
  if (eng::Transform* t = m_target.get()) transform()->SetPosition(t->position() + m_relativePosition);
}

}  // namespace game

KV_COMPONENT(game::BaseCamera, "BaseCamera");
