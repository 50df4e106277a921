/*
 * Gathers vertices in shared arrays and triangles in one index list per material, then turns them
 * into an engine mesh. UseMaterial picks the list that later Triangle, Quad and Append calls fill.
 * Material i always belongs to sub-mesh i, which is what lets materialList() describe the result
 * of Build().
 */
#include "tools/track_builder/mesh_builder.h"

namespace game::trackbuilder {

void MeshBuilder::UseMaterial(const std::string& material) {
  // A material used before is selected again, so returning to it adds no second sub-mesh.
  for (std::size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i] == material) {
      current_ = int(i);
      return;
    }
  materials_.push_back(material);
  subMeshes_.emplace_back();
  current_ = int(materials_.size()) - 1;
}

std::uint32_t MeshBuilder::Vertex(const eng::Vector3& p, const eng::Vector2& uv, const eng::Vector2& uv2) {
  positions_.push_back(p);
  uv_.push_back(uv);
  uv2_.push_back(uv2);
  return std::uint32_t(positions_.size() - 1);
}

void MeshBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // This must come before the reference is taken, since it adds the first list.
  if (current_ < 0) UseMaterial("concrete");
  auto& s = subMeshes_[std::size_t(current_)];
  s.push_back(a);
  s.push_back(b);
  s.push_back(c);
}

void MeshBuilder::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, bool twoSided) {
  Triangle(a, b, c);
  Triangle(a, c, d);
  if (twoSided) {
    Triangle(a, c, b);
    Triangle(a, d, c);
  }
}

void MeshBuilder::Append(const eng::Mesh& mesh, const eng::Matrix4x4& m) {
  // Taken before the vertices are added: with 24 already stored, the mesh's index 0 becomes 24.
  // All its sub-meshes merge into the current material.
  const auto base = std::uint32_t(positions_.size());
  const auto& v = mesh.vertices();
  const auto& uv = mesh.uv();
  const auto& uv2 = mesh.uv2();
  for (std::size_t i = 0; i < v.size(); ++i) {
    eng::Vector2 t = i < uv.size() ? uv[i] : eng::Vector2{};
    // A vertex without a second uv gets its first one.
    Vertex(m.MultiplyPoint3x4(v[i]), t, i < uv2.size() ? uv2[i] : t);
  }
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.triangles(s);
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) Triangle(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
  }
}

std::string MeshBuilder::materialList() const {
  std::string out;
  for (const std::string& m : materials_) out += (out.empty() ? "" : ",") + m;
  return out;
}

std::shared_ptr<eng::Mesh> MeshBuilder::Build(const std::string& name) const {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = name;
  mesh->SetVertices(positions_);
  mesh->SetUV(uv_);
  mesh->SetUV2(uv2_);
  mesh->SetSubMeshCount(int(subMeshes_.size()));
  for (std::size_t s = 0; s < subMeshes_.size(); ++s) mesh->SetTriangles(subMeshes_[s], int(s));
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace game::trackbuilder
