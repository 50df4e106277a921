#pragma once
// Triangle meshes on the CPU side: positions, normals, two texture-coordinate sets, vertex colours
// and one index list per sub-mesh (each sub-mesh is drawn with the material of the same index).
// Meshes are shared through std::shared_ptr; every change bumps revision() so the renderer
// re-uploads. A mesh marked dynamic is expected to change every frame (ribbons, particles) and is
// streamed rather than kept. Units: metres for positions. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {

class Mesh {
 public:
  /// Largest vertex count a mesh may hold (32-bit indices are used throughout).
  static constexpr std::size_t kMaxVertices = 1u << 24;

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Vector2>& uv2() const { return uv2_; }
  const std::vector<Color32>& colors() const { return colors_; }
  /// Triangle list of one sub-mesh (three indices per triangle).
  const std::vector<std::uint32_t>& triangles(int subMesh = 0) const;
  int subMeshCount() const { return int(subMeshes_.size()); }
  /// Triangles of every sub-mesh.
  std::size_t triangleCount() const;

  /// Attribute lists other than the positions are either empty or as long as the positions.
  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> v);
  void SetUV(std::vector<Vector2> v);
  void SetUV2(std::vector<Vector2> v);
  void SetColors(std::vector<Color32> v);
  void SetSubMeshCount(int count);
  /// Sets the triangle list of a sub-mesh (grows the sub-mesh count as needed).
  void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
  /// Empties every list.
  void Clear();

  /// Smooth normals from the triangles (area-weighted).
  void RecalculateNormals();
  /// Object-space box around the positions.
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }
  /// Changes with every change; unique across meshes, so an assigned mesh never repeats an old value.
  std::uint64_t revision() const { return revision_; }

  /// Empty when the mesh can be drawn; otherwise what is wrong (an attribute list of the wrong
  /// length, an index out of range, an index count not a multiple of three).
  std::string Validate() const;

 private:
  void Touch();

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Vector2> uv2_;
  std::vector<Color32> colors_;
  std::vector<std::vector<std::uint32_t>> subMeshes_;
  Bounds bounds_;
  bool dynamic_ = false;
  std::uint64_t revision_ = NextRevision();
  static std::uint64_t NextRevision();
};

}  // namespace eng
