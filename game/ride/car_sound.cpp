/*
 * Turns a vehicle's driving state into sound. SetupScript binds a vehicle, creates the audio
 * sources and subscribes to gear, backfire, collision and pause events; Unsubscribe undoes the
 * subscriptions. Each Update has SampleFrame copy the vehicle's state into a plain CarSoundFrame,
 * from which Tick sets the volumes and pitches of the looping layers, starts and stops the skids
 * and decides on the blow-off. Gear, crash and backfire sounds are played by their event handlers
 * instead. Both paths check IsSoundEnabled, and both share the source list that Mute and the pause
 * handler silence.
 */
#include "game/ride/car_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clips.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/core/settings_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/physics/engine.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/engine_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_random.h"
#include "game/physics/wheel.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"

namespace game {
namespace {

// NaN becomes 0, because std::clamp would hand it back unchanged. A tuning limit of 0 therefore
// gives 0 for 0 / 0 and 1 for a positive speed / 0, and no NaN reaches a volume or pitch.
float Clamp01(float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); }

// The list must not be empty, as there would be no valid index to return; callers test for that
// first. The result refers into the list.
template <class T>
const T& RandomEntry(const std::vector<T>& v) {
  return v[std::size_t(VehicleRandom::Range(0, int(v.size()) - 1))];
}

}  // namespace

CarSound::CarSound() = default;

// A copy is a fresh, unbound sound with the template's tuning and clips.
CarSound::CarSound(const CarSound& other)
    : eng::Component(other),
      audioSourceCommonPref(other.audioSourceCommonPref),
      audioSourceEnginePref(other.audioSourceEnginePref),
      muted(other.muted),
      minEngineSoundPitch(other.minEngineSoundPitch),
      maxEngineSoundPitch(other.maxEngineSoundPitch),
      maxIdleSoundVolume(other.maxIdleSoundVolume),
      enableRedlineSoundEffects(other.enableRedlineSoundEffects),
      minDriftAngleToPlayRedlineSoundEffects(other.minDriftAngleToPlayRedlineSoundEffects),
      maxDriftAngleToPlayRedlineSoundEffects(other.maxDriftAngleToPlayRedlineSoundEffects),
      maxWindSoundVolume(other.maxWindSoundVolume),
      maxWindSoundVolumeSpeedKmH(other.maxWindSoundVolumeSpeedKmH),
      maxBrakeSoundVolume(other.maxBrakeSoundVolume),
      maxGearShiftingSoundVolume(other.maxGearShiftingSoundVolume),
      minRelativeValocityToCollisionSoundKmH(other.minRelativeValocityToCollisionSoundKmH),
      maxCrashSoundVelocityKmH(other.maxCrashSoundVelocityKmH),
      maxCrashSoundVolume(other.maxCrashSoundVolume),
      minExhaustSoundVolume(other.minExhaustSoundVolume),
      maxExhaustSoundVolume(other.maxExhaustSoundVolume),
      minSkidmarksAmountToSkidSound(other.minSkidmarksAmountToSkidSound),
      maxSkidSoundVolume(other.maxSkidSoundVolume),
      minThrottleToAchieveZututu(other.minThrottleToAchieveZututu),
      minTimeToAchieveZututu(other.minTimeToAchieveZututu),
      zututuSoundVolume(other.zututuSoundVolume),
      zututuSoundMaxDistance(other.zututuSoundMaxDistance),
      zututuSoundProbability(other.zututuSoundProbability),
      engineOnClip(other.engineOnClip),
      engineOffClip(other.engineOffClip),
      engineIdleClip(other.engineIdleClip),
      windClip(other.windClip),
      brakeClip(other.brakeClip),
      gearShiftingClips(other.gearShiftingClips),
      crashClips(other.crashClips),
      exhaustClips(other.exhaustClips),
      asphaltSkids(other.asphaltSkids),
      grassSkid(other.grassSkid),
      sandSkid(other.sandSkid),
      zututuClips(other.zututuClips) {}

CarSound::~CarSound() = default;

BaseVehicle* CarSound::ownerVehicle() const { return m_ownerVehicle.get(); }
MainVehicleScript* CarSound::mainVehicleScript() const { return m_mainVehicleScript.get(); }

void CarSound::SetupScript(BaseVehicle* vehicle, MainVehicleScript* script) {
  // Must come first: it runs Unsubscribe, which removes the collision handler from the previous
  // script and clears m_mainVehicleScript. Storing the new script before this call would lose it.
  SetupScript(vehicle);
  m_mainVehicleScript = eng::Ref<MainVehicleScript>(script);
  if (script) {
    script->onCollisionEnter.Remove(eng::Callback<const eng::Collision&>(this, &CarSound::OnCollisionEnter));
    script->onCollisionEnter.Add(this, &CarSound::OnCollisionEnter);
  }
}

// Call this before SetupScript, which then skips injection and subscribes to the manager given
// here. The overrides count even when null: null settings keep the sound off, and a null GDManager
// means no pause handling.
void CarSound::SetManagers(SettingsManager* settings, GDManager* gd) {
  m_settingsOverride = settings;
  m_gdOverride = gd;
  m_overridden = true;
}

GDManager* CarSound::gd() const { return m_overridden ? m_gdOverride : m_gdManager.get(); }

// Without a settings manager the sound counts as off. The result is read afresh on every call, so
// a changed setting takes effect at the next Tick or event.
bool CarSound::IsSoundEnabled() {
  SettingsManager* s = m_overridden ? m_settingsOverride : m_settingsManager.get();
  return s && s->isSoundOn() && !muted;
}

// The mask is looked up at the first collision that needs it and kept from then on.
int CarSound::noCrashSoundLayerMask() {
  if (!m_noCrashSoundLayerMask) m_noCrashSoundLayerMask = eng::Layers::GetMask({"NoCrashSound"});
  return *m_noCrashSoundLayerMask;
}

// Makes a child object of the car sound, so the source travels with the car. The template is used
// only if it carries an AudioSource; otherwise a bare object is built. A null clip is accepted and
// leaves the object's name as it is.
eng::AudioSource* CarSound::CreateAudioSource(const eng::GameObject* pref, std::shared_ptr<eng::AudioClip> clip,
                                              bool loop, bool playImmediately) {
  eng::GameObject* go = nullptr;
  if (pref && pref->GetComponent<eng::AudioSource>()) {
    go = eng::Instantiate(pref, transform());
  } else {
    go = eng::GameObject::Create("AudioSource", transform());
    go->AddComponent<eng::AudioSource>()->SetPlayOnAwake(false);
  }
  go->transform()->SetLocalPosition({0, 0, 0});
  if (clip) go->SetName(clip->name());
  auto* source = go->GetComponent<eng::AudioSource>();
  source->SetClip(std::move(clip));
  source->SetLoop(loop);
  if (playImmediately) source->Play();
  // With the sound off, a loop is still started but at volume 0, so Tick only has to raise the
  // volume once sound is enabled again.
  if (!IsSoundEnabled()) source->SetVolume(0);
  // Mute and OnPauseChanged reach a source only through this list.
  m_allAudioSources.push_back(source);
  return source;
}

void CarSound::SetupScript(BaseVehicle* vehicle) {
  // Runs while m_ownerVehicle and the managers are still the old ones, so the handlers are taken
  // off the objects they were added to.
  Unsubscribe();
  m_ownerVehicle = eng::Ref<BaseVehicle>(vehicle);
  m_hasVehicle = vehicle != nullptr;
  // Needed before the first CreateAudioSource, which asks IsSoundEnabled and through it the
  // settings manager.
  if (!m_overridden) DI::DependencyInjector::InjectObjectsInto(this);
  m_allAudioSources.clear();
  if (!vehicle) return;

  const eng::GameObject* enginePref = audioSourceEnginePref.get();
  const eng::GameObject* commonPref = audioSourceCommonPref.get();
  engineOnSound = CreateAudioSource(enginePref, engineOnClip, true, true);
  engineOffSound = CreateAudioSource(enginePref, engineOffClip, true, true);
  engineIdleSound = CreateAudioSource(enginePref, engineIdleClip, true, true);
  windSound = CreateAudioSource(commonPref, windClip, true, true);
  brakeSound = CreateAudioSource(commonPref, brakeClip, true, true);
  // The first clip only fills the source; the handlers pick a random one at each play. An empty
  // list creates no source, which is why the handlers test both the list and the pointer.
  if (!gearShiftingClips.empty()) gearShiftingSound = CreateAudioSource(commonPref, gearShiftingClips[0], false, false);
  if (!crashClips.empty()) crashSound = CreateAudioSource(commonPref, crashClips[0], false, false);
  if (!exhaustClips.empty()) exhaustSound = CreateAudioSource(commonPref, exhaustClips[0], false, false);

  if (Transmission* t = vehicle->transmission()) {
    // Remove before Add keeps a single subscription, so one gear change does not call the handler
    // twice.
    t->onStartGearSwitch.Remove(eng::Callback<>(this, &CarSound::OnGearSwitch));
    t->onStartGearSwitch.Add(this, &CarSound::OnGearSwitch);
  }

  m_wheelsSounds.clear();
  const auto& w = vehicle->allWheels();  // front left, front right, rear left, rear right
  const bool isCar = vehicle->settings() && vehicle->settings()->type == BodySettings::BodyType::Car;
  if (asphaltSkids.empty()) {
    eng::Log::Error("CarSound: the sound template has no asphaltSkids clips, the car has no skid sounds");
  } else {
    // Every vehicle gets a rear and a front skid source, from the left wheels or, when those are
    // null, from the matching allWheels entries. A car adds the two right wheels below, which
    // makes up to four sources.
    AddWheelSound(vehicle->rearWheelLeft() ? vehicle->rearWheelLeft() : w[2]);
    AddWheelSound(vehicle->frontWheelLeft() ? vehicle->frontWheelLeft() : w[0]);
  }
  if (isCar) {
    if (auto* car = dynamic_cast<Car*>(vehicle)) {
      car->onExhaustExplosion.Remove(eng::Callback<>(this, &CarSound::OnExhaustExplosion));
      car->onExhaustExplosion.Add(this, &CarSound::OnExhaustExplosion);
      // Tells Unsubscribe that there is a backfire handler to remove; it stays false for vehicles
      // that are not a Car.
      m_backfireSubscribed = true;
    }
    if (!asphaltSkids.empty()) {
      AddWheelSound(w[3]);
      AddWheelSound(w[1]);
    }
  }
  if (!zututuClips.empty()) {
    zututuSound = CreateAudioSource(commonPref, zututuClips[0], false, false);
    zututuSound->SetMaxDistance(zututuSoundMaxDistance);
  }
  if (GDManager* g = gd()) {
    g->onPauseChanged.Remove(eng::Callback<bool>(this, &CarSound::OnPauseChanged));
    g->onPauseChanged.Add(this, &CarSound::OnPauseChanged);
  }
}

// Creates a looping source that stays silent until Tick reports a skid. A null wheel is ignored,
// and a wheel already listed has its source replaced, so each wheel has one entry.
void CarSound::AddWheelSound(Wheel* wheel) {
  if (!wheel || asphaltSkids.empty()) return;
  eng::AudioSource* source = CreateAudioSource(audioSourceCommonPref.get(), asphaltSkids[0], true, false);
  // The source is moved from the car's origin to the wheel in world space; as a child of the car
  // it then keeps that place relative to the body.
  source->transform()->SetPosition(wheel->transform()->position());
  for (auto& [w, s] : m_wheelsSounds)
    if (w == wheel) {
      s = source;
      return;
    }
  m_wheelsSounds.emplace_back(wheel, source);
}

void CarSound::Mute(bool mute, bool stopPlaying) {
  muted = mute;
  // Unmuting only clears the flag. Tick works out the loops' volumes again, and the one-shot
  // sounds set theirs when next played.
  if (!mute) return;
  for (eng::AudioSource* s : m_allAudioSources) {
    if (!s) continue;
    s->SetVolume(0);
    if (stopPlaying) s->Stop();
  }
}

// Mud shares the sand clip. Asphalt picks a random entry, while an unlisted surface takes the
// first asphalt clip. The result may be null.
std::shared_ptr<eng::AudioClip> CarSound::GetSkidClipBySmokeType(SkidSmokeType type) {
  switch (type) {
    case SkidSmokeType::MUD: return sandSkid;
    case SkidSmokeType::GRASS: return grassSkid;
    case SkidSmokeType::ASPHALT: return asphaltSkids.empty() ? nullptr : RandomEntry(asphaltSkids);
    default: return asphaltSkids.empty() ? nullptr : asphaltSkids[0];
  }
}

void CarSound::PlayIfNeed(eng::AudioSource* source) {
  if (source && !source->isPlaying()) source->Play();
}

// The volume follows the skid on every call, but the clip is chosen only while the source is
// stopped. One uninterrupted skid therefore keeps one clip instead of drawing a new random one
// each frame.
void CarSound::PlayIfNeed(SkidSmokeType type, eng::AudioSource* source, float skidAmount) {
  if (!source) return;
  source->SetVolume(maxSkidSoundVolume * skidAmount);
  if (!source->isPlaying()) {
    source->SetClip(GetSkidClipBySmokeType(type));
    source->Play();
  }
}

void CarSound::StopIfNeed(eng::AudioSource* source) {
  if (!source) return;
  if (source->isPlaying()) source->Stop();
  source->SetVolume(0);
}

// Only reads the vehicle, so Tick can work from plain values. Without a vehicle it returns a
// default frame, and a missing engine, rigidbody or wheel leaves its fields at their defaults.
CarSoundFrame CarSound::SampleFrame() const {
  CarSoundFrame f;
  BaseVehicle* v = ownerVehicle();
  if (!v) return f;
  f.speedometerSpeedKmH = v->speedometerSpeed();
  f.throttle = v->lastInputThrottle();
  f.isBraking = v->isBraking();
  if (v->inputData) f.handbrake = v->inputData->frontHandbrake() || v->inputData->rearHandbrake();
  if (Engine* e = v->engine()) {
    f.engineRpm = e->rpm();
    f.isOnRedline = e->isOnRedline();
    if (e->settings()) f.maxRpm = e->settings()->maxRpm;
  }
  if (v->rigidbody()) f.driftAngleDeg = Utils::GetDriftAngle(v->rigidbody());
  if (Wheel* fl = v->frontWheelLeft()) f.frontLeftWheelRpm = fl->rpm();
  f.wheels.reserve(m_wheelsSounds.size());
  // The entries follow the order of m_wheelsSounds, since Tick pairs them with the sources by
  // index; a null wheel still adds an entry to keep the two aligned.
  for (const auto& [wheel, source] : m_wheelsSounds) {
    CarSoundFrame::WheelSkid s;
    if (wheel) {
      s.grounded = wheel->hitInfo().has_value();
      if (const SurfacePhysParameters* p = wheel->hitSurfaceParams()) {
        s.hasSurface = true;
        s.surface = p->skidSmokeType;
      }
      s.skidmarksAmount = wheel->skidmarksAmount();
    }
    f.wheels.push_back(s);
  }
  return f;
}

void CarSound::Tick(const CarSoundFrame& f, float dt) {
  GDManager* g = gd();
  // Fed even while the sound is off, so the crash volume has a current average once it returns.
  // Paused frames are left out so that they do not shift it.
  if (!(g && g->isPaused())) m_averageSpeed.AddValue(std::fabs(f.speedometerSpeedKmH));
  const bool enabled = IsSoundEnabled();

  // Wind and brake.
  if (enabled) {
    if (windSound) {
      windSound->SetVolume(maxWindSoundVolume * Clamp01(std::fabs(f.speedometerSpeedKmH) / maxWindSoundVolumeSpeedKmH));
      windSound->SetPitch(VehicleRandom::Range(0.9f, 1.0f));
    }
    if (brakeSound) {
      if (f.isBraking) {
        const float b = f.handbrake ? 1.0f : std::fabs(f.throttle);
        // Braking strength is scaled by wheel speed, which reaches full effect at 50 rpm. Throttle
        // input -0.6 at 25 rpm gives 0.6 * 0.5 = 0.3 of the maximum; a handbrake counts as full
        // strength. A stopped or backwards-turning wheel gives silence.
        brakeSound->SetVolume(maxBrakeSoundVolume * Clamp01(b * Clamp01(f.frontLeftWheelRpm / 50.0f)));
      } else {
        brakeSound->SetVolume(0);
      }
    }
  } else {
    if (windSound) windSound->SetVolume(0);
    if (brakeSound) brakeSound->SetVolume(0);
  }

  // Engine layers.
  if (!enabled) {
    for (eng::AudioSource* s : {engineOnSound, engineOffSound, engineIdleSound})
      if (s) s->SetVolume(0);
  } else {
    float a = Clamp01(f.throttle);
    const float drift = std::fabs(f.driftAngleDeg);
    // On the redline, within the drift band (both limits excluded), the on-throttle layer is cut
    // to 0, which lets the off-throttle layer come up in its place.
    if (enableRedlineSoundEffects && drift > minDriftAngleToPlayRedlineSoundEffects &&
        drift < maxDriftAngleToPlayRedlineSoundEffects && f.isOnRedline)
      a = 0;
    // Share of the maximum engine speed; 0 when no maximum is known, which avoids dividing by zero
    // and leaves the pitch target at its minimum.
    const float r = f.maxRpm > 0 ? f.engineRpm / f.maxRpm : 0.0f;
    const float target = minEngineSoundPitch + Clamp01(r) * (maxEngineSoundPitch - minEngineSoundPitch);
    // The pitch closes this share of its gap to the target per tick: half at a dt of 0.01 s, all
    // of it from 0.02 s up. The clamp prevents overshooting on long frames.
    const float k = Clamp01(50.0f * dt);
    auto pitch = [&](eng::AudioSource* s) { s->SetPitch(s->pitch() + (target - s->pitch()) * k); };
    if (engineOnSound) {
      PlayIfNeed(engineOnSound);
      engineOnSound->SetVolume(a);
      pitch(engineOnSound);
    }
    if (engineOffSound) {
      PlayIfNeed(engineOffSound);
      // Read before the idle layer is updated below, so this is the volume left by the previous
      // tick.
      const float idle = engineIdleSound ? engineIdleSound->volume() : 0.0f;
      // The off-throttle layer fills what the other two leave: with a at 0.25 and idle at half its
      // maximum, 1 - 0.25 - 0.5 = 0.25.
      engineOffSound->SetVolume(1.0f - a - (maxIdleSoundVolume > 0 ? idle / maxIdleSoundVolume : 0.0f));
      pitch(engineOffSound);
    }
    if (engineIdleSound) {
      PlayIfNeed(engineIdleSound);
      // Idle fades out over the lower half of the rev range: full at r = 0, half at 0.25 and
      // silent from 0.5 up.
      engineIdleSound->SetVolume(maxIdleSoundVolume * (1.0f - Clamp01(2.0f * r)));
      pitch(engineIdleSound);
    }
  }

  // Skids.
  for (std::size_t i = 0; i < m_wheelsSounds.size(); ++i) {
    eng::AudioSource* source = m_wheelsSounds[i].second;
    // A frame with fewer wheels than sources is padded with default entries, so no read goes past
    // its end.
    const CarSoundFrame::WheelSkid w = i < f.wheels.size() ? f.wheels[i] : CarSoundFrame::WheelSkid{};
    // The dt test stops the skids when no time passes, for example with time scaled to 0.
    if (w.grounded && w.hasSurface && w.skidmarksAmount > minSkidmarksAmountToSkidSound && enabled && dt > 0)
      PlayIfNeed(w.surface, source, w.skidmarksAmount);
    else
      StopIfNeed(source);
  }

  // Blow-off after a long full-throttle pull.
  if (currentTimeForZututu >= minTimeToAchieveZututu && f.throttle <= minThrottleToAchieveZututu &&
      prevThrottle > minThrottleToAchieveZututu && enabled) {
    if (VehicleRandom::Range(0.0f, 1.0f) < zututuSoundProbability) {
      if (zututuSound && !zututuClips.empty()) {
        zututuSound->SetClip(RandomEntry(zututuClips));
        zututuSound->SetVolume(zututuSoundVolume);
        zututuSound->Play();
      }
      currentTimeForZututu = 0;
    }
  }
  if (f.throttle > minThrottleToAchieveZututu)
    currentTimeForZututu += dt;
  else
    currentTimeForZututu = 0;
  prevThrottle = f.throttle;
}

// A shift sound still playing is left to finish, so quick successive shifts do not restart it.
void CarSound::OnGearSwitch() {
  if (gearShiftingClips.empty() || !gearShiftingSound || gearShiftingSound->isPlaying() || !IsSoundEnabled()) return;
  gearShiftingSound->SetClip(RandomEntry(gearShiftingClips));
  gearShiftingSound->SetVolume(maxGearShiftingSoundVolume);
  gearShiftingSound->SetMaxDistance(10);
  gearShiftingSound->Play();
}

void CarSound::OnCollisionEnter(const eng::Collision& collision) {
  bool noSound = false;
  // Tests the other object's layer bit against the mask. A collision without a game object counts
  // as one that may sound.
  if (eng::GameObject* other = collision.gameObject()) noSound = (noCrashSoundLayerMask() & (1 << other->layer())) != 0;
  OnCollision(collision.relativeVelocity.magnitude(), noSound);
}

void CarSound::OnCollision(float relativeSpeedMs, bool otherOnNoCrashSoundLayer) {
  // Metres per second to km/h: 5 m/s becomes 18.
  const float impactKmH = std::fabs(relativeSpeedMs) * 3.6f;
  // 15 km/h must sound although 15 / 3.6 * 3.6 may come out a hair below 15.
  if (impactKmH + 1e-4f < minRelativeValocityToCollisionSoundKmH) return;
  if (!IsSoundEnabled() || otherOnNoCrashSoundLayer || crashClips.empty() || !crashSound || crashSound->isPlaying())
    return;
  crashSound->SetClip(RandomEntry(crashClips));
  // The impact speed only decides whether the crash is heard; its loudness follows the averaged
  // driving speed. At an average of 30 with a limit of 60 it plays at half the maximum volume.
  crashSound->SetVolume(maxCrashSoundVolume * Clamp01(std::fabs(averageSpeed()) / maxCrashSoundVelocityKmH));
  crashSound->Play();
}

// Unlike shifts and crashes, a backfire does not wait for the previous one: it swaps the clip and
// plays again at a new random volume.
void CarSound::OnExhaustExplosion() {
  if (exhaustClips.empty() || !exhaustSound || !IsSoundEnabled()) return;
  exhaustSound->SetClip(RandomEntry(exhaustClips));
  exhaustSound->SetVolume(VehicleRandom::Range(minExhaustSoundVolume, maxExhaustSoundVolume));
  exhaustSound->Play();
}

// Only the start of a pause needs work. No volumes are saved, since Tick computes those of the
// loops from scratch.
void CarSound::OnPauseChanged(bool paused) {
  if (!paused) return;
  for (eng::AudioSource* s : m_allAudioSources)
    if (s) s->SetVolume(0);
}

void CarSound::Update() {
  if (!m_hasVehicle || !ownerVehicle()) return;
  Tick(SampleFrame(), eng::Time::deltaTime());
}

// Can be called with nothing bound, as the first SetupScript does. It keeps m_ownerVehicle but
// drops the script. A new subscription made in SetupScript needs its removal here.
void CarSound::Unsubscribe() {
  if (BaseVehicle* v = ownerVehicle()) {
    if (Transmission* t = v->transmission()) t->onStartGearSwitch.Remove(eng::Callback<>(this, &CarSound::OnGearSwitch));
    if (m_backfireSubscribed)
      if (auto* car = dynamic_cast<Car*>(v)) car->onExhaustExplosion.Remove(eng::Callback<>(this, &CarSound::OnExhaustExplosion));
  }
  m_backfireSubscribed = false;
  if (MainVehicleScript* script = mainVehicleScript())
    script->onCollisionEnter.Remove(eng::Callback<const eng::Collision&>(this, &CarSound::OnCollisionEnter));
  m_mainVehicleScript = {};
  if (GDManager* g = gd()) g->onPauseChanged.Remove(eng::Callback<bool>(this, &CarSound::OnPauseChanged));
}

// The handlers are bound to this object, so they must be gone before it is; otherwise a later
// event would call into a destroyed sound.
void CarSound::OnDestroy() { Unsubscribe(); }

void ApplyDefaultCarSoundClips(CarSound& s) {
  auto clip = [](const char* name) { return eng::AudioClips::Load(std::string("Audio/") + name); };
  s.engineOnClip = clip("engine_on");
  s.engineOffClip = clip("engine_off");
  s.engineIdleClip = clip("engine_idle");
  s.windClip = clip("wind");
  s.brakeClip = clip("brake_squeal");
  s.gearShiftingClips = {clip("gear_shift_1"), clip("gear_shift_2")};
  s.crashClips = {clip("crash_1"), clip("crash_2")};
  s.exhaustClips = {clip("backfire_1"), clip("backfire_2")};
  s.asphaltSkids = {clip("skid_asphalt_1"), clip("skid_asphalt_2")};
  s.grassSkid = clip("skid_grass");
  s.sandSkid = clip("skid_sand");
  s.zututuClips = {clip("turbo_blowoff")};
  // Dropping null clips makes a non-empty list mean that there is something to play, which the
  // handlers and SetupScript rely on. The single clips may stay null.
  for (auto* v : {&s.gearShiftingClips, &s.crashClips, &s.exhaustClips, &s.asphaltSkids, &s.zututuClips})
    std::erase(*v, nullptr);
}

// A sound object that already has a CarSound keeps its own clips and tuning; only a newly added
// one gets the defaults. They must be in place before SetupScript, which creates sources according
// to the clips it finds.
void InstallCarSoundHook(GDVehicleFactoryHooks& hooks) {
  hooks.setupSound = [](eng::GameObject& soundObject, BaseVehicle& car, MainVehicleScript& script) {
    CarSound* sound = soundObject.GetComponent<CarSound>();
    if (!sound) {
      sound = soundObject.AddComponent<CarSound>();
      ApplyDefaultCarSoundClips(*sound);
    }
    sound->SetupScript(&car, &script);
  };
}

}  // namespace game
