#pragma once
// A soft dark patch on the ground under an object (a car): a flat quad with a radial falloff, lying
// at height `groundY` (world, m) under the object's position and turned with the object's heading.
// It fades out as the object rises: fully visible on the ground, gone at `fadeHeight` above it.
// The game keeps groundY up to date (from its wheel contacts); drawn only when the quality level
// has shadows. Main thread only.
#include <memory>

#include "engine/math/vector2.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace eng {

class BlobShadow : public Renderer {
 public:
  BlobShadow();
  BlobShadow(const BlobShadow& other);
  /// Enter and leave the world's DrawRegistry.
  void OnEnable() override;
  void OnDisable() override;

  Vector2 size{2.0f, 4.4f};  ///< m across (x) and along (z) the object
  float opacity = 0.6f;      ///< 0..1 on the ground
  float groundY = 0.0f;      ///< m, world
  float fadeHeight = 3.0f;   ///< m above the ground where the shadow has faded out
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Renderer>(v);
    v("size", &BlobShadow::size);
    v("opacity", &BlobShadow::opacity);
    v("groundY", &BlobShadow::groundY);
    v("fadeHeight", &BlobShadow::fadeHeight);
  }

  /// The material as drawn this frame (alpha set from the height); shared quad mesh.
  const std::shared_ptr<Material>& PrepareMaterial(float objectY);
  static const std::shared_ptr<Mesh>& QuadMesh();

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace eng
