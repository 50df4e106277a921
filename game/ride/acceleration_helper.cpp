/*
 * Stores incoming accelerometer samples in a ring, then rebuilds a time-weighted average of
 * sideways acceleration from the newest ones on every update, even when no sample arrived.
 */
#include "game/ride/acceleration_helper.h"

#include <algorithm>

namespace game {

void AccelerationHelper::UpdateState(const std::vector<eng::AccelerationSample>& events) {
  for (const eng::AccelerationSample& e : events) {
    // With msCount 25 the next sample goes to slot 5, replacing the oldest.
    mesurements[size_t(msCount % bufferSize)] = {e.acceleration, e.deltaTime};
    ++msCount;
  }
  sortHelper.clear();
  const int n = std::clamp(msCountToAverage, 1, bufferSize);
  for (int i = 0; i < n; ++i) {
    const int index = msCount - 1 - i;
    // After 3 samples and a window of 8, five entries are empty: they add no time, but still take
    // part in the trimming below.
    sortHelper.push_back(index < 0 ? AccelEvent{} : mesurements[size_t(index % bufferSize)]);
  }
  if (removeHigherAndLower && sortHelper.size() > 2) {
    std::sort(sortHelper.begin(), sortHelper.end(),
              [](const AccelEvent& a, const AccelEvent& b) { return a.acceleration.x < b.acceleration.x; });
    sortHelper.pop_back();
    sortHelper.erase(sortHelper.begin());
  }
  float sum = 0, time = 0;
  for (const AccelEvent& e : sortHelper) {
    sum += e.acceleration.x * e.deltaTime;
    time += e.deltaTime;
  }
  m_accelerationXAverage = sum / (time > 0 ? time : 1.0f);
}

}  // namespace game
