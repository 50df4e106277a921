/*
 * Keeps a target and its rigid body for a follow camera and decides when the derived class's
 * follow step runs. Each engine callback passes its own update type to Tick, which calls
 * FollowTarget only for the configured type, so a rig moves in one phase.
 */
#include "game/ride/my_target_follower.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

namespace game {

void MyTargetFollower::SetTarget(eng::Transform* target) {
  SetTarget(target, target ? target->gameObject()->GetComponent<eng::Rigidbody>() : nullptr);
}

void MyTargetFollower::SetTarget(eng::Transform* target, eng::Rigidbody* body) {
  m_Target = target;
  targetRigidbody = body;
}

void MyTargetFollower::FindAndTargetPlayer() {
  eng::World* world = eng::World::currentOrNull();
  eng::GameObject* player = world ? world->FindWithTag("Player") : nullptr;
  // When no active player is found, the current target stays as it is.
  if (player && player->activeInHierarchy()) SetTarget(player->transform());
}

void MyTargetFollower::OnStartSetup() {
  if (m_AutoTargetPlayer) FindAndTargetPlayer();
}

void MyTargetFollower::Tick(UpdateType type, float dt) {
  // The search comes before the type check, so a callback that does not move the rig can still
  // find a lost target.
  if (m_AutoTargetPlayer && (!m_Target || !m_Target->gameObject()->activeInHierarchy())) FindAndTargetPlayer();
  if (m_UpdateType == type) FollowTarget(dt);
}

void MyTargetFollower::FixedUpdate() { Tick(UpdateType::FixedUpdate, eng::Time::deltaTime()); }
void MyTargetFollower::LateUpdate() { Tick(UpdateType::LateUpdate, eng::Time::deltaTime()); }
void MyTargetFollower::ManualUpdate() { Tick(UpdateType::ManualUpdate, eng::Time::deltaTime()); }

void MyPivotBasedCameraRig::OnCreated() {
  if (eng::Camera* cam = GetComponentInChildren<eng::Camera>(true)) {
    m_Cam = cam->transform();
    m_Pivot = cam->transform()->parent();
  }
}

}  // namespace game
