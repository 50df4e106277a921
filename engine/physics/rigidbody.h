#pragma once
// A rigid body: makes its object (with the colliders on it and its children) move under gravity,
// forces and contacts. The physics world integrates it once per fixed step and writes the pose
// back into the object's transform; moving the transform between steps teleports the body.
//
// Frames: velocities, forces and points are in world axes unless a name says Relative (local
// axes of the body). The centre of mass is in the body's local space (metres, unscaled); the
// inertia tensor is diagonal in the body's axes.
//
// Timing: forces, torques, impulses and velocity changes added during a fixed step's callbacks act
// in that step's integration, on top of the velocity as it stands then; a velocity or angular
// velocity set directly holds as set through the integration, apart from gravity, those forces,
// damping and contacts. Bodies never sleep.
//
// Damping: each step the linear velocity is multiplied by max(0, 1 − drag · dt) and the angular
// velocity by max(0, 1 − angularDrag · dt) before the step's forces and gravity are added; the
// angular speed is then capped at maxAngularVelocity.
#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"

namespace eng {

class PhysicsWorld;

namespace detail {
struct BodyRec;
class PhysicsWorldImpl;
}  // namespace detail

/// The settings of a rigid body (what a clone copies).
struct RigidbodySettings {
  float mass = 1.0f;            ///< kg, at least 1e-7
  float drag = 0.0f;            ///< linear damping, 1/s
  float angularDrag = 0.05f;    ///< angular damping, 1/s
  float maxAngularVelocity = 7.0f;  ///< rad/s
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  /// Set explicitly; otherwise derived from the colliders (uniform density).
  std::optional<Vector3> centerOfMass;  ///< m, local
  std::optional<Vector3> inertiaTensor; ///< kg·m², diagonal in the body's axes
};

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  /// A copy has the same settings, zero velocities and no pending forces.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  const RigidbodySettings& settings() const { return settings_; }

  // Mass properties ------------------------------------------------------------------------
  /// kg.
  float mass() const { return settings_.mass; }
  /// Non-finite values are ignored; values below 1e-7 become 1e-7. A tensor that was derived from
  /// the colliders scales with the mass; one set explicitly stays as set.
  void SetMass(float mass);
  /// Centre of mass in local space (m): the explicit one, or the colliders' (origin without any,
  /// and while the body is not in physics).
  Vector3 centerOfMass() const;
  /// Moves the centre of mass without moving the body (the transform stays where it is).
  void SetCenterOfMass(const Vector3& localPoint);
  /// Back to the centre of mass of the colliders.
  void ResetCenterOfMass();
  /// The centre of mass in world space (m).
  Vector3 worldCenterOfMass() const;
  /// Diagonal inertia tensor in the body's axes (kg·m²): the explicit one, or that of the solid
  /// colliders about the centre of mass (products of inertia dropped), or 0.4 · mass on each axis
  /// for a body without solid colliders (and while the body is not in physics).
  Vector3 inertiaTensor() const;
  /// Components must be finite and not negative (otherwise ignored); 0 locks rotation about an axis.
  void SetInertiaTensor(const Vector3& tensor);
  void ResetInertiaTensor();

  // Velocities -----------------------------------------------------------------------------
  /// Linear velocity of the centre of mass, world axes (m/s).
  Vector3 velocity() const;
  void SetVelocity(const Vector3& velocity);
  /// World axes (rad/s).
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& angularVelocity);
  /// Velocity of the body at a world point: v + ω × (point − worldCenterOfMass) (m/s).
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  /// Velocity of the body at a point given in its local space, in world axes (m/s).
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  // Forces ---------------------------------------------------------------------------------
  // Ignored by kinematic bodies and bodies that are not in physics.
  /// At the centre of mass, world axes.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// At the centre of mass, the body's local axes.
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// At a world point: the force plus the torque (point − worldCenterOfMass) × force.
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  /// World axes (N·m in Force mode).
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  /// The body's local axes.
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // Pose -----------------------------------------------------------------------------------
  /// The body's pose as the physics world holds it (the transform's between steps).
  Vector3 position() const;
  Quaternion rotation() const;
  /// Teleports body and transform; velocities are kept.
  void SetPosition(const Vector3& position);
  void SetRotation(const Quaternion& rotation);
  /// Kinematic bodies travel there during the next step (pushing what is in the way); dynamic
  /// bodies are placed there at its start.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  // Switches -------------------------------------------------------------------------------
  /// 1/s.
  float drag() const { return settings_.drag; }
  void SetDrag(float drag);
  /// 1/s.
  float angularDrag() const { return settings_.angularDrag; }
  void SetAngularDrag(float angularDrag);
  /// rad/s.
  float maxAngularVelocity() const { return settings_.maxAngularVelocity; }
  void SetMaxAngularVelocity(float value);
  bool useGravity() const { return settings_.useGravity; }
  void SetUseGravity(bool use);
  /// A kinematic body is moved only by its transform (or MovePosition); it pushes dynamic bodies
  /// and ignores forces. Switching back to dynamic starts from rest.
  bool isKinematic() const { return settings_.isKinematic; }
  void SetIsKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return settings_.constraints; }
  void SetConstraints(RigidbodyConstraints constraints);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::PhysicsWorldImpl;
  friend class PhysicsWorld;

  /// What a body holds while it is not in a physics world (inactive object, disabled component).
  struct OfflineState {
    Vector3 velocity;
    Vector3 angularVelocity;
  };

  void Changed(bool massProperties);
  /// The world's record with its structure brought up to date; null while not in physics.
  detail::BodyRec* SyncedRecord() const;

  RigidbodySettings settings_;
  OfflineState offline_;
  detail::RuntimeLink<detail::BodyRec> link_;
};

}  // namespace eng
