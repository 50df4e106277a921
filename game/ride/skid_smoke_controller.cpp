/*
 * Produces tyre smoke, skid strips and exhaust flames for one vehicle. `SetupScript` has to run
 * first: it sorts the wheels, gives each a strip and a smoke processor, and hangs flames on the
 * exhaust markers. `Update` then runs a rate-limited smoke pass and an unlimited skidmark pass,
 * both reading a wheel through a `WheelSmokeFrame` snapshot. Flames are driven separately by the
 * car's explosion event. Smoke sizes live in one static map shared by all controllers, so the
 * latest setup decides them for every car.
 */
#include "game/ride/skid_smoke_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/core/settings_manager.h"
#include "game/core/utils_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/physics/vehicle_random.h"
#include "game/physics/wheel.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/exhaust_flame.h"
#include "game/ride/presentation/wheel_visuals.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_manager.h"
#include "game/ride/skidmarks.h"

namespace game {

namespace {

// Each pair is the smallest and largest size. SNOW has no entry until `UpdateSmokeSizes` adds one.
std::map<SkidSmokeType, eng::Vector2> StartSizes() {
  return {{SkidSmokeType::ASPHALT, {0.1f, 0.5f}}, {SkidSmokeType::MUD, {1, 2}}, {SkidSmokeType::GRASS, {1, 2}}};
}

}  // namespace

// Controllers write into the static map, so without this reset the sizes set for one car would
// outlast it.
KV_JOIN_RESET("smoke sizes", eng::ResetOrder::Game, [] { SkidSmokeController::ResetSizes(); });

std::map<SkidSmokeType, eng::Vector2>& SkidSmokeController::sizeBySmokeType() {
  static std::map<SkidSmokeType, eng::Vector2> sizes = StartSizes();
  return sizes;
}

void SkidSmokeController::ResetSizes() { sizeBySmokeType() = StartSizes(); }

// ---------------------------------------------------------------------------------------------
// One wheel's sample.

WheelSmokeFrame WheelSmokeFrame::Of(const Wheel& wheel) {
  WheelSmokeFrame f;
  const auto& hit = wheel.hitInfo();
  // Ground contact and surface are recorded separately, because a wheel can have a hit with no
  // surface parameters; smoke and skidmarks need both.
  f.grounded = hit.has_value();
  if (hit) f.hitPoint = hit->point;
  if (const SurfacePhysParameters* s = wheel.hitSurfaceParams()) {
    f.hasSurface = true;
    f.surface = s->skidSmokeType;
    f.skidmarksEnabled = s->skidmarksEnabled;
  }
  const eng::Transform* t = wheel.transform();
  f.right = t->right();
  f.forward = t->forward();
  if (const eng::Transform* c = wheel.contactPoint()) {
    f.contactPosition = c->position();
    f.contactUp = c->up();
  } else {
    // Without a contact point the mark is placed at the ray hit, and `contactUp` keeps its
    // default.
    f.contactPosition = f.hitPoint;
  }
  f.smokeAmount = wheel.smokeAmount();
  f.skidmarksAmount = wheel.skidmarksAmount();
  return f;
}

// ---------------------------------------------------------------------------------------------
// Smoke of one wheel.

WheelSmokeProcessor::WheelSmokeProcessor(Wheel* wheel, RideManager* rideManager,
                                         const SmokeParametersHolder* parameters)
    : m_wheel(wheel), m_rideManager(rideManager), m_parameters(parameters) {}

const std::vector<eng::ParticleSystem*>& WheelSmokeProcessor::GetSkidSmokeByType(SkidSmokeType type) {
  auto it = m_instances.find(type);
  if (it == m_instances.end()) {
    std::vector<eng::Ref<eng::ParticleSystem>> emitters;
    if (eng::GameObject* tmpl = m_rideManager ? m_rideManager->GetSkidSmokeTemplate(type) : nullptr) {
      eng::GameObject* inst =
          eng::World::current().Instantiate(tmpl, eng::Vector3{0, -1000, 0}, eng::Quaternion::identity);
      for (eng::ParticleSystem* p : inst->GetComponentsInChildren<eng::ParticleSystem>(true)) emitters.emplace_back(p);
    }
    // An empty list is stored too, so a missing template is not looked up again while the entry
    // stays.
    it = m_instances.emplace(type, std::move(emitters)).first;
  }
  // Rebuilt on each call because emitters can be destroyed in the meantime. The returned reference
  // points to this shared buffer, so the next call overwrites what the caller holds.
  m_live.clear();
  for (const auto& p : it->second)
    if (p) m_live.push_back(p.get());
  return m_live;
}

void WheelSmokeProcessor::CalcSkidSmoke() {
  Wheel* wheel = m_wheel.get();
  if (!wheel) return;
  float v = 0;
  // The factor 3.6 turns m/s into km/h, so 10 m/s becomes 36. With no player vehicle the speed
  // stays 0.
  if (m_rideManager)
    if (BaseVehicle* player = m_rideManager->playerVehicleInst()) v = player->velocity().magnitude() * 3.6f;
  CalcSkidSmoke(WheelSmokeFrame::Of(*wheel), v, eng::Time::time());
}

void WheelSmokeProcessor::CalcSkidSmoke(const WheelSmokeFrame& f, float v, float now) {
  // Holds the particles of the latest pass only, and stays empty when one of the tests below
  // returns early.
  lastEmission.clear();
  if (!m_parameters) return;
  const SmokeParametersHolder& p = *m_parameters;
  float amount = f.smokeAmount;
  const bool dusty = f.grounded && f.hasSurface && (f.surface == SkidSmokeType::GRASS || f.surface == SkidSmokeType::MUD);
  // On grass and mud the amount follows from speed and replaces the wheel's own smoke amount.
  if (dusty) amount = SmokeTrail::GrassAndMudAmount(v, p);
  // `debugSmoking` lifts only the amount test: the wheel must still be grounded on a known
  // surface, and `disableSmoke` overrides it.
  if (p.disableSmoke || (amount <= 0 && !p.debugSmoking) || !f.grounded || !f.hasSurface) return;
  if (f.surface == SkidSmokeType::ASPHALT && p.smokeOnlyWhenSkidding && f.skidmarksAmount <= p.minSkidmarksIntensity)
    return;

  const std::vector<eng::ParticleSystem*>& emitters = GetSkidSmokeByType(f.surface);
  if (!emitters.empty()) {
    const float b = VehicleRandom::Range(0.0f, p.maxSmokeBackSpeed);
    const float s = VehicleRandom::Range(-p.maxSmokeSideSpeed, p.maxSmokeSideSpeed);
    // One random drift backwards and to either side is drawn per pass and shared by all its puffs.
    const eng::Vector3 velocity = f.right * s - f.forward * b;
    const auto& sizes = SkidSmokeController::sizeBySmokeType();
    const auto range = sizes.find(f.surface);
    const eng::Vector2 lohi = range != sizes.end() ? range->second : eng::Vector2{};
    // Size grows linearly with speed up to the cap. With a divider of 100 and a cap above 1.5, 50
    // km/h gives 1.5, so a range of 0.1 to 0.5 becomes 0.15 to 0.75.
    const float k = std::min(v / p.smokeSizeBySpeedDivider + 1, p.maxSmokeSizeBySpeedCoef);
    runtimeParticleMinMaxSize = {lohi.x * k, lohi.y * k};
    // The clamp gives even a zero amount, possible in debug smoking, the minimum slip value.
    // `std::clamp` requires the minimum not to exceed the maximum.
    const float size = p.smokeCoef * VehicleRandom::Range(lohi.x * k, lohi.y * k) *
                       std::clamp(amount, p.minSlipSmokeAmount, p.maxSlipSmokeAmount);
    const eng::Color32 color(p.smokeColor);
    const auto points = SmokeTrail::GetSmokePoints(f.hitPoint, lastSmokePoint, lastSmokeTime, now, p);
    for (const SmokePuff& puff : SmokeTrail::Puffs(points, f.surface, p)) {
      eng::ParticleEmitParams e;
      e.position = puff.position;
      e.velocity = velocity;
      e.size = size;
      e.lifetime = puff.lifetime;
      e.color = color;
      // Every emitter emits the full count, so a puff of 3 with two emitters makes 6 particles.
      for (eng::ParticleSystem* emitter : emitters)
        for (int i = 0; i < puff.count; ++i) {
          emitter->Emit(e);
          lastEmission.push_back(e);
        }
    }
  }
  // Stored even when there are no emitters, but not after an early return, so `GetSmokePoints`
  // receives the place and time of the last pass that got through the tests.
  lastSmokePoint = f.hitPoint;
  lastSmokeTime = now;
}

// ---------------------------------------------------------------------------------------------
// The controller.

SkidSmokeController::SkidSmokeController(const SkidSmokeController& other)
    : eng::Component(other),
      processFrontWheels(other.processFrontWheels),
      debugSkidding(other.debugSkidding),
      minSkidmarksIntensity(other.minSkidmarksIntensity),
      skidWidth(other.skidWidth),
      maxSmokeEmitsPerSecond(other.maxSmokeEmitsPerSecond),
      asphaltMinMaxSmokeSize(other.asphaltMinMaxSmokeSize),
      mudMinMaxSmokeSize(other.mudMinMaxSmokeSize),
      grassMinMaxSmokeSize(other.grassMinMaxSmokeSize),
      snowMinMaxSmokeSize(other.snowMinMaxSmokeSize),
      smokeParameters(other.smokeParameters),
      exhaustTemplate(other.exhaustTemplate) {}

void SkidSmokeController::SetManagers(RideManager* ride, SettingsManager* settings) {
  m_rideOverride = ride;
  m_settingsOverride = settings;
  // A flag rather than a null test, so that an override of null counts as no manager instead of
  // falling back to the injected one.
  m_overridden = true;
  // Processors keep their own manager pointer and would otherwise go on using the old one.
  for (auto& [wheel, smoke] : m_wheelSmokes) smoke->SetRideManager(ride);
}

RideManager* SkidSmokeController::rideManager() const {
  return m_overridden ? m_rideOverride : m_rideManager.get();
}

SettingsManager* SkidSmokeController::settingsManager() const {
  return m_overridden ? m_settingsOverride : m_settingsManager.get();
}

void SkidSmokeController::SetupScript(BaseVehicle* vehicle) {
  // Must come before the owner changes, because it finds the car to leave through
  // `ownerVehicle()`.
  Unsubscribe();
  m_ownerVehicle = eng::Ref<BaseVehicle>(vehicle);
  if (!m_overridden) DI::DependencyInjector::InjectObjectsInto(this);
  m_frontWheels.clear();
  m_rearWheels.clear();
  m_allWheels.clear();
  if (!vehicle) return;
  const auto& w = vehicle->allWheels();  // front left, front right, rear left, rear right
  // A vehicle without settings is treated as a car.
  const bool isCar = !vehicle->settings() || vehicle->settings()->type == BodySettings::BodyType::Car;
  if (isCar) {
    m_frontWheels = {w[0], w[1]};
    m_rearWheels = {w[2], w[3]};
    m_allWheels = {w[0], w[1], w[2], w[3]};
  } else {
    // Other body types use only slots 0 and 2, as one front and one rear wheel.
    m_frontWheels = {w[0]};
    m_rearWheels = {w[2]};
    m_allWheels = {w[0], w[2]};
  }
  // Empty slots are dropped here so that no strip or processor is made for a null wheel.
  std::erase(m_frontWheels, nullptr);
  std::erase(m_rearWheels, nullptr);
  std::erase(m_allWheels, nullptr);

  // Strips: objects of their own, outside the car.
  for (auto& [wheel, strip] : m_skidmarksByWheel)
    if (strip) eng::World::current().Destroy(strip->gameObject());
  m_skidmarksByWheel.clear();
  eng::World& world = eng::World::current();
  // Has to precede the lookup of the strip template on the next line.
  RideEffectsTemplates::Register(world);
  if (eng::GameObject* tmpl = world.GetTemplate(SKIDMARKS_TEMPLATE)) {
    for (Wheel* wheel : m_allWheels) {
      eng::GameObject* go = world.Instantiate(tmpl, eng::Vector3{0, -100, 0}, eng::Quaternion::identity);
      // Each wheel needs its own strip, since the index of the last mark is kept on the strip.
      m_skidmarksByWheel[wheel] = eng::Ref<Skidmarks>(go->GetComponent<Skidmarks>());
    }
  } else {
    // Setup goes on: `skidmarksOf` then returns null for every wheel and `CalcSkidmarks` does
    // nothing.
    eng::Log::Error(std::string("Cant load ") + SKIDMARKS_TEMPLATE);
  }

  // New processors start without a previous smoke point. They point at this controller's
  // `smokeParameters`, so later changes to those values reach them without another setup.
  m_wheelSmokes.clear();
  for (Wheel* wheel : m_allWheels)
    m_wheelSmokes[wheel] = std::make_unique<WheelSmokeProcessor>(wheel, rideManager(), &smokeParameters);

  // Exhaust flames under the car's markers.
  for (auto& f : m_exhaustInstances)
    if (f) world.Destroy(f.get());
  m_exhaustInstances.clear();
  m_exhaustMarkers.clear();
  const auto markers = UtilsCommon::FindChildsByTag(vehicle->transform(), EXHAUST_MARKER_TAG);
  // With no markers the car gets no flames and the explosion event is not subscribed.
  if (!markers || markers->empty()) {
    eng::Log::Error("Cant find exhaust markers!");
  } else if (!exhaustTemplate) {
    eng::Log::Error("The exhaust template is missing: the car has no exhaust flames");
  } else {
    for (eng::Transform* marker : *markers) {
      m_exhaustMarkers.emplace_back(marker);
      eng::GameObject* flame = world.Instantiate(exhaustTemplate.get(), marker);
      // Zero local position and rotation put the flame exactly on its marker, which it follows as
      // a child.
      flame->transform()->SetLocalPosition(eng::Vector3::zero);
      flame->transform()->SetLocalRotation(eng::Quaternion::identity);
      m_exhaustInstances.emplace_back(flame);
    }
    // Only a `Car` has the explosion event; other vehicles still get their flame objects. The flag
    // tells `Unsubscribe` that there is something to undo.
    if (auto* car = dynamic_cast<Car*>(vehicle)) {
      car->onExhaustExplosion.Remove(eng::Callback<>(this, &SkidSmokeController::OnExhaustExplosion));
      car->onExhaustExplosion.Add(this, &SkidSmokeController::OnExhaustExplosion);
      m_backfireSubscribed = true;
    }
  }
  UpdateSmokeSizes();
}

void SkidSmokeController::UpdateSmokeSizes() {
  auto& sizes = sizeBySmokeType();
  sizes[SkidSmokeType::ASPHALT] = asphaltMinMaxSmokeSize;
  sizes[SkidSmokeType::MUD] = mudMinMaxSmokeSize;
  sizes[SkidSmokeType::GRASS] = grassMinMaxSmokeSize;
  sizes[SkidSmokeType::SNOW] = snowMinMaxSmokeSize;
}

// True only for a vehicle under user input whose parameter is not 1. Vehicles without user input
// give false, so they keep their smoke and marks in either mode.
bool SkidSmokeController::PlayerCarOutOfDriftMode() const {
  const BaseVehicle* v = ownerVehicle();
  return v && v->isUserInputEnabled() && v->raceOrDriftParam() != 1;
}

void SkidSmokeController::UpdateSmoke(float now) {
  if (!rideManager()) return;
  SettingsManager* settings = settingsManager();
  if (!settings || !settings->isSmokeEnabled().GetValue()) return;
  // 20 emits per second give a period of 0.05 s. Zero would divide by zero and uses 0.07 s
  // instead, about 14 passes per second.
  const float period = maxSmokeEmitsPerSecond != 0 ? 1.0f / float(maxSmokeEmitsPerSecond) : 0.07f;
  if (now < m_smokeEmitLastTime + period) return;
  if (PlayerCarOutOfDriftMode()) return;
  if (processFrontWheels)
    for (Wheel* w : m_frontWheels)
      if (auto* p = smokeOf(w)) p->CalcSkidSmoke();
  for (Wheel* w : m_rearWheels)
    if (auto* p = smokeOf(w)) p->CalcSkidSmoke();
  // Set only after a pass has run, so time spent with smoke switched off or outside drift mode
  // does not delay the next one.
  m_smokeEmitLastTime = now;
  ++m_smokePasses;
}

void SkidSmokeController::UpdateSkidmarks() {
  // Neither the smoke setting nor the emit period is consulted, so marks are laid every frame even
  // with smoke off.
  if (!rideManager()) return;
  auto pass = [this](const std::vector<Wheel*>& wheels) {
    for (Wheel* w : wheels)
      if (w) CalcSkidmarks(WheelSmokeFrame::Of(*w), skidmarksOf(w));
  };
  if (processFrontWheels) pass(m_frontWheels);
  pass(m_rearWheels);
}

void SkidSmokeController::CalcSkidmarks(const WheelSmokeFrame& f, Skidmarks* strip) {
  if (!strip) return;
  if (PlayerCarOutOfDriftMode()) return;  // the running strip goes on when drift mode returns
  // `debugSkidding` replaces only the intensity threshold; contact, a known surface and its
  // skidmark permission are still needed.
  if ((debugSkidding || f.skidmarksAmount > minSkidmarksIntensity) && f.grounded && f.hasSurface &&
      f.skidmarksEnabled) {
    strip->markWidth = skidWidth;
    // The returned index is handed back on the next call, which links consecutive marks into one
    // strip.
    strip->lastIndexForWheel =
        strip->AddSkidMark(f.contactPosition, f.contactUp, f.skidmarksAmount, strip->lastIndexForWheel);
  } else {
    // Dropping the index breaks the strip, so the next skid is not joined to this one across the
    // gap.
    strip->lastIndexForWheel = -1;
  }
}

void SkidSmokeController::OnExhaustExplosion() {
  for (const auto& f : m_exhaustInstances)
    if (f)
      for (ExhaustFlame* flame : f->GetComponentsInChildren<ExhaustFlame>(true)) flame->Play();
}

Skidmarks* SkidSmokeController::skidmarksOf(const Wheel* wheel) const {
  auto it = m_skidmarksByWheel.find(wheel);
  // Null for a wheel without a strip; `CalcSkidmarks` accepts that.
  return it != m_skidmarksByWheel.end() ? it->second.get() : nullptr;
}

WheelSmokeProcessor* SkidSmokeController::smokeOf(const Wheel* wheel) {
  auto it = m_wheelSmokes.find(wheel);
  return it != m_wheelSmokes.end() ? it->second.get() : nullptr;
}

std::vector<eng::Transform*> SkidSmokeController::exhaustMarkers() const {
  std::vector<eng::Transform*> out;
  for (const auto& m : m_exhaustMarkers)
    if (m) out.push_back(m.get());
  return out;
}

std::vector<eng::GameObject*> SkidSmokeController::exhaustInstances() const {
  std::vector<eng::GameObject*> out;
  for (const auto& f : m_exhaustInstances)
    if (f) out.push_back(f.get());
  return out;
}

void SkidSmokeController::Update() {
  // Covers both the time before setup and a vehicle that has been destroyed.
  if (!ownerVehicle()) return;
  UpdateSmoke(eng::Time::time());
  UpdateSkidmarks();
}

void SkidSmokeController::Unsubscribe() {
  if (m_backfireSubscribed)
    if (auto* car = dynamic_cast<Car*>(ownerVehicle()))
      car->onExhaustExplosion.Remove(eng::Callback<>(this, &SkidSmokeController::OnExhaustExplosion));
  // Cleared even if the car is already gone: the cast of a null owner then yields null and there
  // is nothing to remove.
  m_backfireSubscribed = false;
}

void SkidSmokeController::OnDestroy() {
  Unsubscribe();
  // Destroying the car would not take the strips along, so they are removed here.
  for (auto& [wheel, strip] : m_skidmarksByWheel)
    if (strip) eng::World::current().Destroy(strip->gameObject());
  m_skidmarksByWheel.clear();
}

void InstallSkidSmokeHook(GDVehicleFactoryHooks& hooks) {
  hooks.setupSkidmarks = [](eng::GameObject& effectsObject, BaseVehicle& car) {
    SkidSmokeController* controller = effectsObject.GetComponent<SkidSmokeController>();
    if (!controller) {
      controller = effectsObject.AddComponent<SkidSmokeController>();
      // Defaults go only to a controller added here; one already on the object keeps its
      // configured values.
      RideEffectsTemplates::ApplyDefaults(*controller);
    }
    // Setup reads the exhaust template and copies the smoke sizes into the shared map, so it has
    // to follow the defaults.
    controller->SetupScript(&car);
    AddWheelRims(car);  // the rims' motion blur belongs to the car's effects too
  };
}

}  // namespace game
