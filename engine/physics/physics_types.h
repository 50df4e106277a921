#pragma once
// Small value types shared by the physics components and queries.
#include <cstdint>

namespace eng {

/// How AddForce and its relatives interpret their vector.
enum class ForceMode : int {
  Force = 0,           ///< N (torques: N·m), spread over the step: Δv = F / m · dt
  Impulse = 1,         ///< N·s (torques: N·m·s): Δv = J / m
  VelocityChange = 2,  ///< m/s (torques: rad/s), mass ignored: Δv = v
  Acceleration = 5,    ///< m/s² (torques: rad/s²), mass ignored: Δv = a · dt
};

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : int {
  UseGlobal = 0,  ///< follow Physics::queriesHitTriggers (on by default)
  Ignore = 1,
  Collide = 2,
};

/// Per-axis freezes of a rigid body, as bit flags in world axes. The values are the engine's
/// serialised ones (freezing position x and z is 2 | 8 = 10).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) | int(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) & int(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) { return (int(set) & int(flag)) == int(flag); }

/// Axis of a capsule in its object's local space.
enum class CapsuleDirection : int { X = 0, Y = 1, Z = 2 };

namespace detail {

/// A pointer to the physics world's record of a component. Copying a component (cloning an
/// object tree) must not copy its registration, so copies start unlinked.
template <class T>
struct RuntimeLink {
  T* ptr = nullptr;
  RuntimeLink() = default;
  RuntimeLink(const RuntimeLink&) {}
  RuntimeLink& operator=(const RuntimeLink&) { return *this; }
};

}  // namespace detail
}  // namespace eng
