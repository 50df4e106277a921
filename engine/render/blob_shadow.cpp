#include "engine/render/blob_shadow.h"

#include "engine/core/type_registry.h"
#include "engine/render/draw_registry.h"

#include <algorithm>
#include <cmath>

#include "engine/render/procedural_mesh.h"

namespace eng {
namespace {

std::shared_ptr<Texture2D> FalloffTexture() {
  static std::shared_ptr<Texture2D> tex = [] {
    const int n = 64;
    auto t = std::make_shared<Texture2D>(n, n);
    t->SetName("Blob shadow");
    t->SetWrapMode(TextureWrapMode::Clamp);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Samples at pixel centres, mapped to -1..1, which keeps the patch symmetric: x = 0 gives
        // -0.984 and x = 63 gives 0.984.
        float dx = (float(x) + 0.5f) / float(n) * 2 - 1, dy = (float(y) + 0.5f) / float(n) * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        // Smoothstep levels the slope at the centre and the rim, so no edge shows; d = 0.75 gives
        // a = 0.25, which becomes 0.156.
        a = a * a * (3 - 2 * a);
        t->SetPixel(x, y, Color32(0, 0, 0, std::uint8_t(a * 255 + 0.5f)));
      }
    return t;
  }();
  return tex;
}

std::shared_ptr<Material> NewMaterial() {
  auto m = std::make_shared<Material>("Unlit/Transparent");
  m->name = "Blob shadow";
  m->SetMainTexture(FalloffTexture());
  return m;
}

}  // namespace

BlobShadow::BlobShadow() : material_(NewMaterial()) {}

void BlobShadow::OnEnable() { DrawRegistry::Enabled(this); }
void BlobShadow::OnDisable() { DrawRegistry::Disabled(this); }

// The copy gets a material of its own; with a shared one, preparing either shadow would change the
// alpha of both.
BlobShadow::BlobShadow(const BlobShadow& other)
    : Renderer(other),
      size(other.size),
      opacity(other.opacity),
      groundY(other.groundY),
      fadeHeight(other.fadeHeight),
      material_(NewMaterial()) {}

const std::shared_ptr<Material>& BlobShadow::PrepareMaterial(float objectY) {
  float h = std::max(0.0f, objectY - groundY);
  // An object below the ground counts as height 0, and a fadeHeight of 0 or less turns fading off.
  // With fadeHeight 3, a height of 1.5 gives 0.5, so opacity 0.6 is drawn at 0.3.
  float fade = fadeHeight > 0 ? std::clamp(1.0f - h / fadeHeight, 0.0f, 1.0f) : 1.0f;
  material_->SetColor(Color(1, 1, 1, std::clamp(opacity, 0.0f, 1.0f) * fade));
  return material_;
}

const std::shared_ptr<Mesh>& BlobShadow::QuadMesh() {
  static std::shared_ptr<Mesh> mesh = ProceduralMesh::Plane(1, 1);
  return mesh;
}

}  // namespace eng

KV_COMPONENT(eng::BlobShadow, "BlobShadow");
