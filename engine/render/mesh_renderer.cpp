#include "engine/render/mesh_renderer.h"

#include "engine/core/type_registry.h"
#include "engine/render/draw_registry.h"

namespace eng {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Renderer(other), materials_(other.materials_), instanced_(other.instanced_) {
  if (instanced_)
    for (auto& m : materials_)
      if (m) m = std::make_shared<Material>(*m);
}

MeshFilter* MeshRenderer::filter() const {
  if (MeshFilter* f = filter_.get()) return f;
  MeshFilter* f = GetComponent<MeshFilter>();
  filter_ = f;
  return f;
}

void MeshRenderer::OnEnable() { DrawRegistry::Enabled(this); }
void MeshRenderer::OnDisable() { DrawRegistry::Disabled(this); }
void MeshRenderer::OnTransformParentChanged() { DrawRegistry::ParentChanged(this); }

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  instanced_ = false;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) materials_.push_back(std::move(material));
  else materials_[0] = std::move(material);
  instanced_ = false;
}

void MeshRenderer::MakeInstances() {
  if (instanced_) return;
  // Null slots stay null, so the other materials keep their sub-mesh index.
  for (auto& m : materials_)
    if (m) m = std::make_shared<Material>(*m);
  instanced_ = true;
}

Material* MeshRenderer::material() {
  MakeInstances();
  return materials_.empty() ? nullptr : materials_[0].get();
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
  MakeInstances();
  return materials_;
}

void MeshRenderer::SetMaterial(const Material& m) {
  // This sets the flag even for an empty list, so the copy stored below is not copied again by a
  // later material() call.
  MakeInstances();
  auto copy = std::make_shared<Material>(m);
  if (materials_.empty()) materials_.push_back(std::move(copy));
  else materials_[0] = std::move(copy);
}

}  // namespace eng

KV_COMPONENT(eng::MeshFilter, "MeshFilter");
KV_COMPONENT(eng::MeshRenderer, "MeshRenderer");
