#pragma once
// Scene-wide lighting: ambient light, fog and the sky. One set per process (the game sets it when a
// track loads); RenderSettings::Reset restores the defaults and is part of the fixtures' reset.
// Main thread only.
#include "engine/math/color.h"

namespace eng {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct SkyGradient {
  Color zenith{0.25f, 0.45f, 0.85f, 1};
  Color horizon{0.75f, 0.85f, 0.95f, 1};
  Color ground{0.35f, 0.33f, 0.3f, 1};
  /// How sharply the horizon colour gives way to the zenith above it (1 = linear in height).
  float exponent = 1.5f;
};

struct RenderSettingsData {
  Color ambientLight{0.35f, 0.37f, 0.42f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.7f, 0.75f, 0.8f, 1};
  float fogDensity = 0.01f;        ///< per metre, for the exponential modes
  float fogStartDistance = 0;      ///< m, linear
  float fogEndDistance = 300;      ///< m, linear
  SkyGradient sky;
};

class RenderSettings {
 public:
  static RenderSettingsData& current();
  static void Reset();
};

}  // namespace eng
