#include "engine/render/cull_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/draw_registry.h"
#include "engine/render/mesh_renderer.h"

namespace eng {
namespace {

float MaxScale(const Matrix4x4& m) {
  auto len = [](float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); };
  return std::max({len(m.m00, m.m10, m.m20), len(m.m01, m.m11, m.m21), len(m.m02, m.m12, m.m22)});
}

}  // namespace

void CullGroup::OnEnable() { DrawRegistry::Enabled(this); }
void CullGroup::OnDisable() { DrawRegistry::Disabled(this); }

void CullGroup::Fit(float margin) {
  struct Sphere {
    Vector3 c;
    float r;
  };
  std::vector<Sphere> spheres;
  const Matrix4x4 toLocal = transform()->worldToLocalMatrix();
  const float ownScale = MaxScale(transform()->localToWorldMatrix());
  for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) {
    MeshFilter* f = r->filter();
    if (!f || !f->mesh || f->mesh->vertices().empty()) continue;
    const Matrix4x4 model = r->transform()->localToWorldMatrix();
    const Bounds& b = f->mesh->bounds();
    const float worldRadius = b.extents.magnitude() * MaxScale(model);
    spheres.push_back({toLocal.MultiplyPoint3x4(model.MultiplyPoint3x4(b.center)),
                       ownScale > 0 ? worldRadius / ownScale : worldRadius});
  }
  if (spheres.empty()) {
    center = Vector3::zero;
    radius = 0;
    return;
  }
  Vector3 lo = spheres[0].c, hi = spheres[0].c;
  for (const Sphere& s : spheres) {
    lo = Vector3::Min(lo, s.c - Vector3(s.r, s.r, s.r));
    hi = Vector3::Max(hi, s.c + Vector3(s.r, s.r, s.r));
  }
  center = (lo + hi) * 0.5f;
  float reach = 0;
  for (const Sphere& s : spheres) reach = std::max(reach, Vector3::Distance(s.c, center) + s.r);
  radius = reach + std::max(0.0f, margin);
}

}  // namespace eng

KV_COMPONENT(eng::CullGroup, "CullGroup");
