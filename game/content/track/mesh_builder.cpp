/*
 * Gathers vertices and triangle indices and turns them into an eng::Mesh with one sub-mesh per
 * material name. Positions and both sets of texture coordinates are parallel arrays shared by all
 * sub-meshes, while each triangle goes to the material chosen last. Quad, Face and Append all end
 * in Vertex and Triangle, which keep those arrays in step.
 */
#include "game/content/track/mesh_builder.h"

namespace game {

void MeshBuilder::UseMaterial(const std::string& material) {
  for (std::size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i] == material) {
      // Returning to an earlier material continues its index list, so a name never gets two
      // sub-meshes.
      current_ = int(i);
      return;
    }
  materials_.push_back(material);
  // Grows together with materials_, so one index serves both lists.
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
  // Triangles added before any UseMaterial call go to "concrete", as current_ is still -1 and
  // cannot index a sub-mesh.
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
  // Taken before any vertex is added: the other mesh counts its indices from 0, so with 100
  // vertices already here its index 2 becomes 102.
  const auto base = std::uint32_t(positions_.size());
  const auto& v = mesh.vertices();
  const auto& uv = mesh.uv();
  const auto& uv2 = mesh.uv2();
  for (std::size_t i = 0; i < v.size(); ++i) {
    eng::Vector2 t = i < uv.size() ? uv[i] : eng::Vector2{};
    Vertex(m.MultiplyPoint3x4(v[i]), t, i < uv2.size() ? uv2[i] : t);
  }
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.triangles(s);
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) Triangle(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
  }
}

void MeshBuilder::Append(const eng::Mesh& mesh, const eng::Matrix4x4& m,
                         const std::function<eng::Vector2(const eng::Vector3&, const eng::Vector3&)>& uv2) {
  const auto base = std::uint32_t(positions_.size());
  // Fills in default second coordinates, which the loop below overwrites from base onwards; base
  // therefore has to be read before this call.
  Append(mesh, m);
  const auto& normals = mesh.normals();
  for (std::size_t i = 0; i < mesh.vertices().size(); ++i) {
    const eng::Vector3 n = i < normals.size() ? m.MultiplyVector(normals[i]).normalized() : eng::Vector3::up;
    uv2_[base + i] = uv2(positions_[base + i], n);
  }
}

void MeshBuilder::Face(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, const eng::Vector3& d,
                       const eng::Vector3& outward, const eng::Vector2& uvScale) {
  const std::uint32_t ia = Vertex(a, {0, 0}), ib = Vertex(b, {0, uvScale.y}), ic = Vertex(c, {uvScale.x, uvScale.y}),
                      id = Vertex(d, {uvScale.x, 0});
  // With a = (0,0,0), b = (0,0,1), c = (1,0,1) the cross product is (0,1,0): an upward `outward`
  // keeps the order a-b-c-d, a downward one gives a-d-c-b. Texture coordinates stay with their
  // corners either way.
  if (eng::Vector3::Dot(eng::Vector3::Cross(b - a, c - a), outward) >= 0) Quad(ia, ib, ic, id);
  else Quad(ia, id, ic, ib);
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
  // A material that received no triangles still gets its empty sub-mesh, which keeps the numbering
  // equal to materialList.
  for (std::size_t s = 0; s < subMeshes_.size(); ++s) mesh->SetTriangles(subMeshes_[s], int(s));
  // Needs the positions and triangles set above, since normals are derived from them.
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace game
