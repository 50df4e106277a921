#pragma once
// The base of the ride's follow cameras: the followed target and its rigid body, and the tick that
// runs the follow step in the physics step (update type 0, the fixed step's duration), once per
// frame after every per-frame update (1, the frame's duration) or only on ManualUpdate (2).
// With `m_AutoTargetPlayer` set, an object tagged "Player" is taken as target at start and
// whenever the target is gone or inactive.
//
// MyPivotBasedCameraRig adds the rig layout: the rig object, a pivot below it and a camera below
// the pivot; it finds them when it is created.
//
// Main thread. Units: seconds, metres.
#include "engine/core/component.h"
#include "engine/core/enum_table.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace eng {
class Rigidbody;
}

namespace game {

class MyTargetFollower : public eng::Component {
 public:
  enum class UpdateType { FixedUpdate = 0, LateUpdate = 1, ManualUpdate = 2 };
  KV_ENUM_IN_CLASS(UpdateType, FixedUpdate, LateUpdate, ManualUpdate)

  eng::Ref<eng::Transform> m_Target;
  bool m_AutoTargetPlayer = true;
  UpdateType m_UpdateType = UpdateType::FixedUpdate;
  eng::Ref<eng::Rigidbody> targetRigidbody;

  template <class V>
  static void Fields(V& v) {
    v("m_Target", &MyTargetFollower::m_Target);
    v("m_AutoTargetPlayer", &MyTargetFollower::m_AutoTargetPlayer);
    v("m_UpdateType", &MyTargetFollower::m_UpdateType);
    v("targetRigidbody", &MyTargetFollower::targetRigidbody);
  }

  eng::Transform* Target() const { return m_Target.get(); }
  /// The transform and the rigid body on its own object (none if it has none).
  virtual void SetTarget(eng::Transform* target);
  virtual void SetTarget(eng::Transform* target, eng::Rigidbody* body);
  /// Targets the first active object tagged "Player", when there is one.
  void FindAndTargetPlayer();
  /// The tick of update type 2.
  void ManualUpdate();

  void Awake() override { OnCreated(); }
  void Start() override { OnStartSetup(); }
  void FixedUpdate() override;
  void LateUpdate() override;

 protected:
  /// Start-time set-up: with m_AutoTargetPlayer, FindAndTargetPlayer.
  virtual void OnStartSetup();
  /// One follow step of `dt` seconds.
  virtual void FollowTarget(float dt) = 0;
  /// Creation-time set-up.
  virtual void OnCreated() {}

 private:
  void Tick(UpdateType type, float dt);
};

class MyPivotBasedCameraRig : public MyTargetFollower {
 public:
  /// The first camera below the rig, and its parent.
  eng::Ref<eng::Transform> m_Cam;
  eng::Ref<eng::Transform> m_Pivot;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<MyTargetFollower>(v);
  }

 protected:
  void OnCreated() override;
};

}  // namespace game
