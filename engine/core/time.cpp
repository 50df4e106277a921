/*
 * Passes reads and writes through to the clocks of the current world, so the class keeps no state
 * of its own and switching worlds switches the values at once. Real time since startup is computed
 * on each call from the world's real clock.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace eng {
namespace {
World::Clocks& C() { return World::current().clocks(); }
}  // namespace

float Time::time() { return float(C().time); }
float Time::deltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::unscaledTime() { return float(C().unscaledTime); }
float Time::fixedTime() { return float(C().fixedTime); }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
  // Zero, negative and NaN lengths are ignored and the former step length stays.
  if (seconds > 0) C().fixedDeltaTime = seconds;
}
float Time::timeScale() { return C().timeScale; }
// A negative scale is stored as 0, so -2 pauses just as 0 does.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
float Time::realtimeSinceStartup() { return float(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() {
  // Unlike the readers that go through C(), this one accepts having no current world and returns
  // 0.
  World* w = World::currentOrNull();
  if (!w) return 0;
  return w->realClock().Seconds() - w->clocks().realStart;
}
float Time::realDeltaTime() { return C().realDeltaTime; }
int Time::frameCount() { return C().frameCount; }
bool Time::inFixedTimeStep() { return C().inFixedStep; }
int Time::targetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }

}  // namespace eng
