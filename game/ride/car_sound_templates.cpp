#include "game/ride/car_sound_templates.h"

#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/ride/car_sound.h"

namespace game {
namespace {

/// One engine voice: its template path and what sets it apart.
struct EngineVoice {
  std::string_view path;
  float minPitch;        ///< at engine speed 0
  float maxPitch;        ///< at the engine's maxRpm
  float maxIdleVolume;   ///< 0..1
  bool redlineInDrifts;  ///< cut the engine at the redline while drifting between the angles
};

constexpr std::array<EngineVoice, 2> kVoices{{
    {"Sounds/engine_drift_coupe", 0.6f, 1.9f, 0.5f, true},
    {"Sounds/engine_grip_sedan", 0.5f, 1.5f, 0.4f, false},
}};

constexpr std::array<std::string_view, kVoices.size()> kPaths = [] {
  std::array<std::string_view, kVoices.size()> p{};
  for (size_t i = 0; i < kVoices.size(); ++i) p[i] = kVoices[i].path;
  return p;
}();

eng::GameObject* Build(const EngineVoice& v) {
  eng::GameObject* go = eng::GameObject::Create("EngineSound");
  auto* sound = go->AddComponent<CarSound>();
  ApplyDefaultCarSoundClips(*sound);
  sound->minEngineSoundPitch = v.minPitch;
  sound->maxEngineSoundPitch = v.maxPitch;
  sound->maxIdleSoundVolume = v.maxIdleVolume;
  sound->enableRedlineSoundEffects = v.redlineInDrifts;
  return go;
}

}  // namespace

void CarSoundTemplates::Register(eng::World& world) {
  for (const EngineVoice& v : kVoices)
    if (!world.HasTemplate(v.path)) world.RegisterTemplate(std::string(v.path), [&v] { return Build(v); });
}

const std::string_view* CarSoundTemplates::begin() { return kPaths.data(); }
const std::string_view* CarSoundTemplates::end() { return kPaths.data() + kPaths.size(); }

}  // namespace game
