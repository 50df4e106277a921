/*
 * Mirrors the engine's colliders and rigid bodies into a Bullet world and carries the results back
 * to the transforms. Registration makes records and raises flags; shapes, compounds and mass
 * follow in SyncStructure or SyncFull. A body's solid boxes, spheres and capsules become children
 * of its one compound, while triggers, meshes and static colliders get collision objects of their
 * own. Step syncs, applies pending forces, simulates, writes poses back and then raises the
 * contact callbacks. Bullet puts a body's origin at its centre of mass, so poses are shifted by
 * com on the way in and out.
 */
#include "engine/physics/detail/physics_impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/shape_math.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace eng::detail {
namespace {

/// Inside compounds the broadphase sees one object; this applies the layer matrix per collider.
bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
  // BuildShape stores the record in the shape's user pointer. A shape without one, or a pair from
  // two worlds, is let through, since no single layer matrix covers it.
  auto* ca = static_cast<const ColliderRec*>(a->getUserPointer());
  auto* cb = static_cast<const ColliderRec*>(b->getUserPointer());
  if (!ca || !cb || ca->world != cb->world) return true;
  return ca->world->LayersCollide(std::uint32_t(Layers::Bit(ca->layer)), std::uint32_t(Layers::Bit(cb->layer)));
}

/// Contacts against a mesh triangle take the mesh's own normal near internal edges.
bool AdjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                       const btCollisionObjectWrapper* w1, int part1, int index1) {
  // The mesh side shows up here as a single triangle, and it can be either of the two bodies.
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
  } else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    // The utility expects the mesh as the second body: adjust a mirrored copy and map it back.
    btManifoldPoint mirrored = cp;
    mirrored.m_normalWorldOnB = -cp.m_normalWorldOnB;
    mirrored.m_positionWorldOnA = cp.m_positionWorldOnB;
    mirrored.m_positionWorldOnB = cp.m_positionWorldOnA;
    mirrored.m_localPointA = cp.m_localPointB;
    mirrored.m_localPointB = cp.m_localPointA;
    btAdjustInternalEdgeContacts(mirrored, w0, w1, part0, index0);
    // The utility rewrites the normal and the point on its second body. That body is A in the
    // unmirrored contact, so B's points stay as they were.
    cp.m_normalWorldOnB = -mirrored.m_normalWorldOnB;
    cp.m_positionWorldOnA = mirrored.m_positionWorldOnB;
    cp.m_localPointA = mirrored.m_localPointB;
  }
  return false;
}

// NaN and infinity become 0, which keeps one bad setting from spreading into the simulation.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
Vector3 Finite(const Vector3& v) { return Vector3(Finite(v.x), Finite(v.y), Finite(v.z)); }
Vector3 Abs(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

/// The collider's geometry with its object's scale applied.
ShapeGeom MakeGeom(const Collider* c, const Vector3& rawScale) {
  ShapeGeom g;
  Vector3 scale = Finite(rawScale);
  // Boxes, spheres and capsules are symmetric, so the sign of the scale is dropped; a mesh keeps
  // it, because a negative scale mirrors its triangles.
  Vector3 s = Abs(scale);
  if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
    g.kind = ShapeKind::Box;
    g.center = Finite(box->center());
    g.halfExtents = Vector3::Scale(Abs(Finite(box->size())), s) * 0.5f;
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
    g.kind = ShapeKind::Sphere;
    g.center = Finite(sphere->center());
    g.radius = std::fabs(Finite(sphere->radius())) * std::max({s.x, s.y, s.z});
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(c)) {
    g.kind = ShapeKind::Capsule;
    g.center = Finite(capsule->center());
    g.axis = std::clamp(int(capsule->direction()), 0, 2);
    // The two axes across the capsule: for axis 1 these are 2 and 0. With radius 0.5, height 2 and
    // scale (1, 3, 2), across is 2, the radius 1, the scaled height 6 and halfSegment 6 / 2 - 1 =
    // 2.
    float across = std::max(s[(g.axis + 1) % 3], s[(g.axis + 2) % 3]);
    g.radius = std::fabs(Finite(capsule->radius())) * across;
    float height = std::fabs(Finite(capsule->height())) * s[g.axis];
    g.halfSegment = std::max(0.0f, height * 0.5f - g.radius);
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
    if (mesh->mesh()) {
      g.kind = ShapeKind::Mesh;
      g.mesh = mesh->mesh();
      g.scale = scale;
    }
  }
  return g;
}

/// Pose of `t`'s local point relative to `ancestor`'s frame (scaled by the ancestor's scale), or to
/// the world when `ancestor` is null, composed from the local poses so that it is exact and stable.
Pose ComposePose(const Transform* t, const Transform* ancestor, const Vector3& localPoint) {
  Vector3 p = localPoint;
  Quaternion q = Quaternion::identity;
  // Climbs from the collider's object, applying scale, rotation and offset at each level. The
  // ancestor's own local pose is left out, because the body carries it.
  for (const Transform* n = t; n && n != ancestor; n = n->parent()) {
    p = n->localPosition() + n->localRotation() * Vector3::Scale(n->localScale(), p);
    q = n->localRotation() * q;
  }
  // A Bullet body has no scale, so the ancestor's goes into the offset: a point at (1, 0, 0) under
  // a body object scaled by 2 ends up at (2, 0, 0).
  if (ancestor) p = Vector3::Scale(ancestor->lossyScale(), p);
  return Pose{p, q};
}

btTransform ToBtTransform(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }

Vector3 ClampMagnitude(const Vector3& v, float max) {
  // Compares squares, so the root is taken just when v is too long: (3, 4, 0) with max 2.5 has 25
  // > 6.25 and is halved to (1.5, 2, 0). A negative or NaN max means no limit.
  float m2 = v.sqrMagnitude();
  if (!(max >= 0.0f)) return v;
  if (m2 > max * max) return v * (max / std::sqrt(m2));
  return v;
}

}  // namespace

// --- construction -------------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& owner, const PhysicsSettings& settings)
    : owner_(owner),
      dispatcher_(&config_),
      dynamics_(&dispatcher_, &broadphase_, &solver_, &config_),
      gravity_(settings.gravity) {
  queriesHitTriggers = settings.queriesHitTriggers;
  // A full contact patch from the first touch (boxes landing on mesh triangles would otherwise
  // get one point per triangle and tip over).
  config_.setConvexConvexMultipointIterations(3, 3);
  // Every layer meets every other until IgnoreLayerCollision clears bits.
  collideMask_.fill(0xFFFFFFFFu);
  filter_.impl = this;
  // Bullet asks the filter when two bounds begin to overlap and then keeps the pair, so a later
  // change of layers has to go through RefreshProxy.
  dynamics_.getPairCache()->setOverlapFilterCallback(&filter_);
  dynamics_.setGravity(ToBt(gravity_));
  // Bounds of sleeping objects are not recomputed by the step, so code that moves one must call
  // updateSingleAabb itself.
  dynamics_.setForceUpdateAllAabbs(false);
  dynamics_.getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
  // Determinism: no randomised solver order (Bullet's default, kept explicit).
  dynamics_.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  // These callbacks are globals of Bullet, shared by all worlds in the process; ChildShapesCollide
  // therefore finds its world through the shapes' records.
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
  gContactAddedCallback = &AdjustMeshContact;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components are gone by now (the world deletes objects before systems); take every Bullet
  // object out of the simulation before the records that own them go.
  for (auto& c : colliders_)
    if (c->object) dynamics_.removeCollisionObject(c->object.get());
  for (auto& b : bodies_)
    if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
  colliders_.clear();
  bodies_.clear();
}

// --- registration -------------------------------------------------------------------------------

void PhysicsWorldImpl::AddCollider(Collider* collider) {
  if (collider->link_.ptr) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->collider = collider;
  rec->world = this;
  rec->id = collider->instanceId();
  // Registration order fixes the order of children in a compound, which keeps the simulation
  // repeatable.
  rec->order = nextOrder_++;
  collider->link_.ptr = rec.get();
  colliders_.push_back(std::move(rec));
  structureDirty_ = true;
}

void PhysicsWorldImpl::RemoveCollider(ColliderRec* rec) {
  // Must come first: it takes the shape and object out of Bullet while the record that owns them
  // still exists.
  Detach(rec);
  if (rec->collider) rec->collider->link_.ptr = nullptr;
  auto it = std::find_if(colliders_.begin(), colliders_.end(), [rec](auto& p) { return p.get() == rec; });
  // Frees the record, so rec is dangling from here on.
  if (it != colliders_.end()) colliders_.erase(it);
  structureDirty_ = true;
}

void PhysicsWorldImpl::ColliderChanged(ColliderRec* rec) {
  rec->dirty = true;
  structureDirty_ = true;
}

void PhysicsWorldImpl::AddBody(Rigidbody* rb) {
  if (rb->link_.ptr) return;
  GameObject* go = rb->gameObject();
  // The refused component gets no record and its link stays null; the body registered first
  // carries on.
  if (bodyByObject_.count(go)) {
    Log::Warning("A second Rigidbody on \"" + go->name() + "\" is ignored: one rigid body per object");
    return;
  }
  auto rec = std::make_unique<BodyRec>();
  rec->rb = rb;
  rec->object = go;
  rec->world = this;
  rec->id = rb->instanceId();
  rec->order = nextOrder_++;
  rec->compound = std::make_unique<btCompoundShape>(true);
  // There is no motion state, because SyncBodyPose and WriteBack copy the poses. Mass and inertia
  // here are provisional until RebuildBody sets them.
  btRigidBody::btRigidBodyConstructionInfo info(rb->settings_.mass, nullptr, rec->compound.get(), btVector3(1, 1, 1));
  info.m_friction = kFriction;
  info.m_linearDamping = 0.0f;   // damping is applied by Step with the engine's formula
  info.m_angularDamping = 0.0f;
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserPointer(&rec->objectRec);
  // Takes up the velocities kept on the component while it had no record, such as those RemoveBody
  // saved.
  rec->body->setLinearVelocity(ToBt(rb->offline_.velocity));
  rec->body->setAngularVelocity(ToBt(rb->offline_.angularVelocity));
  rec->objectRec.body = rec.get();
  rec->kinematic = rb->settings_.isKinematic;
  rb->link_.ptr = rec.get();
  bodyByObject_[go] = rec.get();
  bodies_.push_back(std::move(rec));
  structureDirty_ = true;
  reattachAll_ = true;  // colliders below this object now move with it
}

void PhysicsWorldImpl::RemoveBody(BodyRec* rec, bool keepState) {
  if (keepState && rec->rb) {
    rec->rb->offline_.velocity = FromBt(rec->body->getLinearVelocity());
    rec->rb->offline_.angularVelocity = FromBt(rec->body->getAngularVelocity());
  }
  if (rec->inWorld) dynamics_.removeRigidBody(rec->body.get());
  rec->inWorld = false;
  // Its colliders become static (or join another body) at the next sync.
  for (ColliderRec* c : rec->children) {
    // Reset by hand instead of through Detach, which would change the list being walked and
    // rebuild the compound for each child.
    c->compoundChild = false;
    c->body = nullptr;
    c->placed = false;
    c->dirty = true;
  }
  rec->children.clear();
  // A copy, because Detach erases each collider from rec->followers during the loop.
  auto followers = rec->followers;
  for (ColliderRec* c : followers) {
    Detach(c);
    c->dirty = true;
  }
  if (rec->rb) rec->rb->link_.ptr = nullptr;
  bodyByObject_.erase(rec->object);
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [rec](auto& p) { return p.get() == rec; });
  // Frees the record together with its compound and Bullet body, so its colliders and the world
  // must have let go of it before this.
  if (it != bodies_.end()) bodies_.erase(it);
  structureDirty_ = true;
  reattachAll_ = true;
}

void PhysicsWorldImpl::BodyChanged(BodyRec* rec, bool massProperties) {
  if (massProperties) rec->rebuild = true;
  structureDirty_ = true;
}

void PhysicsWorldImpl::ApplyBodyFlags(BodyRec* rec) {
  const RigidbodySettings& s = rec->rb->settings_;
  btRigidBody* b = rec->body.get();
  // No gyroscopic term: an angular velocity set by game code is not turned by the solver.
  int flags = 0;
  // Without this flag, Bullet hands the world's gravity back to the body in addRigidBody and in
  // the world's setGravity.
  if (!s.useGravity) flags |= BT_DISABLE_WORLD_GRAVITY;
  b->setFlags(flags);
  b->setGravity(s.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  // A factor of 0 freezes an axis and 1 leaves it free. ApplyPending reads the same factors back
  // for its velocities.
  auto free = [&](RigidbodyConstraints f) { return HasFlag(s.constraints, f) ? 0.0f : 1.0f; };
  b->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                               free(RigidbodyConstraints::FreezePositionZ)));
  b->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                                free(RigidbodyConstraints::FreezeRotationZ)));
}

// --- layers ---------------------------------------------------------------------------------------

void PhysicsWorldImpl::SetGravity(const Vector3& g) {
  gravity_ = g;
  dynamics_.setGravity(ToBt(g));
  for (auto& b : bodies_) ApplyBodyFlags(b.get());
}

void PhysicsWorldImpl::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Error("IgnoreLayerCollision: layer numbers must be between 0 and 31 (got " + std::to_string(a) + ", " +
               std::to_string(b) + ")");
    return;
  }
  std::uint32_t before = collideMask_[a];
  if (ignore) {
    // Both rows change, which keeps the matrix symmetric: ignoring layers 3 and 5 clears bit 5 in
    // row 3 and bit 3 in row 5. LayersCollide relies on this when it reads the rows of one side.
    collideMask_[a] &= ~(1u << b);
    collideMask_[b] &= ~(1u << a);
  } else {
    collideMask_[a] |= 1u << b;
    collideMask_[b] |= 1u << a;
  }
  // By symmetry row a alone shows whether anything changed; a repeated call costs no refresh.
  if (collideMask_[a] != before) {
    matrixChanged_ = true;
    structureDirty_ = true;
  }
}

bool PhysicsWorldImpl::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (collideMask_[a] & (1u << b)) == 0;
}

bool PhysicsWorldImpl::LayersCollide(std::uint32_t bitsA, std::uint32_t bitsB) const {
  // Tests the matrix row of each layer in bitsA against the whole of bitsB; 0b101 reads rows 0 and
  // 2. One permitted combination lets two compounds through, and ChildShapesCollide then decides
  // per child. An empty set collides with nothing.
  for (int i = 0; i < 32 && bitsA; ++i, bitsA >>= 1)
    if ((bitsA & 1u) && (collideMask_[i] & bitsB)) return true;
  return false;
}

bool PhysicsWorldImpl::PairAllowed(const ObjectRec& a, const ObjectRec& b) const {
  if (a.body && a.body == b.body) return false;  // parts of one body never meet
  // This holds for triggers too: a static trigger does not notice static geometry.
  if (!a.body && !b.body) return false;          // static against static
  // Something must be simulated: a dynamic body's solid colliders, or a trigger.
  auto dynamicSolid = [](const ObjectRec& r) { return r.body && !r.collider && !r.body->kinematic; };
  // ObjectRec::collider is null for a compound and set for a standalone object, so a mesh on a
  // dynamic body does not count as solid here. A kinematic box meets dynamic boxes and triggers,
  // but neither static ground nor another kinematic box.
  if (!dynamicSolid(a) && !dynamicSolid(b) && !a.trigger && !b.trigger) return false;
  return LayersCollide(a.layerBits, b.layerBits);
}

bool PhysicsWorldImpl::OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                             btBroadphaseProxy* proxy1) const {
  auto* o0 = static_cast<btCollisionObject*>(proxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(proxy1->m_clientObject);
  auto* r0 = o0 ? static_cast<ObjectRec*>(o0->getUserPointer()) : nullptr;
  auto* r1 = o1 ? static_cast<ObjectRec*>(o1->getUserPointer()) : nullptr;
  if (!r0 || !r1) return true;
  return impl->PairAllowed(*r0, *r1);
}

void PhysicsWorldImpl::RefreshProxy(btCollisionObject* object) {
  // Gives the object a new proxy, so its overlaps are found afresh and the filter is asked again.
  // An object outside the world has no handle and is skipped.
  if (object && object->getBroadphaseHandle()) dynamics_.refreshBroadphaseProxy(object);
}

// --- sync -----------------------------------------------------------------------------------------

BodyRec* PhysicsWorldImpl::FindBody(const GameObject* go) const {
  // The object itself is tried before its parents, so the nearest registered body wins; null means
  // static geometry.
  for (const GameObject* g = go; g;) {
    auto it = bodyByObject_.find(g);
    if (it != bodyByObject_.end()) return it->second;
    Transform* parent = g->transform()->parent();
    g = parent ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

Pose PhysicsWorldImpl::ChildPose(const ColliderRec* rec, const BodyRec* body) const {
  return ComposePose(rec->collider->transform(), body->object->transform(), rec->geom.center);
}

Pose PhysicsWorldImpl::WorldPose(const ColliderRec* rec) const {
  return ComposePose(rec->collider->transform(), nullptr, rec->geom.center);
}

void PhysicsWorldImpl::BuildShape(ColliderRec* rec, const Vector3& scale) {
  rec->geom = MakeGeom(rec->collider, scale);
  // The old shape must be out of Bullet by now; UpdateCollider calls Detach first for that reason.
  rec->shape.reset();
  const ShapeGeom& g = rec->geom;
  const float kMin = 1e-4f;
  switch (g.kind) {
    case ShapeKind::Box: {
      // Keeps a flat or zero-sized box from collapsing in Bullet. geom keeps the unclamped size,
      // which RebuildBody uses for the mass.
      btVector3 h(std::max(g.halfExtents.x, kMin), std::max(g.halfExtents.y, kMin), std::max(g.halfExtents.z, kMin));
      auto box = std::make_unique<btBoxShape>(h);
      // A thin box needs a thinner margin, since the margin is taken from inside its size. Half
      // extents (1, 0.05, 1) give 0.2 * 0.05 = 0.01; with 0.04 most of the thickness would be
      // margin.
      box->setMargin(std::min(0.04f, 0.2f * std::min({h.x(), h.y(), h.z()})));
      rec->shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere:
      rec->shape = std::make_unique<btSphereShape>(std::max(g.radius, kMin));
      break;
    case ShapeKind::Capsule: {
      // Bullet's capsule length leaves out the caps: radius 1 and halfSegment 2 give len 4, for 6
      // from end to end.
      float r = std::max(g.radius, kMin), len = 2.0f * g.halfSegment;
      if (g.axis == 0) rec->shape = std::make_unique<btCapsuleShapeX>(r, len);
      else if (g.axis == 2) rec->shape = std::make_unique<btCapsuleShapeZ>(r, len);
      else rec->shape = std::make_unique<btCapsuleShape>(r, len);
      break;
    }
    case ShapeKind::Mesh:
      // The tree belongs to the mesh and is shared by its colliders; this thin wrapper adds the
      // collider's own scale.
      rec->shape = std::make_unique<btScaledBvhTriangleMeshShape>(g.mesh->shapeData().bvh.get(), ToBt(g.scale));
      break;
    case ShapeKind::None:
      break;
  }
  if (rec->shape) rec->shape->setUserPointer(rec);
  // UpdateCollider compares these stored values with the current ones to tell whether the shape is
  // out of date.
  rec->builtRevision = rec->collider->revision();
  rec->builtScale = scale;
  rec->trigger = rec->collider->isTrigger();
  rec->built = true;
}

void PhysicsWorldImpl::Attach(ColliderRec* rec, BodyRec* body, bool compoundChild) {
  rec->layer = rec->collider->gameObject()->layer();
  rec->body = body;
  // Set before the early return, so that a collider without a shape is not attached again at each
  // sync.
  rec->placed = true;
  if (!rec->shape) return;  // nothing to simulate yet (a mesh collider without a mesh)
  if (compoundChild) {
    rec->compoundChild = true;
    auto& ch = body->children;
    // Inserts by registration order, however late the collider joins. ColliderOfContact maps
    // Bullet's child index straight into this list, so it must match the order of shapes in the
    // compound.
    ch.insert(std::upper_bound(ch.begin(), ch.end(), rec, [](auto* x, auto* y) { return x->order < y->order; }), rec);
    rec->pose = ChildPose(rec, body);
    body->rebuild = true;
    return;
  }
  rec->object = std::make_unique<btCollisionObject>();
  btCollisionObject* obj = rec->object.get();
  obj->setCollisionShape(rec->shape.get());
  // Filling in the collider marks this as a standalone object, which PairAllowed and
  // ColliderOfContact depend on.
  rec->objectRec = ObjectRec{body, rec, std::uint32_t(Layers::Bit(rec->layer)), rec->trigger};
  obj->setUserPointer(&rec->objectRec);
  // A follower is moved by its transform and not by the solver, hence kinematic; without a body it
  // is static.
  int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (rec->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // Bullet calls AdjustMeshContact just for contacts in which one object has this flag.
  if (rec->geom.kind == ShapeKind::Mesh) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  obj->setCollisionFlags(flags);
  obj->setFriction(kFriction);
  rec->pose = WorldPose(rec);
  btTransform t = ToBtTransform(rec->pose);
  obj->setWorldTransform(t);
  obj->setInterpolationWorldTransform(t);
  // The group and mask are left wide open, because filter_ replaces Bullet's own test of them.
  dynamics_.addCollisionObject(obj, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Static geometry sleeps (its bounds are updated when it moves); followers stay awake.
  obj->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (body) body->followers.push_back(rec);
}

void PhysicsWorldImpl::Detach(ColliderRec* rec) {
  if (rec->compoundChild && rec->body) {
    auto& ch = rec->body->children;
    ch.erase(std::remove(ch.begin(), ch.end(), rec), ch.end());
    // The compound must never keep a child shape that may be freed before the next rebuild.
    RebuildCompound(rec->body);
    rec->body->rebuild = true;
  }
  if (rec->object) {
    // The object must leave the world before reset() below frees it, or Bullet would keep a
    // dangling pointer.
    dynamics_.removeCollisionObject(rec->object.get());
    if (rec->body) {
      auto& f = rec->body->followers;
      f.erase(std::remove(f.begin(), f.end(), rec), f.end());
    }
    rec->object.reset();
  }
  // A record that was never attached skips both branches above and simply has its state reset.
  rec->compoundChild = false;
  rec->body = nullptr;
  rec->placed = false;
  structureDirty_ = true;
}

void PhysicsWorldImpl::UpdateCollider(ColliderRec* rec, bool full) {
  Collider* c = rec->collider;
  GameObject* go = c->gameObject();
  BodyRec* body = FindBody(go);
  Vector3 scale = c->transform()->lossyScale();
  // The scale is compared exactly, so even a tiny change builds a new shape.
  bool shapeChanged = !rec->built || rec->builtRevision != c->revision() || !scale.ExactlyEquals(rec->builtScale);
  bool wantChild = false;
  if (body) {
    // geom is stale when the shape has changed, and the kind is needed before BuildShape runs, so
    // it is worked out ahead.
    ShapeKind kind = shapeChanged ? MakeGeom(c, scale).kind : rec->geom.kind;
    wantChild = !c->isTrigger() && (kind == ShapeKind::Box || kind == ShapeKind::Sphere || kind == ShapeKind::Capsule);
  }
  bool placementChanged = !rec->placed || body != rec->body || wantChild != rec->compoundChild;
  if (shapeChanged || placementChanged) {
    Detach(rec);
    if (shapeChanged) BuildShape(rec, scale);
    Attach(rec, body, wantChild);
    rec->dirty = false;
    return;
  }
  rec->dirty = false;
  // SyncStructure stops here; changes of layer and of the pose inside a body wait for SyncFull.
  if (!full || !rec->shape) return;

  int layer = go->layer();
  if (layer != rec->layer) {
    rec->layer = layer;
    if (rec->compoundChild) {
      rec->body->rebuild = true;  // the compound's layer set changes
    } else if (rec->object) {
      rec->objectRec.layerBits = std::uint32_t(Layers::Bit(layer));
      RefreshProxy(rec->object.get());
    }
  }
  if (rec->compoundChild) {
    Pose p = ChildPose(rec, rec->body);
    // An exact comparison is enough: the pose is composed from local values, so it repeats bit for
    // bit while nothing between collider and body moves, and no rebuild is triggered.
    if (!(p == rec->pose)) {
      rec->pose = p;
      rec->body->rebuild = true;  // moved inside its body: the mass properties follow
    }
  }
}

void PhysicsWorldImpl::SyncStandalonePose(ColliderRec* rec) {
  if (!rec->object) return;
  Pose p = WorldPose(rec);
  if (p == rec->pose) return;
  rec->pose = p;
  btTransform t = ToBtTransform(p);
  rec->object->setWorldTransform(t);
  rec->object->setInterpolationWorldTransform(t);
  // The step skips bounds of sleeping static objects, so without this call a moved one would still
  // be looked for at its old place.
  dynamics_.updateSingleAabb(rec->object.get());
}

void PhysicsWorldImpl::RebuildCompound(BodyRec* rec) {
  btCompoundShape* cs = rec->compound.get();
  // Going from the last child down keeps the remaining indices valid.
  for (int i = cs->getNumChildShapes() - 1; i >= 0; --i) cs->removeChildShapeByIndex(i);
  std::uint32_t bits = 0;
  for (ColliderRec* c : rec->children) {
    // Child poses are relative to the body's object, while the compound is centred on com: a child
    // at (0, 2, 0) with com (0, 0.5, 0) is placed at (0, 1.5, 0).
    Pose local{c->pose.position - rec->com, c->pose.rotation};
    cs->addChildShape(ToBtTransform(local), c->shape.get());
    bits |= std::uint32_t(Layers::Bit(c->layer));
  }
  cs->recalculateLocalAabb();
  rec->objectRec.layerBits = bits;
}

Pose PhysicsWorldImpl::BodyObjectPose(const BodyRec* rec) const {
  // Before the first RebuildBody Bullet holds no pose for this body, so the transform answers.
  if (!rec->poseKnown) {
    Transform* t = rec->rb->transform();
    return Pose{t->position(), t->rotation()};
  }
  const btTransform& t = rec->body->getWorldTransform();
  Quaternion q = FromBt(t.getRotation());
  // Undoes the shift made in TeleportBody. Unrotated, with com (0, 1, 0) and the Bullet origin at
  // (0, 5, 0), the object is at (0, 4, 0).
  return Pose{FromBt(t.getOrigin()) - q * rec->com, q};
}

void PhysicsWorldImpl::TeleportBody(BodyRec* rec, const Pose& objectPose) {
  btTransform t(ToBt(objectPose.rotation), ToBt(objectPose.position + objectPose.rotation * rec->com));
  rec->body->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms; setting
  // both makes the jump impart none.
  rec->body->setInterpolationWorldTransform(t);
  rec->body->updateInertiaTensor();
  // A dynamic body keeps its velocity through a teleport.
  if (rec->kinematic) {
    rec->body->setLinearVelocity(btVector3(0, 0, 0));
    rec->body->setAngularVelocity(btVector3(0, 0, 0));
  }
  if (rec->inWorld) dynamics_.updateSingleAabb(rec->body.get());
}

void PhysicsWorldImpl::RebuildBody(BodyRec* rec) {
  Rigidbody* rb = rec->rb;
  const RigidbodySettings& s = rb->settings_;
  // Must be read before com is replaced below, because the pose is worked out with the com that
  // Bullet's transform was set with.
  Pose object = BodyObjectPose(rec);

  std::vector<MassPart> parts;
  for (ColliderRec* c : rec->children) {
    MassPart p;
    const ShapeGeom& g = c->geom;
    if (g.kind == ShapeKind::Box) p.kind = MassPart::Kind::Box;
    else if (g.kind == ShapeKind::Sphere) p.kind = MassPart::Kind::Sphere;
    else if (g.kind == ShapeKind::Capsule) p.kind = MassPart::Kind::Capsule;
    else continue;
    p.halfExtents = g.halfExtents;
    p.radius = g.radius;
    p.halfSegment = g.halfSegment;
    p.axis = g.axis;
    p.position = c->pose.position;
    p.rotation = c->pose.rotation;
    parts.push_back(p);
  }
  MassProperties mp = ComputeMassProperties(parts, s.mass);
  // A centre set by the user wins, then the one computed from the child shapes, then the object's
  // origin. The inertia follows the same order, ending at 0.4 times the mass per axis: 4 for a
  // mass of 10.
  rec->com = s.centerOfMass.value_or(mp.hasVolume ? mp.centerOfMass : Vector3::zero);
  float fallback = 0.4f * s.mass;
  rec->inertia = s.inertiaTensor.value_or(mp.hasVolume ? mp.inertia : Vector3(fallback, fallback, fallback));
  RebuildCompound(rec);

  btRigidBody* b = rec->body.get();
  // Bullet sorts a body as static or dynamic when it is added, so mass and flags are changed while
  // it is out of the world.
  if (rec->inWorld) dynamics_.removeRigidBody(b);
  rec->inWorld = false;
  bool wasKinematic = rec->kinematic;
  rec->kinematic = s.isKinematic;
  int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rec->kinematic) {
    b->setMassProps(0.0f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    b->setMassProps(s.mass, ToBt(rec->inertia));
  }
  b->setCollisionFlags(flags);  // after setMassProps, which marks a zero mass static
  ApplyBodyFlags(rec);
  // Shifts by the new com, so the object stays where it was although the body's origin moves.
  btTransform t(ToBt(object.rotation), ToBt(object.position + object.rotation * rec->com));
  b->setWorldTransform(t);
  b->setInterpolationWorldTransform(t);
  b->updateInertiaTensor();
  // Switching to or from kinematic starts at rest; a dynamic body rebuilt for another reason keeps
  // its velocity.
  if (rec->kinematic || wasKinematic) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
  }
  dynamics_.addRigidBody(b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b->forceActivationState(DISABLE_DEACTIVATION);
  // Comes after addRigidBody, which can assign the world's gravity on its own.
  b->setGravity(s.useGravity && !rec->kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
  rec->inWorld = true;
  rec->rebuild = false;
  Transform* tr = rb->transform();
  rec->written = Pose{tr->position(), tr->rotation()};
  rec->poseKnown = true;
}

void PhysicsWorldImpl::SyncBodyPose(BodyRec* rec) {
  if (!rec->inWorld) return;
  Transform* tr = rec->rb->transform();
  Pose now{tr->position(), tr->rotation()};
  // written holds the transform as last synced, so a difference means that something outside
  // physics moved the object.
  bool moved = !(now == rec->written);
  if (rec->movePosition || rec->moveRotation) {
    // A request for position or rotation alone takes the other half from where the object is now.
    Pose current = moved ? now : BodyObjectPose(rec);
    Pose target{rec->movePosition.value_or(current.position), rec->moveRotation.value_or(current.rotation)};
    if (rec->kinematic) {
      // A transform moved by hand is a jump without velocity; the requested move then starts from
      // there.
      if (moved) TeleportBody(rec, now);
      // Only the world transform moves: the step derives the body's velocity from the change.
      btTransform t(ToBt(target.rotation), ToBt(target.position + target.rotation * rec->com));
      rec->body->setWorldTransform(t);
    } else {
      // A dynamic body jumps to the target at once and its request ends here. A kinematic request
      // stays set until WriteBack.
      TeleportBody(rec, target);
      rec->movePosition.reset();
      rec->moveRotation.reset();
    }
  } else if (moved) {
    TeleportBody(rec, now);
  }
  rec->written = now;
}

void PhysicsWorldImpl::SyncStructure() {
  if (!structureDirty_) return;
  // Lowered before the work, so that whatever the updates below mark is kept for the next call.
  structureDirty_ = false;
  bool all = reattachAll_;
  reattachAll_ = false;
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRec* rec = colliders_[i].get();
    if (rec->dirty || all) UpdateCollider(rec, false);
  }
  // Bodies come after colliders, since attaching or detaching a child is what marks its body for a
  // rebuild.
  for (auto& b : bodies_)
    if (b->rebuild) RebuildBody(b.get());
  if (matrixChanged_) {
    matrixChanged_ = false;
    btCollisionObjectArray& objects = dynamics_.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) RefreshProxy(objects[i]);
  }
}

void PhysicsWorldImpl::SyncFull() {
  // Bodies go first: RebuildBody takes the pose from Bullet, which must already know about
  // transforms moved since the last step.
  for (auto& b : bodies_) SyncBodyPose(b.get());
  reattachAll_ = false;
  for (std::size_t i = 0; i < colliders_.size(); ++i) UpdateCollider(colliders_[i].get(), true);
  for (auto& b : bodies_)
    if (b->rebuild) RebuildBody(b.get());
  // Moves static colliders and followers to their transforms; compound children have no object and
  // are passed over.
  for (auto& c : colliders_) SyncStandalonePose(c.get());
  if (matrixChanged_) {
    matrixChanged_ = false;
    btCollisionObjectArray& objects = dynamics_.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) RefreshProxy(objects[i]);
  }
  // Lowered last, because Detach raises it again during the updates above.
  structureDirty_ = false;
}

// --- step -----------------------------------------------------------------------------------------

void PhysicsWorldImpl::ApplyPending(BodyRec* rec, float dt) {
  btRigidBody* b = rec->body.get();
  PendingForces& p = rec->pending;
  if (rec->kinematic) {
    // Forces on a kinematic body are dropped, not saved for when it turns dynamic.
    p = PendingForces{};
    return;
  }
  const RigidbodySettings& s = rec->rb->settings_;
  float invMass = b->getInvMass();
  // Impulses and velocity changes act at once, before the step. Force and torque are handed to
  // Bullet further down, which integrates them over dt.
  Vector3 v = FromBt(b->getLinearVelocity()) + p.velocityChange + p.impulse * invMass;
  Vector3 w = FromBt(b->getAngularVelocity()) + p.angularVelocityChange +
              FromBt(b->getInvInertiaTensorWorld() * ToBt(p.angularImpulse)) + p.angularAcceleration * dt;
  // A drag of 2 at dt 0.02 keeps 0.96 of the velocity. A drag of 60 would give -0.2, so the factor
  // stops at 0 rather than reversing the motion.
  v *= std::max(0.0f, 1.0f - s.drag * dt);
  w *= std::max(0.0f, 1.0f - s.angularDrag * dt);
  w = ClampMagnitude(w, s.maxAngularVelocity);
  // Removes motion along frozen axes, which the velocity changes added above may contain.
  v = Vector3::Scale(v, FromBt(b->getLinearFactor()));
  w = Vector3::Scale(w, FromBt(b->getAngularFactor()));
  b->setLinearVelocity(ToBt(v));
  b->setAngularVelocity(ToBt(w));
  b->applyCentralForce(ToBt(p.force));
  b->applyTorque(ToBt(p.torque));
  // Kept for CollectPairs: the velocity before contacts are solved gives the impact speed in
  // callbacks.
  rec->preVelocity = v;
  rec->preAngularVelocity = w;
  // Pending forces last for one step; lasting ones must be added again.
  p = PendingForces{};
}

void PhysicsWorldImpl::WriteBack(BodyRec* rec) {
  Transform* tr = rec->rb->transform();
  btRigidBody* b = rec->body.get();
  if (rec->kinematic) {
    // For a kinematic body this is the velocity Bullet derived from the requested move.
    rec->preVelocity = FromBt(b->getLinearVelocity());
    rec->preAngularVelocity = FromBt(b->getAngularVelocity());
    // Without a request the transform leads a kinematic body, so nothing is written to it.
    if (rec->movePosition || rec->moveRotation) {
      Pose p = BodyObjectPose(rec);
      tr->SetPositionAndRotation(p.position, p.rotation);
      rec->movePosition.reset();
      rec->moveRotation.reset();
      // Read back instead of storing p: going through the parents' local poses can round the
      // values, and the next sync would take that for a move by hand.
      rec->written = Pose{tr->position(), tr->rotation()};
    }
    return;
  }
  // Contacts may have spun the body past its limit during the step, so the cap is applied a second
  // time.
  Vector3 w = FromBt(b->getAngularVelocity());
  Vector3 capped = ClampMagnitude(w, rec->rb->settings_.maxAngularVelocity);
  if (!capped.ExactlyEquals(w)) b->setAngularVelocity(ToBt(capped));
  Pose p = BodyObjectPose(rec);
  tr->SetPositionAndRotation(p.position, p.rotation);
  rec->written = Pose{tr->position(), tr->rotation()};
}

void PhysicsWorldImpl::Step(float dt) {
  // The negated test turns away zero, negative and NaN durations alike.
  if (stepping_ || !(dt > 0.0f)) return;
  stepping_ = true;
  // Clears the flag however Step ends, including through an exception.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{stepping_};
  SyncFull();
  for (auto& b : bodies_)
    if (b->inWorld) ApplyPending(b.get(), dt);
  // With 0 substeps Bullet advances by exactly dt in one step instead of cutting time into fixed
  // slices.
  dynamics_.stepSimulation(dt, 0);
  // Transforms are up to date before Dispatch, so callbacks see the poses after the step.
  for (auto& b : bodies_)
    if (b->inWorld) WriteBack(b.get());
  std::map<PairKey, PairState> now;
  CollectPairs(now);
  // Dispatch keeps pointers into both maps, so the old pairs are held here until it returns; exit
  // events read from them.
  std::map<PairKey, PairState> before = std::move(pairs_);
  pairs_ = std::move(now);
  // Still marked as stepping: a callback that asks for another step is ignored.
  Dispatch(before, pairs_);
}

}  // namespace eng::detail
