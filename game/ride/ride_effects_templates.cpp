/*
 * Builds a car's smoke, flame, skidmark and effects objects in code and registers them with the
 * world as named templates. The kSmokes table drives the smoke side: registration, the path lookup
 * and the ride manager's list all loop over it. FillRideManager and ApplyDefaults call Register
 * themselves before they fetch a template, so neither depends on an earlier call. The smoke and
 * flame materials share one generated puff texture.
 */
#include "game/ride/ride_effects_templates.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/ride/exhaust_flame.h"
#include "game/ride/ride_manager.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/ride/skidmarks.h"

namespace game {

namespace {

// One row describes one surface. A new row is picked up by registration, path lookup and the
// ride's list with no other change here.
struct SmokeLook {
  SkidSmokeType type;
  const char* path;
  eng::Color tint;   ///< multiplies the particles' start colour
  float endSize;     ///< growth over a particle's life
  float rise;        ///< m/s² upward
};

// One table for the surfaces' smoke effects.
constexpr SmokeLook kSmokes[] = {
    {SkidSmokeType::ASPHALT, "Prefabs/FX/Smoke_Asphalt", {0.92f, 0.92f, 0.92f, 0.75f}, 3.0f, 1.2f},
    {SkidSmokeType::GRASS, "Prefabs/FX/Smoke_Grass", {0.55f, 0.5f, 0.35f, 0.6f}, 2.0f, 0.2f},
    {SkidSmokeType::MUD, "Prefabs/FX/Smoke_Mud", {0.45f, 0.33f, 0.2f, 0.7f}, 1.8f, 0.1f},
    {SkidSmokeType::SNOW, "Prefabs/FX/Smoke_Snow", {1, 1, 1, 0.8f}, 2.5f, 0.3f},
};

/// A soft round puff: white with alpha falling off from the centre.
std::shared_ptr<eng::Texture2D> PuffTexture() {
  // Held weakly: the materials own the texture, and it is generated again if it is needed after
  // the last of them has gone.
  static std::weak_ptr<eng::Texture2D> cached;
  if (auto t = cached.lock()) return t;
  constexpr int n = 64;
  auto t = std::make_shared<eng::Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Samples pixel centres scaled to -1..1, so the puff is symmetric: column 0 lies at about
      // -0.984 and column 63 at 0.984.
      const float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // A smoothstep of 1 - r: the centre is opaque, r = 0.5 gives 0.5 (alpha 128), and from r = 1
      // on it is 0, so the corners of the square stay invisible.
      const float a = r >= 1 ? 0 : (1 - r) * (1 - r) * (3 - 2 * (1 - r));
      t->SetPixel(x, y, eng::Color32(255, 255, 255, std::uint8_t(std::lround(a * 255))));
    }
  cached = t;
  return t;
}

eng::GameObject* BuildSmoke(const SmokeLook& look) {
  // Names the object after the last path segment, "Smoke_Asphalt" for the first row. A path
  // without a slash would be used whole, as npos + 1 wraps to 0.
  eng::GameObject* go = eng::GameObject::Create(std::string(look.path).substr(std::string(look.path).rfind('/') + 1));
  auto* ps = go->AddComponent<eng::ParticleSystem>();
  ps->material = std::make_shared<eng::Material>("Particles/Alpha Blended");
  ps->material->SetColor(look.tint);
  ps->material->SetTexture("_MainTex", PuffTexture());
  ps->endSize = look.endSize;
  // A positive y makes this gravity lift the puffs instead of pulling them down.
  ps->gravity = {0, look.rise, 0};
  ps->fadeOut = true;
  ps->maxParticles = 1000;
  return go;
}

eng::GameObject* BuildFlame() {
  eng::GameObject* go = eng::GameObject::Create("ExhaustFlame");
  auto* ps = go->AddComponent<eng::ParticleSystem>();
  ps->material = std::make_shared<eng::Material>("Particles/Additive");
  ps->material->SetTexture("_MainTex", PuffTexture());
  ps->endSize = 0.4f;
  ps->maxParticles = 64;
  go->AddComponent<ExhaustFlame>();
  return go;
}

eng::GameObject* BuildSkidmarks() {
  eng::GameObject* go = eng::GameObject::Create("Skidmarks");
  go->AddComponent<eng::MeshFilter>();
  auto* r = go->AddComponent<eng::MeshRenderer>();
  auto m = std::make_shared<eng::Material>("Unlit/VertexColor");
  m->SetColor(eng::Color(1, 1, 1, 0.85f));
  r->SetSharedMaterial(m);
  go->AddComponent<Skidmarks>();
  return go;
}

eng::GameObject* BuildEffects() {
  eng::GameObject* go = eng::GameObject::Create("SkidAndSmoke");
  auto* c = go->AddComponent<SkidSmokeController>();
  // Leads back into Register, where the HasTemplate checks skip the names already present.
  RideEffectsTemplates::ApplyDefaults(*c);
  return go;
}

}  // namespace

// A name that is already registered is kept, so a template put there earlier wins over the
// built-in one and repeated calls change nothing.
void RideEffectsTemplates::Register(eng::World& world) {
  if (!world.HasTemplate(SkidSmokeController::SKIDMARKS_TEMPLATE))
    world.RegisterTemplate(SkidSmokeController::SKIDMARKS_TEMPLATE, BuildSkidmarks);
  // The lambda keeps a reference to the row. That stays valid because s refers to an element of
  // the static table, not to a loop copy; iterating by value would leave it dangling.
  for (const SmokeLook& s : kSmokes)
    if (!world.HasTemplate(s.path)) world.RegisterTemplate(s.path, [&s] { return BuildSmoke(s); });
  if (!world.HasTemplate(kExhaustFlameTemplate)) world.RegisterTemplate(std::string(kExhaustFlameTemplate), BuildFlame);
  if (!world.HasTemplate(kEffectsTemplate))
    world.RegisterTemplate(std::string(kEffectsTemplate), BuildEffects);
}

// Returns an empty view for a type that has no row, so test for that before using the path.
std::string_view RideEffectsTemplates::SmokeTemplatePath(SkidSmokeType type) {
  for (const SmokeLook& s : kSmokes)
    if (s.type == type) return s.path;
  return {};
}

void RideEffectsTemplates::FillRideManager(RideManager& ride) {
  eng::World& world = eng::World::current();
  Register(world);
  ride.skidmarksTemplate = world.GetTemplate(SkidSmokeController::SKIDMARKS_TEMPLATE);
  // Emptied first, so filling the same manager twice does not double its entries.
  ride.skidSmokes.clear();
  for (const SmokeLook& s : kSmokes) {
    RideManager::SkidSmokeHolder h;
    h.smokeType = s.type;
    h.smokeTemplate = world.GetTemplate(s.path);
    ride.skidSmokes.push_back(h);
  }
}

void RideEffectsTemplates::ApplyDefaults(SkidSmokeController& c) {
  eng::World& world = eng::World::current();
  // Must come before GetTemplate, so that the flame's name is known to the world when it is looked
  // up.
  Register(world);
  c.exhaustTemplate = world.GetTemplate(kExhaustFlameTemplate);
  c.skidWidth = 0.22f;
  // The controller and its smoke parameters each have a threshold of this name, 0.15 here and 0.1
  // below; changing one does not change the other.
  c.minSkidmarksIntensity = 0.15f;
  c.asphaltMinMaxSmokeSize = {0.9f, 1.8f};
  SmokeParametersHolder& p = c.smokeParameters;
  p.minVelocityToSmokeOnGrassKmH = 10;
  p.maxVelocityToMaxSmokeOnGrassKmH = 40;
  p.smokeOnlyWhenSkidding = true;
  p.minSkidmarksIntensity = 0.1f;
  p.minSlipSmokeAmount = 0.3f;
  p.maxSlipSmokeAmount = 2;
  p.smokeCoef = 2;
  p.randomSmokePointsRange = 0.5f;
  p.smokeColor = eng::Color(0.95f, 0.95f, 0.95f, 0.8f);
}

}  // namespace game
