#pragma once
// The result of a ray cast.
#include <string>

#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// How much of a hit a ray cast works out. Texture coordinates cost a look-up and a blend per mesh
/// hit; callers that never read them (a wheel probing the road every step) skip them.
enum class RaycastDetail { Full, NoTextureCoordinates };

struct RaycastHit {
  Vector3 point;         ///< world point where the ray met the collider
  Vector3 normal;        ///< unit surface normal there, facing the ray's origin side
  float distance = 0.0f; ///< m from the ray's origin
  /// Index of the hit triangle (indices 3i, 3i+1, 3i+2 of the mesh); -1 off meshes.
  int triangleIndex = -1;
  /// Weights of the hit triangle's three vertices at the hit point (mesh hits only).
  Vector3 barycentricCoordinate;
  /// The mesh's second texture coordinate interpolated at the hit point; zero off meshes, on
  /// meshes without a second channel and for queries made with RaycastDetail::NoTextureCoordinates.
  Vector2 textureCoord2;

  /// The collider that was hit; null once it has been destroyed.
  Collider* collider() const;
  /// The rigid body the collider moves with, or null.
  Rigidbody* rigidbody() const;
  /// The rigid body's transform when the collider has one, else the collider's own transform.
  Transform* transform() const;
  /// The collider's object.
  GameObject* gameObject() const;
  /// The collider's object's tag (the surface tag) and layer; empty and -1 once the collider is gone.
  std::string tag() const;
  int layer() const;

  /// Set by the queries.
  void SetColliders(Collider* collider, Rigidbody* rigidbody);

 private:
  Ref<Collider> collider_;
  Ref<Rigidbody> rigidbody_;
};

}  // namespace eng
