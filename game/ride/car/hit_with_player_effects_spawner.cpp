/*
 * Answers a trigger entry by the player's car with a sound and a short-lived copy of an effect.
 * The ride decides whether the collider is the player's; DestroyAfterSeconds, added to the copy,
 * then removes it by game time without the spawner keeping track of it.
 */
#include "game/ride/car/hit_with_player_effects_spawner.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/core/dependency_injector.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_neighbours.h"

namespace game {

void HitWithPlayerEffectsSpawner::OnTriggerEnter(eng::Collider* other) {
  eng::Log::Info("HitWithPlayerEffectsSpawner OnTriggerEnter " + (other ? other->gameObject()->name() : std::string()));
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  if (!ride || !ride->IsPlayersCollider(other)) return;
  const eng::Vector3 at = transform()->position();
  if (audioEffect) RideNeighbours::services().PlayOneShot(audioEffect, at, 1.0f);
  if (eng::GameObject* effect = visualEffect.get()) {
    eng::GameObject* copy = eng::World::current().Instantiate(effect, at, eng::Quaternion::identity);
    // The lifetime is set at once because the default of 0 would destroy the copy on its first
    // Update.
    copy->AddComponent<DestroyAfterSeconds>()->lifetime = EFFECT_LIFETIME;
  }
}

void DestroyAfterSeconds::Start() { startTime_ = eng::Time::time(); }

void DestroyAfterSeconds::Update() {
  if (eng::Time::time() - startTime_ >= lifetime) eng::Destroy(gameObject());
}

}  // namespace game
