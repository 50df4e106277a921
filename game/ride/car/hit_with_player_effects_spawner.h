#pragma once
// `HitWithPlayerEffectsSpawner`: a track trigger that, when the local player's car enters it, plays
// its sound once at the trigger's position (volume 1, only while sound is on) and shows a copy of its
// effect there for 3 s of game time. Other colliders and entries outside a ride only log the entry.
// Both the clip and the effect are optional scene values. Main thread only.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class AudioClip;
class Collider;
class GameObject;
}  // namespace eng

namespace game {

class HitWithPlayerEffectsSpawner : public eng::Component {
 public:
  /// Seconds the effect copy lives.
  static constexpr float EFFECT_LIFETIME = 3.0f;

  std::shared_ptr<eng::AudioClip> audioEffect;
  eng::Ref<eng::GameObject> visualEffect;

  void OnTriggerEnter(eng::Collider* other) override;
};

/// Destroys its object once `lifetime` seconds of game time have passed since it started.
class DestroyAfterSeconds : public eng::Component {
 public:
  float lifetime = 0.0f;
  void Start() override;
  void Update() override;

 private:
  float startTime_ = 0.0f;
};

}  // namespace game
