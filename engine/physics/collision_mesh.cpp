/*
 * Checks triangle data once, on creation, so that later code can use the stored indices without
 * testing them again. The ray hit helpers turn a point into barycentric weights and those weights
 * into a second texture coordinate. shapeData lends the same arrays to Bullet by pointer and
 * builds the tree over them on its first call, so the arrays must not change or move while that
 * data exists.
 */
#include "engine/physics/collision_mesh.h"

#include <cmath>
#include <limits>

#include "engine/physics/detail/physics_impl.h"

namespace eng {

std::shared_ptr<const CollisionMesh> CollisionMesh::Create(std::vector<Vector3> vertices, std::vector<int> triangles,
                                                           std::vector<Vector2> uv2, std::string* error) {
  auto fail = [&](std::string message) -> std::shared_ptr<const CollisionMesh> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  // Counts and indices are handled as int from here on, so larger arrays could not be addressed.
  constexpr std::size_t kMaxCount = std::size_t(std::numeric_limits<int>::max());
  if (triangles.empty()) return fail("a collision mesh needs at least one triangle");
  if (triangles.size() % 3 != 0)
    return fail("the index count " + std::to_string(triangles.size()) + " is not a multiple of 3");
  if (vertices.size() > kMaxCount || triangles.size() > kMaxCount) return fail("the mesh is too large");
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vector3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return fail("vertex " + std::to_string(i) + " is not finite");
  }
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    int index = triangles[i];
    if (index < 0 || std::size_t(index) >= vertices.size())
      return fail("index " + std::to_string(i) + " (" + std::to_string(index) + ") is outside the " +
                  std::to_string(vertices.size()) + " vertices");
  }
  if (!uv2.empty() && uv2.size() != vertices.size())
    return fail("the second texture coordinates (" + std::to_string(uv2.size()) + ") do not match the " +
                std::to_string(vertices.size()) + " vertices");
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<CollisionMesh> mesh(new CollisionMesh());
  mesh->vertices_ = std::move(vertices);
  mesh->triangles_ = std::move(triangles);
  mesh->uv2_ = std::move(uv2);
  return mesh;
}

CollisionMesh::~CollisionMesh() = default;

Vector3 CollisionMesh::Barycentric(int triangle, const Vector3& point) const {
  if (triangle < 0 || triangle >= triangleCount()) return Vector3(1, 0, 0);
  const Vector3& a = vertices_[triangles_[3 * triangle]];
  const Vector3& b = vertices_[triangles_[3 * triangle + 1]];
  const Vector3& c = vertices_[triangles_[3 * triangle + 2]];
  Vector3 e1 = b - a, e2 = c - a, ap = point - a;
  // Least-squares solution of ap = v * e1 + w * e2, which drops the part of ap off the plane. With
  // a = (0,0,0), b = (2,0,0), c = (0,2,0) and point (1,0.5,3): d00 = d11 = 4, d01 = 0, d20 = 2,
  // d21 = 1, so v = 0.5, w = 0.25 and a's weight is 0.25.
  float d00 = Vector3::Dot(e1, e1), d01 = Vector3::Dot(e1, e2), d11 = Vector3::Dot(e2, e2);
  float d20 = Vector3::Dot(ap, e1), d21 = Vector3::Dot(ap, e2);
  float denom = d00 * d11 - d01 * d01;
  // denom is near zero when the corners lie on one line. The negated test also catches NaN.
  if (!(std::fabs(denom) > 1e-20f)) return Vector3(1, 0, 0);
  float v = (d11 * d20 - d01 * d21) / denom;
  float w = (d00 * d21 - d01 * d20) / denom;
  return Vector3(1.0f - v - w, v, w);
}

Vector2 CollisionMesh::InterpolateUV2(int triangle, const Vector3& w) const {
  if (uv2_.empty() || triangle < 0 || triangle >= triangleCount()) return Vector2::zero;
  const Vector2& a = uv2_[triangles_[3 * triangle]];
  const Vector2& b = uv2_[triangles_[3 * triangle + 1]];
  const Vector2& c = uv2_[triangles_[3 * triangle + 2]];
  return a * w.x + b * w.y + c * w.z;
}

detail::MeshShapeData& CollisionMesh::shapeData() const {
  if (!shapeData_) {
    static_assert(sizeof(Vector3) == 3 * sizeof(btScalar), "vertices are handed to Bullet as packed floats");
    auto data = std::make_unique<detail::MeshShapeData>();
    data->array = std::make_unique<btTriangleIndexVertexArray>(
        triangleCount(), const_cast<int*>(triangles_.data()), int(3 * sizeof(int)), int(vertices_.size()),
        reinterpret_cast<btScalar*>(const_cast<Vector3*>(vertices_.data())), int(sizeof(Vector3)));
    // The tree reads vertices through data->array, so the array must outlive it.
    data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true, true);
    data->edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(data->bvh.get(), data->edges.get());
    // Stored last, so an exception during the build leaves no half-made data behind.
    shapeData_ = std::move(data);
  }
  return *shapeData_;
}

}  // namespace eng
