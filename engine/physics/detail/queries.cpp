// Ray casts: Bullet's broadphase finds the candidates; boxes, spheres and capsules are intersected
// exactly here, triangle meshes through their bounding volume hierarchy.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/physics/detail/shape_math.h"
#include "engine/physics/rigidbody.h"

namespace eng::detail {
namespace {

// CastRay and RaycastCollider use this to drop NaN and infinite rays before any box or shape
// arithmetic, where a NaN would make comparisons such as tEnter > tExit false and let a miss
// through.
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// The part of the ray [0, maxDistance] inside the box [lo, hi]: false when it misses, else true
/// with `exit` the distance at which the ray leaves the box (capped at maxDistance). The axes are
/// read as plain components and the answer comes back as a flag and a reference: the checked
/// index calls and an optional packed through the stack cost more than the test on every ray.
bool ClipToBox(const Vector3& origin, const Vector3& dir, const Vector3& lo, const Vector3& hi, float maxDistance,
               float& exit) {
  const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  float tEnter = 0.0f, tExit = maxDistance;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < l[i] || o[i] > h[i]) return false;
      continue;
    }
    float t1 = (l[i] - o[i]) / d[i];
    float t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tEnter = std::max(tEnter, t1);
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  exit = tExit;
  return true;
}

// Component by component; every component of b must be nonzero, which the mesh case of
// TestCollider checks for the scale before calling.
Vector3 Divide(const Vector3& a, const Vector3& b) { return Vector3(a.x / b.x, a.y / b.y, a.z / b.z); }

// Keeps the nearest triangle that Bullet reports during the tree walk. The flags are 0, so back
// faces are not culled and Bullet turns the reported normal towards the side the ray starts from.
struct ClosestTriangle : btTriangleRaycastCallback {
  ClosestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {}
  btScalar reportHit(const btVector3& normal, btScalar fraction, int /*partId*/, int triangleIndex) override {
    if (fraction < bestFraction) {
      bestFraction = fraction;
      triangle = triangleIndex;
      bestNormal = normal;
    }
    // Bullet stores the returned value as its new hit fraction, so triangles farther away are
    // skipped from then on.
    return fraction;
  }
  // Real fractions lie in 0 to 1, so 2 loses to the first report. A triangle of -1 means that
  // nothing was reported.
  btScalar bestFraction = 2.0f;
  int triangle = -1;
  btVector3 bestNormal{0, 1, 0};
};

}  // namespace

// Intersects one collider, whose shape sits at shapeWorld, with the ray. Each case fills shapeHit
// or leaves it empty for a miss, and the common tail turns it into a RaycastHit. The direction
// must be a unit vector, because distances are measured along it. Only the mesh case sets the
// triangle fields.
std::optional<RaycastHit> PhysicsWorldImpl::TestCollider(ColliderRec* rec, const btTransform& shapeWorld,
                                                         const Vector3& origin, const Vector3& dir,
                                                         float maxDistance, RaycastDetail detail) const {
  const ShapeGeom& g = rec->geom;
  Vector3 center = FromBt(shapeWorld.getOrigin());
  Quaternion rotation = FromBt(shapeWorld.getRotation());
  RaycastHit hit;
  std::optional<ShapeRayHit> shapeHit;
  switch (g.kind) {
    case ShapeKind::Box:
      shapeHit = RayBox(origin, dir, center, rotation, g.halfExtents, maxDistance);
      break;
    case ShapeKind::Sphere:
      shapeHit = RaySphere(origin, dir, center, g.radius, maxDistance);
      break;
    case ShapeKind::Capsule: {
      Vector3 axis;
      axis[g.axis] = 1.0f;
      // Offset from the centre to one end sphere's centre. With axis 1, halfSegment 0.5 and no
      // rotation it is (0, 0.5, 0), which puts the ends at center ± 0.5 in y.
      Vector3 half = rotation * axis * g.halfSegment;
      shapeHit = RayCapsule(origin, dir, center - half, center + half, g.radius, maxDistance);
      break;
    }
    case ShapeKind::Mesh: {
      // The far end of the segment must be finite and the scale is divided by below, so an endless
      // ray or a flattened mesh counts as a miss. Callers therefore shorten the ray first.
      if (!std::isfinite(maxDistance) || g.scale.x == 0.0f || g.scale.y == 0.0f || g.scale.z == 0.0f) break;
      // The tree holds unscaled local triangles, so the ray is moved into that space rather than
      // the mesh out of it. The mapping is affine, so a fraction along the segment is the same in
      // both spaces. With maxDistance 10 and scale 2 the local segment is 5 long; a hit 2 along it
      // has fraction 0.4, which is 4 in the world.
      Quaternion inv = Quaternion::Inverse(rotation);
      Vector3 from = Divide(inv * (origin - center), g.scale);
      Vector3 to = Divide(inv * (origin + dir * maxDistance - center), g.scale);
      ClosestTriangle cb(ToBt(from), ToBt(to));
      g.mesh->shapeData().bvh->performRaycast(&cb, ToBt(from), ToBt(to));
      if (cb.triangle < 0 || cb.bestFraction > 1.0f) break;
      Vector3 local = from + (to - from) * cb.bestFraction;
      // Normals take the inverse of the scale, not the scale itself, to stay perpendicular to a
      // stretched surface. With scale (2, 1, 1) a local normal along (1, 1, 0) becomes (0.5, 1, 0)
      // before normalising.
      Vector3 n = (rotation * Divide(FromBt(cb.bestNormal), g.scale)).normalized();
      shapeHit = ShapeRayHit{cb.bestFraction * maxDistance, n};
      hit.triangleIndex = cb.triangle;
      hit.barycentricCoordinate = g.mesh->Barycentric(cb.triangle, local);
      // The second texture coordinate is interpolated for full detail only; the triangle index and
      // weights are filled in either way.
      if (detail == RaycastDetail::Full) hit.textureCoord2 = g.mesh->InterpolateUV2(cb.triangle, hit.barycentricCoordinate);
      break;
    }
    case ShapeKind::None:
      break;
  }
  if (!shapeHit) return std::nullopt;
  hit.distance = shapeHit->distance;
  hit.normal = shapeHit->normal;
  hit.point = origin + dir * shapeHit->distance;
  hit.SetColliders(rec->collider, rec->body ? rec->body->rb : nullptr);
  return hit;
}

// With `all` false the vector holds at most one hit, the one RaycastClosest finds.
std::vector<RaycastHit> PhysicsWorldImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                  int layerMask, QueryTriggerInteraction triggers, bool all) {
  std::vector<RaycastHit> out;
  if (!all) {
    if (auto hit = RaycastClosest(origin, direction, maxDistance, layerMask, triggers)) out.push_back(std::move(*hit));
    return out;
  }
  CastRay(origin, direction, maxDistance, layerMask, triggers, &out, nullptr);
  return out;
}

std::optional<RaycastHit> PhysicsWorldImpl::RaycastClosest(const Vector3& origin, const Vector3& direction,
                                                           float maxDistance, int layerMask,
                                                           QueryTriggerInteraction triggers, RaycastDetail detail) {
  std::optional<RaycastHit> closest;
  CastRay(origin, direction, maxDistance, layerMask, triggers, nullptr, &closest, detail);
  return closest;
}

// Every hit nearest first into `all`, or only the nearest into `closest` (nothing allocated).
void PhysicsWorldImpl::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                               QueryTriggerInteraction triggers, std::vector<RaycastHit>* allOut,
                               std::optional<RaycastHit>* closestOut, RaycastDetail detail) {
  const bool all = allOut != nullptr;
  SyncStructure();
  Vector3 dir = direction.normalized();
  if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !IsFinite(origin) || !IsFinite(dir)) return;
  bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                     (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);

  // An endless ray is cut where it leaves everything there is, which keeps the far end finite.
  btVector3 lo, hi;
  broadphase_.getBroadphaseAabb(lo, hi);
  float exit;
  if (!ClipToBox(origin, dir, FromBt(lo), FromBt(hi), std::numeric_limits<float>::max(), exit)) return;
  float length = std::min(maxDistance, exit + 1.0f);

  struct Collector : btBroadphaseRayCallback {
    const PhysicsWorldImpl* impl;
    Vector3 origin, dir;
    float limit;
    std::uint32_t mask;
    bool hitTriggers, all;
    RaycastDetail detail;
    std::vector<std::pair<std::int64_t, RaycastHit>> hits;  // every hit (all)
    std::optional<std::pair<std::int64_t, RaycastHit>> best;  // the nearest one (closest)

    void Consider(ColliderRec* c, const btTransform& shapeWorld) {
      if (!(mask & std::uint32_t(Layers::Bit(c->layer)))) return;
      if (c->trigger && !hitTriggers) return;
      auto hit = impl->TestCollider(c, shapeWorld, origin, dir, limit, detail);
      if (!hit) return;
      if (all) {
        hits.emplace_back(c->id, *hit);
        return;
      }
      if (!best || hit->distance < best->second.distance ||
          (hit->distance == best->second.distance && c->id < best->first)) {
        best.emplace(c->id, std::move(*hit));
      }
      limit = best->second.distance;
    }

    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* r = obj ? static_cast<ObjectRec*>(obj->getUserPointer()) : nullptr;
      if (!r) return true;
      if (r->collider) {
        Consider(r->collider, obj->getWorldTransform());
      } else if (r->body) {
        const btCompoundShape* cs = r->body->compound.get();
        const auto& children = r->body->children;
        for (int i = 0; i < int(children.size()) && i < cs->getNumChildShapes(); ++i)
          Consider(children[i], obj->getWorldTransform() * cs->getChildTransform(i));
      }
      return true;
    }
  } collector;
  collector.impl = this;
  collector.origin = origin;
  collector.dir = dir;
  collector.limit = length;
  collector.mask = std::uint32_t(layerMask);
  collector.hitTriggers = hitTriggers;
  collector.all = all;
  collector.detail = detail;
  for (int i = 0; i < 3; ++i) {
    collector.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
    collector.m_signs[i] = collector.m_rayDirectionInverse[i] < 0.0f;
  }
  collector.m_lambda_max = length;
  broadphase_.rayTest(ToBt(origin), ToBt(origin + dir * length), collector);

  if (!all) {
    if (collector.best) *closestOut = std::move(collector.best->second);
    return;
  }
  std::sort(collector.hits.begin(), collector.hits.end(), [](const auto& x, const auto& y) {
    if (x.second.distance != y.second.distance) return x.second.distance < y.second.distance;
    return x.first < y.first;
  });
  allOut->reserve(collector.hits.size());
  for (auto& h : collector.hits) allOut->push_back(std::move(h.second));
}

std::optional<RaycastHit> PhysicsWorldImpl::RaycastCollider(ColliderRec* rec, const Vector3& origin,
                                                            const Vector3& direction, float maxDistance) {
  SyncStructure();
  Vector3 dir = direction.normalized();
  if (!rec->shape || dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f) || !IsFinite(origin)) return std::nullopt;
  btTransform shapeWorld;
  if (rec->object) {
    shapeWorld = rec->object->getWorldTransform();
  } else if (rec->compoundChild && rec->body) {
    const auto& children = rec->body->children;
    auto it = std::find(children.begin(), children.end(), rec);
    int index = int(it - children.begin());
    if (it == children.end() || index >= rec->body->compound->getNumChildShapes()) return std::nullopt;
    shapeWorld = rec->body->body->getWorldTransform() * rec->body->compound->getChildTransform(index);
  } else {
    return std::nullopt;
  }
  btVector3 lo, hi;
  rec->shape->getAabb(shapeWorld, lo, hi);
  float exit;
  if (!ClipToBox(origin, dir, FromBt(lo), FromBt(hi), std::numeric_limits<float>::max(), exit)) return std::nullopt;
  return TestCollider(rec, shapeWorld, origin, dir, std::min(maxDistance, exit + 1.0f));
}

}  // namespace eng::detail
