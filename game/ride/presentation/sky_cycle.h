#pragma once
// The time of day of a ride's sky.
//   SkyCycle                the sky-cycle package: a day of dayLength seconds of game time
//                           (progress 0..1: 0 midnight, 0.25 sunrise, 0.5 noon, 0.75 sunset) that
//                           turns its sun and moon lights and sets the scene's sky, ambient and fog
//                           colours between night and day; Pause stops it, SetProgress jumps.
//   SkyboxCycleController   at its start picks one of its records by weight and holds the cycle on
//                           the same object paused at that record's progress.
// Random draws from VehicleRandom. Units: seconds, degrees. Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace eng {
class Light;
}

namespace game {

class SkyCycle : public eng::Component {
 public:
  float dayLength = 600;  ///< s of game time per day
  eng::Ref<eng::Light> sunLight, moonLight;
  bool sunEnabled = true, moonEnabled = true;
  float sunMaxIntensity = 1.1f, moonMaxIntensity = 0.25f;

  void Pause(bool paused) { m_paused = paused; }
  bool paused() const { return m_paused; }
  void SetProgress(float progress);
  float progress() const { return m_progress; }
  /// The sun's intensity now (0 below the horizon).
  float sunIntensity() const;

  void Update() override;

 private:
  void Apply();
  float m_progress = 0.5f;
  bool m_paused = false;
};

class SkyboxCycleController : public eng::Component {
 public:
  struct ProgressWeight {
    float progress = 0;
    float weight = 0;
  };
  std::vector<ProgressWeight> progressWeights;

  float GetWeightSum() const;
  /// One record chosen with a chance proportional to its weight; the last when none is reached.
  ProgressWeight GetRandomProgress() const;
  /// The same for a draw r in 0..GetWeightSum.
  ProgressWeight Pick(float r) const;

  void Start() override;
};

}  // namespace game
