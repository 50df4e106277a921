#include "engine/render/particle_system.h"

#include "engine/core/type_registry.h"
#include "engine/render/draw_registry.h"

#include <algorithm>

#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"

namespace eng {

ParticleSystem::ParticleSystem()
    : material(std::make_shared<Material>("Particles/Alpha Blended")), mesh_(std::make_shared<Mesh>()) {
  mesh_->name = "Particles";
  mesh_->MarkDynamic();
}

void ParticleSystem::OnEnable() {
  DrawRegistry::Enabled(this);
  // The billboard program is made while the scene loads, not with the first particle drawn.
  if (RenderSystem* rs = RenderSystem::Current(); rs && material) rs->Prepare(mesh_, *material);
}
void ParticleSystem::OnDisable() { DrawRegistry::Disabled(this); }

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Renderer(other),
      material(other.material),
      maxParticles(other.maxParticles),
      gravity(other.gravity),
      endSize(other.endSize),
      fadeOut(other.fadeOut),
      particles_(other.particles_),
      lo_(other.lo_),
      hi_(other.hi_),
      mesh_(std::make_shared<Mesh>()) {
  mesh_->name = "Particles";
  mesh_->MarkDynamic();
}

int ParticleSystem::capacity() const {
  // With the default maxParticles of 1000 this gives 256 on HIGH and 1000 on ULTRA; a negative
  // maxParticles counts as 0.
  return std::max(0, std::min(maxParticles, QualitySettings::current().maxParticlesPerEmitter));
}

bool ParticleSystem::Emit(const ParticleEmitParams& p) {
  if (!(p.lifetime > 0) || int(particles_.size()) >= capacity()) return false;
  particles_.push_back({p.position, p.velocity, p.size, p.lifetime, 0, p.color});
  Include(p.position);
  return true;
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Moves, drops the dead (keeping the order) and gathers the survivors' corners in one pass.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    if (p.age >= p.lifetime) continue;
    particles_[kept++] = p;
    if (kept == 1) lo_ = hi_ = p.position;
    lo_ = Vector3::Min(lo_, p.position);
    hi_ = Vector3::Max(hi_, p.position);
  }
  particles_.resize(kept);
}

void ParticleSystem::Clear() { particles_.clear(); }

Bounds ParticleSystem::bounds() const {
  // As Mesh::RecalculateBounds over the mesh's vertices (each particle's position four times).
  if (particles_.empty()) return Bounds();
  return Bounds((lo_ + hi_) * 0.5f, hi_ - lo_);
}

const std::shared_ptr<Mesh>& ParticleSystem::BuildMesh() {
  std::size_t n = particles_.size();
  std::vector<Vector3> pos(n * 4);
  std::vector<Vector2> uv(n * 4), corner(n * 4);
  std::vector<Color32> col(n * 4);
  std::vector<std::uint32_t> idx(n * 6);
  static const Vector2 kCorners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  for (std::size_t i = 0; i < n; ++i) {
    const Particle& p = particles_[i];
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Size 2 with endSize 0.5 is 1.5 halfway through the life.
    float size = p.size * (1.0f + (endSize - 1.0f) * t);
    Color32 c = p.color;
    // Adding 0.5 rounds to nearest: alpha 255 at t = 0.25 gives 191.75, stored as 191.
    if (fadeOut) c.a = std::uint8_t(float(c.a) * (1.0f - t) + 0.5f);
    for (int k = 0; k < 4; ++k) {
      // All four vertices sit at the particle's centre. The scaled offset to each corner travels
      // in the second texture-coordinate set, so the mesh depends on no camera.
      pos[i * 4 + std::size_t(k)] = p.position;
      uv[i * 4 + std::size_t(k)] = Vector2(kCorners[k].x + 0.5f, kCorners[k].y + 0.5f);
      corner[i * 4 + std::size_t(k)] = kCorners[k] * size;
      col[i * 4 + std::size_t(k)] = c;
    }
    std::uint32_t b = std::uint32_t(i * 4);
    // Two triangles share the diagonal b to b + 2; particle 1 gives 4, 5, 6 and 4, 6, 7.
    std::uint32_t q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    std::copy(q, q + 6, idx.begin() + std::ptrdiff_t(i * 6));
  }
  mesh_->SetVertices(std::move(pos));
  mesh_->SetUV(std::move(uv));
  mesh_->SetUV2(std::move(corner));
  mesh_->SetColors(std::move(col));
  mesh_->SetTriangles(std::move(idx));
  return mesh_;
}

}  // namespace eng

KV_COMPONENT(eng::ParticleSystem, "ParticleSystem");
