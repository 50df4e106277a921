#pragma once
// Triangle data for mesh colliders: vertex positions, triangle index triples and an optional
// second texture coordinate per vertex (read back by ray hits). Immutable once created, shared by
// every collider (and clone) that uses it; the acceleration structure is built on first use.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {

namespace detail {
struct MeshShapeData;
}

class CollisionMesh {
 public:
  /// Checks and takes the data. Refused (null, with the reason in `error`): no triangles, an
  /// index count that is not a multiple of 3, an index outside the vertices, a non-finite vertex,
  /// or a second-coordinate channel whose length is neither 0 nor the vertex count.
  static std::shared_ptr<const CollisionMesh> Create(std::vector<Vector3> vertices, std::vector<int> triangles,
                                                     std::vector<Vector2> uv2 = {}, std::string* error = nullptr);
  ~CollisionMesh();
  CollisionMesh(const CollisionMesh&) = delete;
  CollisionMesh& operator=(const CollisionMesh&) = delete;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  /// Index triples, one per triangle.
  const std::vector<int>& triangles() const { return triangles_; }
  /// Second texture coordinate per vertex; empty when the mesh has none.
  const std::vector<Vector2>& uv2() const { return uv2_; }
  int triangleCount() const { return int(triangles_.size() / 3); }
  bool hasUV2() const { return !uv2_.empty(); }

  /// The barycentric weights of `point` (mesh space, projected onto the triangle's plane) for
  /// triangle `triangle`; (1, 0, 0) for a degenerate triangle.
  Vector3 Barycentric(int triangle, const Vector3& point) const;
  /// The second texture coordinate interpolated with barycentric weights; zero without a channel.
  Vector2 InterpolateUV2(int triangle, const Vector3& barycentric) const;

  /// The physics engine's shape data, built on first use (internal).
  detail::MeshShapeData& shapeData() const;

 private:
  CollisionMesh() = default;
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
  std::vector<Vector2> uv2_;
  mutable std::unique_ptr<detail::MeshShapeData> shapeData_;
};

}  // namespace eng
