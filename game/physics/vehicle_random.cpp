/*
 * Serves random draws from one lazily created generator that replacement callbacks can override; a
 * draw checks its bounds first, then the callback of its kind, then falls back to the generator.
 */
#include "game/physics/vehicle_random.h"

#include <random>
#include "engine/core/services.h"

namespace game {

namespace {

struct Source {
  std::mt19937 engine{std::random_device{}()};
  VehicleRandom::IntDraw intDraw;
  VehicleRandom::FloatDraw floatDraw;
};

Source& TheSource() {
  static Source source;
  return source;
}

}  // namespace

int VehicleRandom::Range(int min, int max) {
  // The standard distribution requires min <= max, so reversed bounds must not reach it.
  if (max < min) return min;
  Source& s = TheSource();
  if (s.intDraw) return s.intDraw(min, max);
  return std::uniform_int_distribution<int>(min, max)(s.engine);
}

float VehicleRandom::Range(float min, float max) {
  // Written negated so that a NaN bound also returns min.
  if (!(max > min)) return min;
  Source& s = TheSource();
  if (s.floatDraw) return s.floatDraw(min, max);
  return std::uniform_real_distribution<float>(min, max)(s.engine);
}

void VehicleRandom::SetSeed(std::uint32_t seed) {
  Source& s = TheSource();
  s.engine.seed(seed);
  s.intDraw = nullptr;
  s.floatDraw = nullptr;
}

void VehicleRandom::SetDraws(IntDraw intDraw, FloatDraw floatDraw) {
  Source& s = TheSource();
  s.intDraw = std::move(intDraw);
  s.floatDraw = std::move(floatDraw);
}

}  // namespace game

// Going through SetSeed also drops replacement draws.
KV_JOIN_RESET("vehicle random source", eng::ResetOrder::Game, [] {
  game::VehicleRandom::SetSeed(std::random_device{}());
});
