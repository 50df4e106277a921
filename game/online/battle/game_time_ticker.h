#pragma once
// A fixed-period schedule on a clock the owner advances (seconds of game time): `Start` sets the first
// due time, and each `TakeDue` returns how many periods have come due since, moving the due time on by
// one period per step taken. Due times are counted from the start, never from when a step ran, so the
// schedule does not drift when frames do not line up with the period; a long frame gives several steps.
//
// Units: seconds (double, so long rides keep the period exact). Plain value type.
#include <algorithm>

namespace game {

class GameTimeTicker {
 public:
  /// Steps every `period` seconds (a period of 0 or less is never due), the first at `now + firstDelay`.
  void Start(double now, double firstDelay, double period) {
    m_period = period;
    m_start = now + firstDelay;
    m_taken = 0;
    m_running = period > 0;
  }
  void Stop() { m_running = false; }
  bool running() const { return m_running; }

  /// The number of steps due at `now` (at most `maxSteps`); they count as taken.
  int TakeDue(double now, int maxSteps) {
    int steps = 0;
    while (m_running && steps < maxSteps && now >= m_start + double(m_taken) * m_period) {
      ++m_taken;
      ++steps;
    }
    return steps;
  }

 private:
  double m_start = 0;
  double m_period = 0;
  long long m_taken = 0;
  bool m_running = false;
};

}  // namespace game
