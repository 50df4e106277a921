#pragma once
// The sound of one car: a component on the car's sound object that copies one audio source per
// sound from its two templates and drives them from the car's physics outputs every frame — three
// crossfaded engine layers (on-throttle, off-throttle, idle) pitched by engine speed, wind by
// speed, brake squeal, one skid source per wheel with a clip per ground surface, and one-shots for
// gear shifts, collisions, exhaust backfires and the turbo blow-off after a long full-throttle pull.
//
// Frames: Update samples the bound car into a CarSoundFrame and calls Tick with the frame's game
// delta (0 while paused). Tests and tools may call Tick directly with frames of their own.
// Events: the gear switch (transmission), the backfire (car bodies) and the pause (GDManager) are
// subscribed by SetupScript; collisions arrive through OnCollisionEnter, which the car's main
// script forwards. Random draws come from VehicleRandom (seed it in tests).
//
// Units: km/h for speeds, rpm for engine and wheel speeds, degrees for angles, seconds, metres.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/collision.h"
#include "game/core/dependency_injector.h"
#include "game/physics/settings/surface_phys_parameters.h"
#include "game/physics/utils.h"

namespace game {

class BaseVehicle;
class GDManager;
class MainVehicleScript;
struct GDVehicleFactoryHooks;
class SettingsManager;
class Wheel;

/// What the sound reads from its car in one frame.
struct CarSoundFrame {
  float speedometerSpeedKmH = 0;  ///< signed
  float throttle = 0;             ///< the car's throttle, -1..1
  float engineRpm = 0;
  float maxRpm = 1;               ///< the engine record's maxRpm
  float driftAngleDeg = 0;        ///< of the rigid body, signed
  bool isOnRedline = false;
  bool isBraking = false;
  bool handbrake = false;         ///< front or rear handbrake of the input record
  float frontLeftWheelRpm = 0;
  struct WheelSkid {
    bool grounded = false;        ///< the wheel has a ground hit
    bool hasSurface = false;      ///< and a surface record
    SkidSmokeType surface = SkidSmokeType::ASPHALT;
    float skidmarksAmount = 0;    ///< 0..1
  };
  /// One per skid source, in the order of wheelsSounds.
  std::vector<WheelSkid> wheels;
};

class CarSound : public eng::Component {
 public:
  // Templates and tuning (the sound template sets them) -------------------------------------------
  /// Object with one audio source, copied for every non-engine sound (none: a plain source).
  eng::Ref<eng::GameObject> audioSourceCommonPref;
  /// The same for the three engine layers.
  eng::Ref<eng::GameObject> audioSourceEnginePref;
  bool muted = false;
  float minEngineSoundPitch = 0.6f;   ///< at engine speed 0
  float maxEngineSoundPitch = 1.8f;   ///< at maxRpm
  float maxIdleSoundVolume = 0.5f;
  bool enableRedlineSoundEffects = false;
  float minDriftAngleToPlayRedlineSoundEffects = 55;  ///< degrees, excluded
  float maxDriftAngleToPlayRedlineSoundEffects = 65;  ///< degrees, excluded
  float maxWindSoundVolume = 0.5f;
  float maxWindSoundVolumeSpeedKmH = 200;
  float maxBrakeSoundVolume = 0.5f;
  float maxGearShiftingSoundVolume = 0.25f;
  float minRelativeValocityToCollisionSoundKmH = 15;
  float maxCrashSoundVelocityKmH = 75;
  float maxCrashSoundVolume = 1;
  float minExhaustSoundVolume = 0.7f;
  float maxExhaustSoundVolume = 1;
  float minSkidmarksAmountToSkidSound = 0.1f;
  float maxSkidSoundVolume = 1;
  float minThrottleToAchieveZututu = 0.75f;
  float minTimeToAchieveZututu = 5;   ///< s
  float zututuSoundVolume = 1;
  float zututuSoundMaxDistance = 10;  ///< m
  float zututuSoundProbability = 0.3f;
  float currentTimeForZututu = 0;     ///< s
  float prevThrottle = 0;

  // Clips -------------------------------------------------------------------------------------------
  std::shared_ptr<eng::AudioClip> engineOnClip, engineOffClip, engineIdleClip, windClip, brakeClip;
  std::vector<std::shared_ptr<eng::AudioClip>> gearShiftingClips, crashClips, exhaustClips;
  /// Every skid source starts with the first; empty: no skid sources (logged).
  std::vector<std::shared_ptr<eng::AudioClip>> asphaltSkids;
  std::shared_ptr<eng::AudioClip> grassSkid, sandSkid;
  std::vector<std::shared_ptr<eng::AudioClip>> zututuClips;

  // Sources (made by SetupScript) -------------------------------------------------------------------
  eng::AudioSource* engineOnSound = nullptr;
  eng::AudioSource* engineOffSound = nullptr;
  eng::AudioSource* engineIdleSound = nullptr;
  eng::AudioSource* windSound = nullptr;
  eng::AudioSource* brakeSound = nullptr;
  eng::AudioSource* gearShiftingSound = nullptr;
  eng::AudioSource* crashSound = nullptr;
  eng::AudioSource* exhaustSound = nullptr;
  eng::AudioSource* zututuSound = nullptr;

  CarSound();
  CarSound(const CarSound& other);
  ~CarSound() override;

  /// Binds the component to a car: makes the sources, subscribes to the car's and the pause events.
  /// A motorcycle body gets two skid sources (rear and front left) and no backfire.
  void SetupScript(BaseVehicle* vehicle);
  /// The same, also hearing the car component's collisions.
  void SetupScript(BaseVehicle* vehicle, MainVehicleScript* script);
  /// Sets `muted`; muting zeroes every source's volume and, with stopPlaying, stops them all.
  void Mute(bool mute, bool stopPlaying);
  /// The player's sound setting is on and the car is not muted.
  bool IsSoundEnabled();
  /// Copies the template under this object at local position 0, named after the clip.
  eng::AudioSource* CreateAudioSource(const eng::GameObject* pref, std::shared_ptr<eng::AudioClip> clip, bool loop,
                                      bool playImmediately);
  /// A looping, not started skid source with the first asphalt clip at the wheel's position now.
  void AddWheelSound(Wheel* wheel);
  std::shared_ptr<eng::AudioClip> GetSkidClipBySmokeType(SkidSmokeType type);
  static void PlayIfNeed(eng::AudioSource* source);
  void PlayIfNeed(SkidSmokeType type, eng::AudioSource* source, float skidAmount);
  static void StopIfNeed(eng::AudioSource* source);

  /// The frame's reading of the bound car.
  CarSoundFrame SampleFrame() const;
  /// One frame: average speed (when not paused), wind and brake, engine layers, skids, blow-off.
  /// `dt` is the frame's game delta in seconds.
  void Tick(const CarSoundFrame& frame, float dt);
  /// A collision of the car (the main script forwards its collision-enter event).
  void OnCollisionEnter(const eng::Collision& collision) override;
  /// The same decision with the collision's numbers (impact speed in m/s).
  void OnCollision(float relativeSpeedMs, bool otherOnNoCrashSoundLayer);
  void OnGearSwitch();
  void OnExhaustExplosion();
  void OnPauseChanged(bool paused);

  /// For tests and the benchmark: the sound reads these instead of the injected managers.
  void SetManagers(SettingsManager* settings, GDManager* gd);

  BaseVehicle* ownerVehicle() const;
  MainVehicleScript* mainVehicleScript() const;
  float averageSpeed() const { return m_averageSpeed.average(); }
  const std::vector<std::pair<Wheel*, eng::AudioSource*>>& wheelsSounds() const { return m_wheelsSounds; }
  const std::vector<eng::AudioSource*>& allAudioSources() const { return m_allAudioSources; }
  int noCrashSoundLayerMask();

  void Update() override;
  void OnDestroy() override;

  template <class V>
  static void Fields(V& v) {
    using C = CarSound;
    v("muted", &C::muted);
    v("minEngineSoundPitch", &C::minEngineSoundPitch);
    v("maxEngineSoundPitch", &C::maxEngineSoundPitch);
    v("maxIdleSoundVolume", &C::maxIdleSoundVolume);
    v("enableRedlineSoundEffects", &C::enableRedlineSoundEffects);
    v("minDriftAngleToPlayRedlineSoundEffects", &C::minDriftAngleToPlayRedlineSoundEffects);
    v("maxDriftAngleToPlayRedlineSoundEffects", &C::maxDriftAngleToPlayRedlineSoundEffects);
    v("maxWindSoundVolume", &C::maxWindSoundVolume);
    v("maxWindSoundVolumeSpeedKmH", &C::maxWindSoundVolumeSpeedKmH);
    v("maxBrakeSoundVolume", &C::maxBrakeSoundVolume);
    v("maxGearShiftingSoundVolume", &C::maxGearShiftingSoundVolume);
    v("minRelativeValocityToCollisionSoundKmH", &C::minRelativeValocityToCollisionSoundKmH);
    v("maxCrashSoundVelocityKmH", &C::maxCrashSoundVelocityKmH);
    v("maxCrashSoundVolume", &C::maxCrashSoundVolume);
    v("minExhaustSoundVolume", &C::minExhaustSoundVolume);
    v("maxExhaustSoundVolume", &C::maxExhaustSoundVolume);
    v("minSkidmarksAmountToSkidSound", &C::minSkidmarksAmountToSkidSound);
    v("maxSkidSoundVolume", &C::maxSkidSoundVolume);
    v("minThrottleToAchieveZututu", &C::minThrottleToAchieveZututu);
    v("minTimeToAchieveZututu", &C::minTimeToAchieveZututu);
    v("zututuSoundVolume", &C::zututuSoundVolume);
    v("zututuSoundMaxDistance", &C::zututuSoundMaxDistance);
    v("zututuSoundProbability", &C::zututuSoundProbability);
    v("m_settingsManager", &C::m_settingsManager);
    v("m_gdManager", &C::m_gdManager);
  }

 private:
  void Unsubscribe();
  GDManager* gd() const;

  eng::Ref<BaseVehicle> m_ownerVehicle;
  eng::Ref<MainVehicleScript> m_mainVehicleScript;
  bool m_hasVehicle = false;
  DI::Dependency<SettingsManager> m_settingsManager;
  DI::Dependency<GDManager> m_gdManager;
  SettingsManager* m_settingsOverride = nullptr;
  GDManager* m_gdOverride = nullptr;
  bool m_overridden = false;
  Utils::Average m_averageSpeed{30};
  std::vector<std::pair<Wheel*, eng::AudioSource*>> m_wheelsSounds;
  std::vector<eng::AudioSource*> m_allAudioSources;
  std::optional<int> m_noCrashSoundLayerMask;
  bool m_backfireSubscribed = false;
};

/// Fills a sound with the synthesised clips of assets/Audio ("Audio/engine_on" ...); every car's
/// sound template uses them, with its own pitch range and redline flag.
void ApplyDefaultCarSoundClips(CarSound& sound);

/// Sets the factory's sound hook: the CarSound of the instantiated sound template (a sound object
/// without one gets one with the default clips) is bound to the car and its car component.
void InstallCarSoundHook(GDVehicleFactoryHooks& hooks);

}  // namespace game
