#pragma once
// The clocks of the frame, read through the current world (`World::current()`).
//
// Game time is scaled by the time scale (pausing sets the scale, and so the game delta, to 0).
// Real time is monotonic and unscaled. Inside a fixed step, `deltaTime` is the fixed step length
// and `time` the fixed-step time, as the fixed callbacks expect.

namespace eng {

class Time {
 public:
  /// Game seconds since start (scaled); the fixed-step time inside fixed callbacks.
  static float time();
  /// Game seconds of this frame (scaled); the fixed step length inside fixed callbacks.
  static float deltaTime();
  /// Unscaled game seconds of this frame.
  static float unscaledDeltaTime();
  static float unscaledTime();
  /// Game time at the current (or last) fixed step.
  static float fixedTime();
  /// Length of one fixed step in game seconds (default 0.02).
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float timeScale();
  static void SetTimeScale(float scale);
  /// Largest game delta of one frame (default 1/3 s).
  static float maximumDeltaTime();
  /// Real seconds since the world started; monotonic, readable from any thread.
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  /// Real seconds between the last two frames.
  static float realDeltaTime();
  static int frameCount();
  static bool inFixedTimeStep();
  /// Frames per second the real-time driver aims for (-1 = as fast as possible).
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace eng
