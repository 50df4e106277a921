#pragma once
// A backfire's flame at an exhaust outlet: Play spits a short burst of additive particles out of
// the outlet along the object's backward axis into every particle emitter on the object and its
// children. Units: metres, seconds, m/s. Random draws from VehicleRandom. Main thread only.
#include "engine/core/component.h"
#include "engine/math/color.h"

namespace game {

class ExhaustFlame : public eng::Component {
 public:
  int particlesPerBurst = 6;
  float speed = 4;               ///< m/s out of the outlet
  float spread = 0.6f;           ///< m/s of sideways jitter either way
  float minSize = 0.12f, maxSize = 0.28f;  ///< m
  float lifetime = 0.12f;        ///< s
  eng::Color32 color{255, 150, 50, 255};

  /// Emits one burst; returns the particles emitted.
  int Play();
  /// Bursts so far.
  int plays() const { return m_plays; }

 private:
  int m_plays = 0;
};

}  // namespace game
