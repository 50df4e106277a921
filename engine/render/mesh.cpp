/*
 * Keeps the CPU mesh lists, its bounds and its revision in step. Setters store their list
 * unchecked and then call Touch(), so lists may disagree in length while a mesh is being built;
 * Validate() is the place where they are compared. Setting vertices also refreshes the bounds,
 * whereas normals change only when set or when RecalculateNormals() is called.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>

namespace eng {

std::uint64_t Mesh::NextRevision() {
  // One counter serves all meshes. It starts at 1, so the initial revision 0 of a GpuMesh matches
  // no fresh mesh.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

void Mesh::Touch() { revision_ = NextRevision(); }

const std::vector<std::uint32_t>& Mesh::triangles(int subMesh) const {
  // Static, so that a reference can be returned for an index out of range.
  static const std::vector<std::uint32_t> kEmpty;
  if (subMesh < 0 || subMesh >= int(subMeshes_.size())) return kEmpty;
  return subMeshes_[std::size_t(subMesh)];
}

std::size_t Mesh::triangleCount() const {
  std::size_t n = 0;
  for (const auto& s : subMeshes_) n += s.size() / 3;
  return n;
}

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  RecalculateBounds();
  Touch();
}
void Mesh::SetNormals(std::vector<Vector3> v) { normals_ = std::move(v); Touch(); }
void Mesh::SetUV(std::vector<Vector2> v) { uv_ = std::move(v); Touch(); }
void Mesh::SetUV2(std::vector<Vector2> v) { uv2_ = std::move(v); Touch(); }
void Mesh::SetColors(std::vector<Color32> v) { colors_ = std::move(v); Touch(); }

void Mesh::SetSubMeshCount(int count) {
  // Shrinking discards the lists at the end; growing adds empty ones.
  subMeshes_.resize(std::size_t(std::max(0, count)));
  Touch();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
  if (subMesh < 0) return;
  // Setting sub-mesh 2 on a mesh that has one leaves sub-mesh 1 present but empty.
  if (subMesh >= int(subMeshes_.size())) subMeshes_.resize(std::size_t(subMesh) + 1);
  subMeshes_[std::size_t(subMesh)] = std::move(indices);
  Touch();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  uv2_.clear();
  colors_.clear();
  subMeshes_.clear();
  bounds_ = Bounds();
  Touch();
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3::zero);
  for (const auto& s : subMeshes_) {
    for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
      std::uint32_t a = s[i], b = s[i + 1], c = s[i + 2];
      // Validate() may not have run yet, so triangles with bad indices are skipped here.
      if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
      // Clockwise front faces (seen from the front, left-handed): the normal is (b-a) x (c-a).
      Vector3 f = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      // The cross product is left unnormalized: its length is twice the triangle's area, which
      // gives larger triangles more weight. For a=(0,0,0), b=(0,0,1), c=(1,0,0) it is (0,1,0).
      n[a] += f;
      n[b] += f;
      n[c] += f;
    }
  }
  // Vertices in no triangle, or whose sums cancel out, have no direction to normalize and get up.
  for (Vector3& v : n) v = v.sqrMagnitude() > 0 ? v.normalized() : Vector3::up;
  normals_ = std::move(n);
  Touch();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starting from the first vertex, not zero, keeps the origin out of the box unless the mesh
  // reaches it.
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  // Centre and full size: x from -1 to 3 gives centre 1 and size 4.
  bounds_ = Bounds((lo + hi) * 0.5f, hi - lo);
}

std::string Mesh::Validate() const {
  std::size_t n = vertices_.size();
  if (n > kMaxVertices) return "too many vertices";
  auto badLength = [n](std::size_t len) { return len != 0 && len != n; };
  if (badLength(normals_.size())) return "normal count differs from vertex count";
  if (badLength(uv_.size())) return "uv count differs from vertex count";
  if (badLength(uv2_.size())) return "uv2 count differs from vertex count";
  if (badLength(colors_.size())) return "colour count differs from vertex count";
  for (std::size_t s = 0; s < subMeshes_.size(); ++s) {
    if (subMeshes_[s].size() % 3 != 0) return "sub-mesh " + std::to_string(s) + ": index count not a multiple of 3";
    for (std::uint32_t i : subMeshes_[s])
      if (i >= n) return "sub-mesh " + std::to_string(s) + ": index " + std::to_string(i) + " out of range";
  }
  return {};
}

}  // namespace eng
