#pragma once
// The tilt reading of the driving input: a ring of the last 20 accelerometer events from the
// engine, and the sideways acceleration averaged over the newest `msCountToAverage` of them,
// each weighted by the time it covers. Slots not yet filled count as empty events (nothing added).
// Units: acceleration in g, times in s. Main thread; no allocation per update.
#include <array>
#include <vector>

#include "engine/core/input.h"
#include "engine/math/vector3.h"

namespace game {

class AccelerationHelper {
 public:
  static constexpr int bufferSize = 20;

  struct AccelEvent {
    eng::Vector3 acceleration;  ///< g
    float deltaTime = 0;        ///< s
  };

  AccelerationHelper() { sortHelper.reserve(bufferSize); }

  /// Events kept, oldest overwritten (slot msCount mod 20).
  std::array<AccelEvent, bufferSize> mesurements{};
  /// Events added so far.
  int msCount = 0;
  /// How many of the newest events are averaged; 1..20 (the developer panel offers 3..15).
  int msCountToAverage = 8;
  /// Drops the smallest and largest sideways reading before averaging.
  bool removeHigherAndLower = false;

  /// Sum(acceleration x × time) / sum(time) of the averaged events; the plain sum when no time.
  float AccelerationXAverage() const { return m_accelerationXAverage; }

  /// Appends the frame's events in order and recomputes the average.
  void UpdateState(const std::vector<eng::AccelerationSample>& events);

 private:
  std::vector<AccelEvent> sortHelper;
  float m_accelerationXAverage = 0;
};

}  // namespace game
