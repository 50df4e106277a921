#pragma once
// Internal: the Bullet side of the physics world. Only the physics library's own .cpp files
// include this header; nothing outside engine/physics sees a Bullet type.
//
// Mapping onto Bullet:
//   - a Rigidbody is one btRigidBody whose shape is a btCompoundShape in the centre-of-mass frame;
//     its solid box, sphere and capsule colliders (on its object and children) are the children
//   - every other collider (static geometry, triggers, meshes) is a standalone btCollisionObject;
//     triggers have no contact response; one that belongs to a body follows its transform
//   - a broadphase filter applies the layer-pair matrix and the pair rules, and a compound-child
//     filter applies the matrix per collider inside compounds
// Components hold a RuntimeLink to their record; records hold raw pointers back to components,
// valid while registered (a component unregisters in OnDisable and in its destructor).
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"

namespace eng {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace eng::detail {

/// Contacts closer than this count as touching (m); resting contacts hover around zero.
constexpr float kContactOffset = 0.01f;
/// Surface friction of every collider (the common default of the tuned content).
constexpr float kFriction = 0.6f;

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

struct BodyRec;
struct ColliderRec;
class PhysicsWorldImpl;

/// What a Bullet collision object stands for (its user pointer).
struct ObjectRec {
  BodyRec* body = nullptr;          ///< the body's compound, or the body a standalone collider follows
  ColliderRec* collider = nullptr;  ///< a standalone collider; null for a body's compound
  std::uint32_t layerBits = 0;      ///< layers of the collider(s)
  bool trigger = false;
};

/// The acceleration structure of one CollisionMesh (shared by all its colliders).
struct MeshShapeData {
  std::unique_ptr<btTriangleIndexVertexArray> array;
  /// Angles between neighbouring triangles, so that contacts on a flat run of triangles are not
  /// knocked sideways at the shared edges.
  std::unique_ptr<btTriangleInfoMap> edges;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

enum class ShapeKind { None, Box, Sphere, Capsule, Mesh };

/// A collider's geometry after its object's scale, about its own centre.
struct ShapeGeom {
  ShapeKind kind = ShapeKind::None;
  Vector3 center;       ///< local centre, before scale
  Vector3 halfExtents;  ///< box (m)
  float radius = 0.0f;  ///< sphere, capsule (m)
  float halfSegment = 0.0f;  ///< capsule: half the distance between the end spheres' centres (m)
  int axis = 1;              ///< capsule
  Vector3 scale{1, 1, 1};    ///< the object's scale (meshes)
  std::shared_ptr<const CollisionMesh> mesh;
};

struct Pose {
  Vector3 position;
  Quaternion rotation;
  bool operator==(const Pose& o) const {
    return position.ExactlyEquals(o.position) && rotation.ExactlyEquals(o.rotation);
  }
};

struct ColliderRec {
  Collider* collider = nullptr;
  PhysicsWorldImpl* world = nullptr;
  std::int64_t id = 0;
  std::uint64_t order = 0;
  bool dirty = true;            ///< needs its placement and shape checked at the next sync
  bool placed = false;          ///< attached as a compound child, a standalone object or nothing
  BodyRec* body = nullptr;      ///< the body it moves with
  bool compoundChild = false;
  std::uint32_t builtRevision = 0;
  bool built = false;
  Vector3 builtScale;
  bool trigger = false;
  int layer = 0;
  ShapeGeom geom;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  ///< standalone only
  ObjectRec objectRec;
  /// Centre pose: in the body's frame (compound children, before the centre-of-mass shift) or
  /// in the world (standalone objects).
  Pose pose;
};

/// Forces and impulses added since the last step (world axes).
struct PendingForces {
  Vector3 force;                  ///< N
  Vector3 impulse;                ///< N·s
  Vector3 velocityChange;         ///< m/s
  Vector3 torque;                 ///< N·m
  Vector3 angularImpulse;         ///< N·m·s
  Vector3 angularAcceleration;    ///< rad/s²
  Vector3 angularVelocityChange;  ///< rad/s
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  GameObject* object = nullptr;
  PhysicsWorldImpl* world = nullptr;
  std::int64_t id = 0;
  std::uint64_t order = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  ObjectRec objectRec;
  std::vector<ColliderRec*> children;   ///< compound children, in child index order
  std::vector<ColliderRec*> followers;  ///< standalone colliders that move with it
  bool rebuild = true;                  ///< compound, mass properties or flags must be re-applied
  bool inWorld = false;
  bool kinematic = false;               ///< as applied
  Vector3 com;                          ///< applied centre of mass (local, m)
  Vector3 inertia;                      ///< applied inertia (kg·m²)
  /// The transform pose last written or read, to notice teleports.
  Pose written;
  bool poseKnown = false;
  std::optional<Vector3> movePosition;
  std::optional<Quaternion> moveRotation;
  PendingForces pending;
  Vector3 preVelocity;         ///< as the last step began (m/s)
  Vector3 preAngularVelocity;  ///< rad/s
};

/// A touching collider pair after a step; `a` has the lower instance id.
struct PairState {
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  bool trigger = false;
  Vector3 velocityA, velocityB;
  struct Point {
    Vector3 point;
    Vector3 normalTowardsA;
    float separation = 0.0f;
  };
  std::vector<Point> points;
  Vector3 impulseOnA;
};
using PairKey = std::pair<std::int64_t, std::int64_t>;

class PhysicsWorldImpl {
 public:
  PhysicsWorldImpl(PhysicsWorld& owner, const PhysicsSettings& settings);
  ~PhysicsWorldImpl();

  // Registration (components call these).
  void AddCollider(Collider* collider);
  void RemoveCollider(ColliderRec* rec);
  void ColliderChanged(ColliderRec* rec);
  void AddBody(Rigidbody* rb);
  void RemoveBody(BodyRec* rec, bool keepState);
  void BodyChanged(BodyRec* rec, bool massProperties);
  /// Applies switches that need no rebuild (gravity flag, constraints) right away.
  void ApplyBodyFlags(BodyRec* rec);

  /// Brings new and changed colliders and bodies into the simulation.
  void SyncStructure();
  /// Everything SyncStructure does, plus transforms, layers and hierarchy.
  void SyncFull();
  void Step(float dt);

  // Queries.
  std::vector<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                  QueryTriggerInteraction triggers, bool all);
  /// The nearest hit only, with nothing allocated on the way.
  std::optional<RaycastHit> RaycastClosest(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           int layerMask, QueryTriggerInteraction triggers,
                                           RaycastDetail detail = RaycastDetail::Full);
  std::optional<RaycastHit> RaycastCollider(ColliderRec* rec, const Vector3& origin, const Vector3& direction,
                                            float maxDistance);

  // Settings.
  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  bool queriesHitTriggers = true;
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  std::uint32_t CollisionMaskOf(int layer) const { return collideMask_[layer]; }
  bool LayersCollide(std::uint32_t bitsA, std::uint32_t bitsB) const;
  bool PairAllowed(const ObjectRec& a, const ObjectRec& b) const;

  // Bodies' state as game code reads it.
  Pose BodyObjectPose(const BodyRec* rec) const;
  void TeleportBody(BodyRec* rec, const Pose& objectPose);

  int bodyCount() const { return int(bodies_.size()); }
  int colliderCount() const { return int(colliders_.size()); }
  int contactPairCount() const { return int(pairs_.size()); }

 private:
  BodyRec* FindBody(const GameObject* go) const;
  void UpdateCollider(ColliderRec* rec, bool full);
  void BuildShape(ColliderRec* rec, const Vector3& scale);
  void Attach(ColliderRec* rec, BodyRec* body, bool compoundChild);
  void Detach(ColliderRec* rec);
  Pose ChildPose(const ColliderRec* rec, const BodyRec* body) const;
  Pose WorldPose(const ColliderRec* rec) const;
  void SyncStandalonePose(ColliderRec* rec);
  void SyncBodyPose(BodyRec* rec);
  void RebuildCompound(BodyRec* rec);
  void RebuildBody(BodyRec* rec);
  void RefreshProxy(btCollisionObject* object);
  void ApplyPending(BodyRec* rec, float dt);
  void WriteBack(BodyRec* rec);
  void CollectPairs(std::map<PairKey, PairState>& out);
  void Dispatch(const std::map<PairKey, PairState>& before, const std::map<PairKey, PairState>& after);
  ColliderRec* ColliderOfContact(const ObjectRec* rec, int index) const;
  void CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers, std::vector<RaycastHit>* allOut, std::optional<RaycastHit>* closestOut,
               RaycastDetail detail = RaycastDetail::Full);
  std::optional<RaycastHit> TestCollider(ColliderRec* rec, const btTransform& shapeWorld, const Vector3& origin,
                                         const Vector3& direction, float maxDistance,
                                         RaycastDetail detail = RaycastDetail::Full) const;

  struct OverlapFilter : btOverlapFilterCallback {
    PhysicsWorldImpl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
  };

  PhysicsWorld& owner_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld dynamics_;
  OverlapFilter filter_;

  std::vector<std::unique_ptr<ColliderRec>> colliders_;  // registration order
  std::vector<std::unique_ptr<BodyRec>> bodies_;         // registration order
  std::unordered_map<const GameObject*, BodyRec*> bodyByObject_;
  std::uint64_t nextOrder_ = 1;
  bool structureDirty_ = true;
  bool reattachAll_ = false;
  bool matrixChanged_ = false;
  bool stepping_ = false;

  Vector3 gravity_;
  std::array<std::uint32_t, 32> collideMask_;
  std::map<PairKey, PairState> pairs_;
};

}  // namespace eng::detail
