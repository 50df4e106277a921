#include "engine/render/scene_collector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/cull_group.h"
#include "engine/render/draw_registry.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"

namespace eng {
namespace {

// The view volume as six planes with the inside on the positive side. They come from the clip test
// -w <= x, y, z <= w: x >= -w is the same as (row 3 + row 0) · point >= 0, and the other five
// follow likewise.
struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const Matrix4x4& m) {
    Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    for (Vector4& p : planes) {
      // Scaling the normal to length 1 turns the plane equation into a distance in world units,
      // which Sees can compare with a radius.
      float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (len > 0) p = p / len;
    }
  }
  // Errs towards drawing: a sphere near a corner can be outside the volume yet behind no single
  // plane, and then it passes.
  bool Sees(const Vector3& c, float radius) const {
    for (const Vector4& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
  }
};

// The first three columns are the scaled axes, so the longest is the largest scale: a scale of (1,
// 3, 2) gives 3. Using the largest keeps a bounding sphere big enough under uneven scaling.
float MaxScale(const Matrix4x4& m) {
  auto len = [](float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); };
  return std::max({len(m.m00, m.m10, m.m20), len(m.m01, m.m11, m.m21), len(m.m02, m.m12, m.m22)});
}

bool InMask(int mask, int layer) { return (mask & Layers::Bit(layer)) != 0; }

struct Culler {
  const Camera& cam;
  Frustum frustum;
  Vector3 camPos;
  float cullScale;

  // True when the object passes mask, distance and view volume; sets the distance.
  bool Accept(int layer, const Matrix4x4& model, const Bounds& local, bool frustumTest, float& distance) const {
    // The cheapest test goes first. When it fails, distance is left as the caller set it.
    if (!InMask(cam.cullingMask, layer)) return false;
    Vector3 centre = model.MultiplyPoint3x4(local.center);
    distance = Vector3::Distance(centre, camPos);
    // Zero means no limit, and so does a layer outside the table. A limit of 100 with a cull scale
    // of 0.5 rejects objects beyond 50.
    float limit = layer >= 0 && layer < Layers::kCount ? cam.layerCullDistances[std::size_t(layer)] : 0.0f;
    if (limit > 0 && distance > limit * cullScale) return false;
    if (frustumTest && !frustum.Sees(centre, local.extents.magnitude() * MaxScale(model))) return false;
    return true;
  }
};

LightingState Lighting(DrawRegistry& registry) {
  LightingState l;
  const RenderSettingsData& rs = RenderSettings::current();
  const QualityRow& q = QualitySettings::current();
  for (Light* light : registry.lights()) {
    l.hasLight = true;
    l.lightDirection = light->transform()->forward().normalized();
    l.lightColor = light->color * light->intensity;
    break;
  }
  l.ambient = rs.ambientLight;
  l.fog = rs.fog && q.fog;
  l.fogMode = rs.fogMode;
  l.fogColor = rs.fogColor;
  l.fogDensity = rs.fogDensity;
  l.fogStart = rs.fogStartDistance;
  l.fogEnd = rs.fogEndDistance;
  l.skyGradient = q.skyGradient;
  l.sky = rs.sky;
  return l;
}

// The order a pass draws in. By queue first. Within a queue up to 2500, opaque surfaces that write
// depth come first, in groups of what the device can draw alike (program, textures, mesh and
// sub-mesh): a group's draws follow one another, so equal ones go as one call, and the groups go
// front to back by their nearest draw, as do the draws within a group. Near surfaces still come
// before the far ones they hide (drawing a large far surface first costs a software rasteriser its
// whole area). Blended or depth-less items of those queues follow them front to back, as before.
// Queues above 2500 draw by sorting order, then back to front. Groups are numbered in the order
// first met (not by address), so the order is the same on every run.
struct GroupKey {
  unsigned program = 0;
  const void* mainTexture = nullptr;
  const void* decalTexture = nullptr;
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  bool operator==(const GroupKey&) const = default;
};

struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const {
    std::size_t h = std::hash<const void*>()(k.mainTexture);
    for (std::size_t v : {std::size_t(k.program), std::hash<const void*>()(k.decalTexture),
                          std::hash<const void*>()(k.mesh), std::size_t(k.subMesh)})
      h = h * 1000003u ^ v;
    return h;
  }
};

const void* TextureIdentity(const Material& m, std::string_view property) {
  const MaterialTexture* t = m.FindTexture(property);
  if (!t) return nullptr;
  if (t->renderTexture) return t->renderTexture.get();
  return t->texture.get();
}

struct SortKey {
  bool grouped = false;
  std::uint32_t group = 0;
};

void Sort(std::vector<DrawItem>& items) {
  std::vector<SortKey> keys(items.size());
  std::unordered_map<GroupKey, std::uint32_t, GroupKeyHash> groups;
  std::vector<float> nearest;  // per group, m
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    const Shader& sh = item.material->shader();
    if (item.queue > 2500 || sh.blend != BlendMode::Opaque || !sh.depthWrite) continue;
    GroupKey g;
    g.program = (sh.lit ? 1u : 0u) | (sh.vertexColors ? 2u : 0u) | (sh.billboard ? 4u : 0u) | (sh.decal ? 8u : 0u);
    g.mainTexture = TextureIdentity(*item.material, "_MainTex");
    if (sh.decal) g.decalTexture = TextureIdentity(*item.material, "_DecalTex");
    g.mesh = item.mesh.get();
    g.subMesh = item.subMesh;
    auto [it, added] = groups.try_emplace(g, std::uint32_t(nearest.size()));
    if (added) nearest.push_back(item.distance);
    else nearest[it->second] = std::min(nearest[it->second], item.distance);
    keys[i] = {true, it->second};
  }
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t ia, std::size_t ib) {
    const SortKey &ka = keys[ia], &kb = keys[ib];
    const DrawItem &a = items[ia], &b = items[ib];
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.queue > 2500) {
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      return a.distance > b.distance;
    }
    if (ka.grouped != kb.grouped) return ka.grouped;
    if (ka.grouped && ka.group != kb.group) {
      const float na = nearest[ka.group], nb = nearest[kb.group];
      if (na != nb) return na < nb;
      return ka.group < kb.group;
    }
    return a.distance < b.distance;
  });
  std::vector<DrawItem> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

}  // namespace

CameraPass SceneCollector::BuildPass(World& world, Camera& cam, int screenW, int screenH) {
  CameraPass pass;
  pass.cameraName = cam.gameObject()->name();
  pass.depth = cam.depth;
  pass.target = cam.targetTexture;
  int tw = cam.targetTexture ? cam.targetTexture->width() : screenW;
  int th = cam.targetTexture ? cam.targetTexture->height() : screenH;
  int x0 = int(std::lround(std::clamp(cam.rect.xMin(), 0.0f, 1.0f) * float(tw)));
  int y0 = int(std::lround(std::clamp(cam.rect.yMin(), 0.0f, 1.0f) * float(th)));
  int x1 = int(std::lround(std::clamp(cam.rect.xMax(), 0.0f, 1.0f) * float(tw)));
  int y1 = int(std::lround(std::clamp(cam.rect.yMax(), 0.0f, 1.0f) * float(th)));
  pass.viewport = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  pass.clear = cam.clearFlags;
  pass.background = cam.backgroundColor;
  pass.view = cam.worldToCameraMatrix();
  // The projection's aspect follows the viewport actually drawn.
  float aspect = pass.viewport.height > 0 ? float(pass.viewport.width) / float(pass.viewport.height) : 1.0f;
  if (cam.orthographic) {
    float halfH = cam.orthographicSize, halfW = cam.orthographicSize * aspect;
    pass.projection = Matrix4x4::Ortho(-halfW, halfW, -halfH, halfH, cam.nearClipPlane, cam.farClipPlane);
  } else {
    pass.projection = Matrix4x4::Perspective(cam.fieldOfView, aspect, cam.nearClipPlane, cam.farClipPlane);
  }
  Transform* t = cam.transform();
  pass.position = t->position();
  pass.right = t->right();
  pass.up = t->up();
  DrawRegistry& registry = DrawRegistry::Of(world);
  pass.lighting = Lighting(registry);

  const QualityRow& q = QualitySettings::current();
  Culler culler{cam, Frustum(pass.projection * pass.view), pass.position, q.cullDistanceScale};
  // A group whose sphere is out of view skips its members unread: each of them would fail the
  // view volume test below. The sphere is widened by a little more than the rounding of the two
  // tests, so that holds to the last bit.
  for (CullGroup* g : registry.cullGroups()) {
    g->passVisible_ = true;
    if (!(g->radius > 0)) continue;
    const Matrix4x4 m = g->transform()->localToWorldMatrix();
    g->passScale_ = MaxScale(m);
    g->passCenter_ = m.MultiplyPoint3x4(g->center);
    g->passRadius_ = g->radius * g->passScale_;
    if (!(g->passScale_ > 0)) continue;
    const float slack = 0.01f + 1e-5f * (Vector3::Distance(g->passCenter_, pass.position) + g->passRadius_);
    g->passVisible_ = culler.frustum.Sees(g->passCenter_, g->passRadius_ + slack);
  }
  const std::vector<MeshRenderer*>& renderers = registry.meshRenderers();
  const std::vector<CullGroup*>& groups = registry.meshGroups();
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    CullGroup* g = groups[i];
    if (g && !g->passVisible_) continue;
    MeshRenderer* r = renderers[i];
    MeshFilter* f = r->filter();
    if (!f || !f->mesh || f->mesh->vertices().empty()) continue;
    const auto& mats = r->sharedMaterials();
    if (mats.empty()) continue;
    Matrix4x4 model = r->transform()->localToWorldMatrix();
    const Bounds& bounds = f->mesh->bounds();
    if (g && g->radius > 0 && g->passScale_ > 0) {
      // The group is in view: a member reaching outside its sphere grows it (see cull_group.h).
      const float reach = Vector3::Distance(model.MultiplyPoint3x4(bounds.center), g->passCenter_) +
                          bounds.extents.magnitude() * MaxScale(model);
      if (reach > g->passRadius_) {
        g->radius = reach / g->passScale_ * 1.0001f + 0.001f;
        g->passRadius_ = g->radius * g->passScale_;
      }
    }
    float distance = 0;
    int layer = r->gameObject()->layer();
    if (!culler.Accept(layer, model, bounds, true, distance)) continue;
    for (int s = 0; s < std::max(1, f->mesh->subMeshCount()); ++s) {
      const auto& m = mats[std::size_t(std::min(s, int(mats.size()) - 1))];
      if (!m) continue;
      pass.items.push_back({f->mesh, s, m, model, distance, m->renderQueue(), r->sortingOrder, layer, r->gameObject()});
    }
  }
  for (ParticleSystem* ps : registry.particleSystems()) {
    if (ps->particleCount() == 0 || !ps->material) continue;
    float distance = 0;
    int layer = ps->gameObject()->layer();
    if (!culler.Accept(layer, Matrix4x4::identity, ps->bounds(), false, distance)) continue;
    const std::shared_ptr<Mesh>& mesh = ps->BuildMesh();  // only what this camera keeps
    pass.items.push_back({mesh, 0, ps->material, Matrix4x4::identity, distance, ps->material->renderQueue(),
                          ps->sortingOrder, layer, ps->gameObject()});
  }
  if (q.shadows) {
    for (BlobShadow* b : registry.blobShadows()) {
      Transform* bt = b->transform();
      Vector3 p = bt->position();
      Vector3 fwd = bt->forward();
      float yaw = std::atan2(fwd.x, fwd.z) * 57.2957795f;
      Matrix4x4 model = Matrix4x4::TRS(Vector3(p.x, b->groundY + 0.02f, p.z), Quaternion::Euler(0, yaw, 0),
                                       Vector3(b->size.x, 1, b->size.y));
      float distance = 0;
      int layer = b->gameObject()->layer();
      if (!culler.Accept(layer, model, BlobShadow::QuadMesh()->bounds(), true, distance)) continue;
      const auto& m = b->PrepareMaterial(p.y);
      pass.items.push_back({BlobShadow::QuadMesh(), 0, m, model, distance, RenderQueue::kGeometry + 500,
                            b->sortingOrder, layer, b->gameObject()});
    }
  }
  Sort(pass.items);
  return pass;
}

FrameDrawList SceneCollector::BuildFrame(World& world, int screenW, int screenH) {
  FrameDrawList frame;
  frame.width = screenW;
  frame.height = screenH;
  const QualityRow& q = QualitySettings::current();
  frame.renderScale = q.renderScale;
  frame.anisotropy = q.textureAnisotropy;
  frame.particleScale = q.particleScale;
  std::vector<Camera*> cams = DrawRegistry::Of(world).cameras();
  // Cameras with a target texture first, so the screen shows this frame's render textures.
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
    bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  for (Camera* c : cams) frame.passes.push_back(BuildPass(world, *c, screenW, screenH));
  return frame;
}

}  // namespace eng
