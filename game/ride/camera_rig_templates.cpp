// The shipped ride camera rigs, one table row each (docs/ride-cameras.md describes them):
//   chase  — behind and above, aiming along the direction of travel (the dynamic-camera setting
//            mixes in the heading), soft position easing;
//   close  — lower and nearer, aiming along the car's heading with the spin guard;
//   bonnet — on the bonnet, stiff, aiming along the heading, at the car's "CameraBonnetPoint"
//            marker when its template has one.
// Each rig: root (MyAutoCam, follows once per frame after the updates) > "Pivot" > "MainCamera"
// (Camera, AudioListener). The rigs do not look for a "Player" object: the manager targets them.
#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/my_auto_cam.h"

namespace game {

namespace {

struct RigRow {
  const char* path;
  const char* name;
  const char* marker;
  bool followVelocity;
  float moveSpeed, turnSpeed, rollSpeed;
  eng::Vector3 pivot;   ///< m above the target
  eng::Vector3 camera;  ///< m from the pivot
  float pitch;          ///< degrees down
  float fieldOfView;    ///< degrees
  float nearClip;       ///< m
};

constexpr RigRow kRigs[] = {
    {CamerasManager::kChaseCameraTemplate, "ChaseCamera", "", true, 10.0f, 2.5f, 0.2f, {0, 1.3f, 0}, {0, 0.9f, -5.6f}, 10, 60, 0.3f},
    {CamerasManager::kCloseCameraTemplate, "CloseCamera", "", false, 8.0f, 4.0f, 0.5f, {0, 1.0f, 0}, {0, 0.5f, -3.9f}, 6, 65, 0.2f},
    {CamerasManager::kBonnetCameraTemplate, "BonnetCamera", "CameraBonnetPoint", false, 40.0f, 20.0f, 2.0f, {0, 1.25f, 0},
     {0, 0, 0.6f}, 4, 70, 0.1f},
};

eng::GameObject* BuildRig(eng::World& world, const RigRow& r) {
  eng::GameObject* root = world.CreateGameObject(r.name);
  auto* cam = root->AddComponent<MyAutoCam>();
  cam->cameraTargetMarkerName = r.marker;
  cam->m_AutoTargetPlayer = false;
  cam->m_UpdateType = MyTargetFollower::UpdateType::LateUpdate;
  cam->m_FollowVelocity = r.followVelocity;
  cam->m_MoveSpeed = r.moveSpeed;
  cam->m_TurnSpeed = r.turnSpeed;
  cam->m_RollSpeed = r.rollSpeed;
  eng::GameObject* pivot = world.CreateGameObject("Pivot", root->transform());
  pivot->transform()->SetLocalPosition(r.pivot);
  eng::GameObject* eye = world.CreateGameObject("MainCamera", pivot->transform());
  eye->SetTag("MainCamera");
  eye->transform()->SetLocalPosition(r.camera);
  eye->transform()->SetLocalRotation(eng::Quaternion::Euler(r.pitch, 0, 0));
  auto* c = eye->AddComponent<eng::Camera>();
  c->fieldOfView = r.fieldOfView;
  c->nearClipPlane = r.nearClip;
  eye->AddComponent<eng::AudioListener>();
  return root;
}

}  // namespace

void RegisterCameraRigTemplates(eng::World& world) {
  for (const RigRow& r : kRigs)
    if (!world.HasTemplate(r.path)) world.RegisterTemplate(r.path, [&world, &r] { return BuildRig(world, r); });
}

}  // namespace game
