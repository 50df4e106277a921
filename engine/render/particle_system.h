#pragma once
// CPU-simulated particles drawn as camera-facing billboards. Particles live in world space: each
// has a position (m), velocity (m/s), size (m, the billboard's side), lifetime (s) and colour; they
// move by their velocity plus gravity, fade to transparent and shrink by `endSize` over their life,
// and die when their lifetime is over. The cost is bounded: an emitter holds at most
// min(maxParticles, the quality level's per-emitter budget) particles and drops emission beyond it.
// The render system simulates every active emitter once per frame with the frame's game delta,
// just before drawing; the billboard mesh is built only for a camera that keeps the emitter after
// culling it by bounds(), so an emitter out of view costs its simulation alone. Main thread only.
#include <memory>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace eng {

struct ParticleEmitParams {
  Vector3 position;
  Vector3 velocity;
  float size = 1;       ///< m
  float lifetime = 1;   ///< s
  Color32 color{255, 255, 255, 255};
};

class ParticleSystem : public Renderer {
 public:
  ParticleSystem();
  ParticleSystem(const ParticleSystem& other);
  /// Enter and leave the world's DrawRegistry.
  void OnEnable() override;
  void OnDisable() override;

  /// "Particles/Alpha Blended" with no texture unless set.
  std::shared_ptr<Material> material;
  int maxParticles = 1000;
  Vector3 gravity{0, 0, 0};  ///< m/s²
  float endSize = 1.0f;      ///< size multiplier at the end of a particle's life
  bool fadeOut = true;       ///< alpha falls to 0 over the life
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Renderer>(v);
    v("maxParticles", &ParticleSystem::maxParticles);
    v("gravity", &ParticleSystem::gravity);
    v("endSize", &ParticleSystem::endSize);
    v("fadeOut", &ParticleSystem::fadeOut);
  }

  /// Adds one particle; false when the emitter is full (or the lifetime is not positive).
  bool Emit(const ParticleEmitParams& p);
  /// Ages and moves every particle by `dt` seconds and removes the dead.
  void Simulate(float dt);
  void Clear();
  int particleCount() const { return int(particles_.size()); }
  /// The limit in force now (own limit and the quality budget).
  int capacity() const;

  /// The billboard mesh of the live particles (world space; four vertices each).
  const std::shared_ptr<Mesh>& BuildMesh();
  /// The box around the live particles' positions: the bounds BuildMesh gives its mesh (to the
  /// bit), without building it. World space, m. Kept up to date by Simulate and Emit (the corners
  /// met in the particles' order, as the mesh's are), so reading it costs nothing per particle.
  Bounds bounds() const;

 private:
  struct Particle {
    Vector3 position, velocity;
    float size, lifetime, age;
    Color32 color;
  };
  /// Extends the kept corners by one more particle, in order.
  void Include(const Vector3& p) {
    if (particles_.size() == 1) lo_ = hi_ = p;
    lo_ = Vector3::Min(lo_, p);
    hi_ = Vector3::Max(hi_, p);
  }

  std::vector<Particle> particles_;
  Vector3 lo_, hi_;  ///< the corners of bounds(), while there are particles
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace eng
