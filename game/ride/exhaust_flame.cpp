/*
 * Emits one backfire burst through the particle emitters on this object and its children, with the
 * direction taken from this object's axes and the start point from each emitter.
 */
#include "game/ride/exhaust_flame.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "game/physics/vehicle_random.h"

namespace game {

int ExhaustFlame::Play() {
  // Counts the call even when no emitter is found or no particle is accepted.
  ++m_plays;
  int emitted = 0;
  const eng::Transform* t = transform();
  const eng::Vector3 back = t->forward() * -1.0f;
  for (eng::ParticleSystem* emitter : gameObject()->GetComponentsInChildren<eng::ParticleSystem>(true)) {
    for (int i = 0; i < particlesPerBurst; ++i) {
      eng::ParticleEmitParams p;
      p.position = emitter->transform()->position();
      p.velocity = back * speed + t->right() * VehicleRandom::Range(-spread, spread) +
                   t->up() * VehicleRandom::Range(-spread, spread);
      p.size = VehicleRandom::Range(minSize, maxSize);
      // With the default 0.12 s this gives lifetimes from 0.084 to 0.156 s.
      p.lifetime = lifetime * VehicleRandom::Range(0.7f, 1.3f);
      p.color = color;
      if (emitter->Emit(p)) ++emitted;
    }
  }
  return emitted;
}

}  // namespace game
