#pragma once
// A static triangle-mesh collider (track surfaces, the car body mesh of the decal editor). Ray
// hits on it report the triangle, the barycentric weights and the interpolated second texture
// coordinate. Triangles are hit from both sides. Meshes collide with boxes, spheres and capsules,
// not with other meshes; on a rigid body a mesh moves with the body, pushes what it touches and
// adds no mass (give moving bodies primitive colliders).
#include <memory>

#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"

namespace eng {

class MeshCollider : public Collider {
 public:
  /// The triangles, in the object's local space (scaled by the object's scale); null for none.
  const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mesh_ = std::move(mesh);
    MarkChanged();
  }

 private:
  std::shared_ptr<const CollisionMesh> mesh_;
};

}  // namespace eng
