#pragma once
// The random draws of the vehicle simulation (the exhaust backfire series). One source for the
// run, seeded from the device; tests seed it or put in draws of their own.
#include <cstdint>
#include <functional>

namespace game {

class VehicleRandom {
 public:
  /// Draws a whole number from min to max, both included (min when max < min).
  using IntDraw = std::function<int(int min, int max)>;
  /// Draws a number from min to max.
  using FloatDraw = std::function<float(float min, float max)>;

  /// A whole number uniformly from min to max, both included; min when max < min.
  static int Range(int min, int max);
  /// A number uniformly from min to max; min when max < min.
  static float Range(float min, float max);

  /// Reseeds the built-in source and drops replacement draws.
  static void SetSeed(std::uint32_t seed);
  /// Replaces the draws (either may be null: that kind then comes from the built-in source).
  static void SetDraws(IntDraw intDraw, FloatDraw floatDraw);
};

}  // namespace game
