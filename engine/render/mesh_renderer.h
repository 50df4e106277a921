#pragma once
// Mesh filters hold the mesh an object shows; mesh renderers draw it, sub-mesh i with material i
// (the last material repeats when there are fewer). Shared materials are the ones assigned;
// material()/materials() give this renderer its own copies on first use (later changes of the shared
// material no longer reach it). A clone of an object gets its own copies of instance materials and
// shares the shared ones. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace eng {

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other);

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// The first material as this renderer's own copy (made on first use; null without materials).
  Material* material();
  /// Every material as this renderer's own copy.
  const std::vector<std::shared_ptr<Material>>& materials();
  /// Replaces the first material by a copy of `m` owned by this renderer.
  void SetMaterial(const Material& m);
  bool hasInstanceMaterials() const { return instanced_; }
  /// The object's MeshFilter (found once and kept while it lives; null when it has none).
  MeshFilter* filter() const;
  /// Enter and leave the world's DrawRegistry.
  void OnEnable() override;
  void OnDisable() override;
  /// The registry finds the renderer's cull group again.
  void OnTransformParentChanged() override;

  template <class V>
  static void Fields(V& v) { ReflectBase<Renderer>(v); }

 private:
  void MakeInstances();

  std::vector<std::shared_ptr<Material>> materials_;
  bool instanced_ = false;
  mutable Ref<MeshFilter> filter_;  // not copied: a clone finds its own
};

}  // namespace eng
