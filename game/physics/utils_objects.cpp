// The helpers of Utils that work on scene objects.
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/physics/utils.h"

namespace game {

// A null transform gives an angle of 0, which callers cannot tell from driving straight.
float Utils::GetDriftAngle(const eng::Transform* transform, const eng::Vector3& velocity) {
  if (!transform) return 0.0f;
  return GetDriftAngle(transform->rotation(), velocity);
}

float Utils::GetDriftAngle(const eng::Rigidbody* rigidbody) {
  if (!rigidbody) return 0.0f;
  return GetDriftAngle(rigidbody->transform(), rigidbody->velocity());
}

// Takes both velocities from the caller, so only the centre of mass is read from the body. An
// angular velocity of (0, 2, 0) at an offset of (0, 0, 1) adds (2, 0, 0) to the linear velocity.
eng::Vector3 Utils::GetPointVelocityFor(const eng::Rigidbody& rigidbody, const eng::Vector3& point,
                                        const eng::Vector3& velocity, const eng::Vector3& angVelocity) {
  return velocity + eng::Vector3::Cross(angVelocity, point - rigidbody.worldCenterOfMass());
}

// A null or inactive object is left untouched, so its renderers keep their enabled state.
void Utils::DisableRenderers(eng::GameObject* go) {
  if (!go || !go->activeInHierarchy()) return;
  for (eng::Renderer* r : go->GetComponentsInChildren<eng::Renderer>(false)) r->SetEnabled(false);
}

eng::Transform* Utils::CreateTransform(const std::string& name, eng::Transform* parent,
                                       std::optional<eng::Vector3> position,
                                       std::optional<eng::Quaternion> rotation) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  eng::Transform* t = go->transform();
  // Position and rotation fall back separately: a given position without a rotation still takes
  // the parent's rotation.
  if (parent) t->SetPositionAndRotation(position.value_or(parent->position()), rotation.value_or(parent->rotation()));
  else t->SetPositionAndRotation(position.value_or(eng::Vector3::zero), rotation.value_or(eng::Quaternion::identity));
  return t;
}

}  // namespace game
