#pragma once
// Collects triangles into sub-meshes (one per material name) and gives the finished mesh. Strips
// and quads are wound clockwise seen from the side they face, as the renderer expects; two-sided
// parts add both windings. The second texture coordinates default to the first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/mesh.h"

namespace game {

class MeshBuilder {
 public:
  /// Starts (or continues) the sub-mesh drawn with that material.
  void UseMaterial(const std::string& material);
  /// Adds a vertex; its index.
  std::uint32_t Vertex(const eng::Vector3& p, const eng::Vector2& uv, const eng::Vector2& uv2);
  std::uint32_t Vertex(const eng::Vector3& p, const eng::Vector2& uv) { return Vertex(p, uv, uv); }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  /// A quad a-b-c-d going clockwise seen from its front.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, bool twoSided = false);
  /// Appends another mesh placed by `m` (every sub-mesh into the current material).
  void Append(const eng::Mesh& mesh, const eng::Matrix4x4& m);
  /// The same, with the second texture coordinates given from each placed vertex and its normal.
  void Append(const eng::Mesh& mesh, const eng::Matrix4x4& m,
              const std::function<eng::Vector2(const eng::Vector3& position, const eng::Vector3& normal)>& uv2);
  /// A quad a-b-c-d whose front faces `outward` (the winding is chosen to match).
  void Face(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, const eng::Vector3& d,
            const eng::Vector3& outward, const eng::Vector2& uvScale = {1, 1});

  bool empty() const { return positions_.empty(); }
  /// The materials in sub-mesh order, joined with commas (ContentMesh::materials).
  std::string materialList() const;
  /// The finished mesh, normals recalculated.
  std::shared_ptr<eng::Mesh> Build(const std::string& name) const;

 private:
  std::vector<eng::Vector3> positions_;
  std::vector<eng::Vector2> uv_, uv2_;
  std::vector<std::string> materials_;
  std::vector<std::vector<std::uint32_t>> subMeshes_;
  int current_ = -1;
};

}  // namespace game
