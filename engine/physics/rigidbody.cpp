/*
 * Keeps a body's settings in the component and its motion in the physics world. OnEnable has the
 * world add the body, and while link_ points at a record, velocities go straight to the Bullet
 * body and forces add up in the record's pending sums until the next step. Without a record,
 * velocities rest in offline_, forces are dropped and poses come from the transform. Setters store
 * the setting first and then notify the world, so they work in either state.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/core/type_registry.h"

namespace eng {
namespace {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Non-finite input would poison the whole simulation; it is refused with a warning.
bool Accept(const Vector3& v, const char* what) {
  if (IsFinite(v)) return true;
  Log::Warning(std::string("Rigidbody: ignoring a non-finite ") + what);
  return false;
}

}  // namespace

// link_ and offline_ keep their defaults, so the copy has no simulation record until its own
// OnEnable.
Rigidbody::Rigidbody(const Rigidbody& other) : Component(other), settings_(other.settings_) {}

Rigidbody::~Rigidbody() {
  if (link_.ptr) link_.ptr->world->RemoveBody(link_.ptr, false);
}

void Rigidbody::OnEnable() {
  if (World* w = gameObject() ? gameObject()->world() : nullptr) PhysicsWorld::Of(*w).impl().AddBody(this);
}

void Rigidbody::OnDisable() {
  if (link_.ptr) link_.ptr->world->RemoveBody(link_.ptr, true);
}

void Rigidbody::Changed(bool massProperties) {
  // With no record there is nobody to notify; the new value simply waits in settings_.
  if (link_.ptr) link_.ptr->world->BodyChanged(link_.ptr, massProperties);
}

detail::BodyRec* Rigidbody::SyncedRecord() const {
  if (!link_.ptr) return nullptr;
  // Centre of mass and inertia depend on the colliders, so pending structural changes are brought
  // in before a caller reads them from the record.
  link_.ptr->world->SyncStructure();
  return link_.ptr;
}

// --- mass properties ------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
  if (!std::isfinite(mass)) {
    Log::Warning("Rigidbody: ignoring a non-finite mass");
    return;
  }
  // A mass of 0 or -5 becomes 1e-7. The floor matters because Bullet treats a mass of zero as a
  // static body.
  settings_.mass = std::max(mass, 1e-7f);
  Changed(true);
}

Vector3 Rigidbody::centerOfMass() const {
  if (settings_.centerOfMass) return *settings_.centerOfMass;
  if (detail::BodyRec* rec = SyncedRecord()) return rec->com;
  return Vector3::zero;
}

void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
  if (!Accept(localPoint, "centre of mass")) return;
  settings_.centerOfMass = localPoint;
  Changed(true);
}

void Rigidbody::ResetCenterOfMass() {
  settings_.centerOfMass.reset();
  Changed(true);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  // A record whose pose is not known yet cannot answer, so the transform is used below.
  if (detail::BodyRec* rec = SyncedRecord(); rec && rec->poseKnown)
    return detail::FromBt(rec->body->getCenterOfMassPosition());
  Transform* t = transform();
  // Rotation and position only, without scale, because the centre of mass is in unscaled metres: a
  // local (0, 1, 0) on an unrotated object at height 3 with scale 2 lies at height 4, not 5.
  return t->position() + t->rotation() * centerOfMass();
}

Vector3 Rigidbody::inertiaTensor() const {
  if (settings_.inertiaTensor) return *settings_.inertiaTensor;
  if (detail::BodyRec* rec = SyncedRecord()) return rec->inertia;
  float i = 0.4f * settings_.mass;
  return Vector3(i, i, i);
}

void Rigidbody::SetInertiaTensor(const Vector3& tensor) {
  // The finite test is needed beside the sign tests, since NaN < 0 is false and NaN would pass
  // them. Zero is accepted.
  if (!IsFinite(tensor) || tensor.x < 0.0f || tensor.y < 0.0f || tensor.z < 0.0f) {
    Log::Warning("Rigidbody: ignoring an inertia tensor that is negative or not finite");
    return;
  }
  settings_.inertiaTensor = tensor;
  Changed(true);
}

void Rigidbody::ResetInertiaTensor() {
  settings_.inertiaTensor.reset();
  Changed(true);
}

// --- velocities -----------------------------------------------------------------------------------

Vector3 Rigidbody::velocity() const {
  if (link_.ptr) return detail::FromBt(link_.ptr->body->getLinearVelocity());
  return offline_.velocity;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!Accept(v, "velocity")) return;
  if (link_.ptr) {
    // A kinematic body ignores the value altogether; it is not kept for a later switch to dynamic.
    if (!link_.ptr->kinematic) link_.ptr->body->setLinearVelocity(detail::ToBt(v));
  } else {
    offline_.velocity = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (link_.ptr) return detail::FromBt(link_.ptr->body->getAngularVelocity());
  return offline_.angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (!Accept(w, "angular velocity")) return;
  if (link_.ptr) {
    if (!link_.ptr->kinematic) link_.ptr->body->setAngularVelocity(detail::ToBt(w));
  } else {
    offline_.angularVelocity = w;
  }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // With v = (3, 0, 0), ω = (0, 2, 0) and a point 1 m along x from the centre of mass, the cross
  // product is (0, 0, -2) and the result (3, 0, -2).
  return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
  return GetPointVelocity(transform()->TransformPoint(localPoint));
}

// --- forces ---------------------------------------------------------------------------------------

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  detail::BodyRec* rec = link_.ptr;
  if (!rec || rec->kinematic || !Accept(force, "force")) return;
  detail::PendingForces& p = rec->pending;
  switch (mode) {
    case ForceMode::Force: p.force += force; break;
    // Converted with the mass at the time of the call: mass 2 and acceleration 3 add a force of 6,
    // which a later SetMass does not rescale.
    case ForceMode::Acceleration: p.force += force * settings_.mass; break;
    case ForceMode::Impulse: p.impulse += force; break;
    case ForceMode::VelocityChange: p.velocityChange += force; break;
  }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  detail::BodyRec* rec = link_.ptr;
  // Both vectors are checked before anything is added, so a bad position cannot leave the linear
  // part applied without its torque.
  if (!rec || rec->kinematic || !Accept(force, "force") || !Accept(worldPoint, "force position")) return;
  AddForce(force, mode);
  Vector3 arm = worldPoint - worldCenterOfMass();
  detail::PendingForces& p = rec->pending;
  switch (mode) {
    case ForceMode::Force: p.torque += Vector3::Cross(arm, force); break;
    case ForceMode::Acceleration: p.torque += Vector3::Cross(arm, force * settings_.mass); break;
    case ForceMode::Impulse: p.angularImpulse += Vector3::Cross(arm, force); break;
    // There is no separate sum for an off-centre velocity change, so it is turned into an impulse
    // by the mass: mass 2, change (0, 0, 3) and arm (1, 0, 0) give an angular impulse of (0, -6,
    // 0).
    case ForceMode::VelocityChange: p.angularImpulse += Vector3::Cross(arm, force * settings_.mass); break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  detail::BodyRec* rec = link_.ptr;
  if (!rec || rec->kinematic || !Accept(torque, "torque")) return;
  detail::PendingForces& p = rec->pending;
  switch (mode) {
    case ForceMode::Force: p.torque += torque; break;
    // Acceleration and VelocityChange have sums of their own here, because turning them into
    // torque would take the inertia tensor, not just the mass.
    case ForceMode::Acceleration: p.angularAcceleration += torque; break;
    case ForceMode::Impulse: p.angularImpulse += torque; break;
    case ForceMode::VelocityChange: p.angularVelocityChange += torque; break;
  }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

// --- pose -----------------------------------------------------------------------------------------

Vector3 Rigidbody::position() const {
  // Bullet puts a body's origin at its centre of mass, so the world is asked for the object's pose
  // instead of reading the Bullet body directly.
  if (link_.ptr && link_.ptr->poseKnown) return link_.ptr->world->BodyObjectPose(link_.ptr).position;
  return transform()->position();
}

Quaternion Rigidbody::rotation() const {
  if (link_.ptr && link_.ptr->poseKnown) return link_.ptr->world->BodyObjectPose(link_.ptr).rotation;
  return transform()->rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
  if (!Accept(p, "position")) return;
  Transform* t = transform();
  t->SetPosition(p);
  if (detail::BodyRec* rec = link_.ptr; rec && rec->poseKnown) {
    // Read back after the transform was set, because the teleport takes a full pose and the
    // rotation must stay as it is.
    detail::Pose pose{t->position(), t->rotation()};
    rec->world->TeleportBody(rec, pose);
    rec->written = pose;
  }
}

void Rigidbody::SetRotation(const Quaternion& q) {
  Transform* t = transform();
  // Normalised first, so a scaled quaternion still gives a pure rotation.
  t->SetRotation(q.normalized());
  if (detail::BodyRec* rec = link_.ptr; rec && rec->poseKnown) {
    detail::Pose pose{t->position(), t->rotation()};
    rec->world->TeleportBody(rec, pose);
    rec->written = pose;
  }
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!Accept(p, "position")) return;
  // Only a target is stored, so position() does not change yet, and a second call before the next
  // step replaces the first. The rotation target is separate, so either can be set alone.
  if (link_.ptr) link_.ptr->movePosition = p;
  else transform()->SetPosition(p);
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (link_.ptr) link_.ptr->moveRotation = q.normalized();
  else transform()->SetRotation(q.normalized());
}

// --- switches -------------------------------------------------------------------------------------

void Rigidbody::SetDrag(float drag) { settings_.drag = std::isfinite(drag) ? std::max(0.0f, drag) : settings_.drag; }

void Rigidbody::SetAngularDrag(float angularDrag) {
  // A non-finite value keeps the old damping, while a negative one becomes 0.
  settings_.angularDrag = std::isfinite(angularDrag) ? std::max(0.0f, angularDrag) : settings_.angularDrag;
}

void Rigidbody::SetMaxAngularVelocity(float value) {
  // Only NaN is refused; infinity passes and leaves the spin without a cap.
  if (!std::isnan(value)) settings_.maxAngularVelocity = std::max(0.0f, value);
}

void Rigidbody::SetUseGravity(bool use) {
  settings_.useGravity = use;
  if (link_.ptr) link_.ptr->world->ApplyBodyFlags(link_.ptr);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Repeating the current value must not mark the body as changed or force a sync.
  if (settings_.isKinematic == kinematic) return;
  settings_.isKinematic = kinematic;
  Changed(true);
  // The switch takes effect at once, so that the next forces and velocities see it.
  if (link_.ptr) link_.ptr->world->SyncStructure();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  settings_.constraints = constraints;
  if (link_.ptr) link_.ptr->world->ApplyBodyFlags(link_.ptr);
}

}  // namespace eng

KV_COMPONENT(eng::Rigidbody, "Rigidbody");
