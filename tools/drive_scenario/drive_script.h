#pragma once
// A drive script: the vehicle, where it starts and a list of timed inputs, as plain text.
//
//   # comments run to the end of the line
//   vehicle drift_coupe        record name under Settings/Vehicle (letters, digits, '_' and '-')
//   duration 30                s of driving after the car has settled (0 < duration <= 600)
//   start 0 -60 90             x and z (m) on the test track and heading (degrees, 0 = +z)
//   speed 80                   km/h along the heading at time 0 (optional, 0..250)
//   at 0    1  0    0          from 0 s: throttle 1, steer 0, no handbrake
//   at 4.5  1 -1    1          from 4.5 s: full left steer with the rear handbrake
//   at 6    0.6 0.3 0 ramp     throttle and steer move linearly to these values by 6 s
//
// A keyframe's values hold until the next keyframe; one marked `ramp` is reached linearly from the
// previous keyframe (the handbrake switches at the keyframe). Throttle and steer are −1..1 (negative
// throttle brakes), the handbrake 0 or 1; times must not decrease and lie within the duration.
// Before the first keyframe every input is 0.
//
// The parser takes outside text: it is bounded (kMaxScriptBytes, kMaxLineLength, kMaxKeyframes)
// and reports the first problem with its line number instead of guessing.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/outcome.h"

namespace game {

struct DriveInputs {
  float throttle = 0;  ///< −1..1
  float steer = 0;     ///< −1..1, positive to the right
  bool handbrake = false;
};

struct DriveKeyframe {
  float time = 0;  ///< s
  DriveInputs inputs;
  bool ramp = false;  ///< reached linearly from the previous keyframe
};

struct DriveScript {
  static constexpr std::size_t kMaxScriptBytes = 64 * 1024;
  static constexpr std::size_t kMaxLineLength = 256;
  static constexpr std::size_t kMaxKeyframes = 4096;
  static constexpr std::size_t kMaxVehicleNameLength = 64;
  static constexpr float kMaxDuration = 600;       ///< s
  static constexpr float kMinDuration = 0.02f;     ///< s: one physics step of the runner
  static constexpr float kMaxStartDistance = 150;  ///< m from the track's centre on each axis
  static constexpr float kMaxStartSpeed = 250;     ///< km/h

  std::string vehicle = "drift_coupe";
  float duration = 0;      ///< s
  float startX = 0;        ///< m
  float startZ = 0;        ///< m
  float startHeading = 0;  ///< degrees about the up axis, 0 along +z, 90 along +x
  float startSpeed = 0;    ///< km/h
  std::vector<DriveKeyframe> keyframes;

  /// The inputs in force at time t (s).
  DriveInputs InputsAt(float t) const;
};

/// Whether a vehicle record name is acceptable: 1 to 64 letters, digits, '_' or '-' (a record name
/// under Settings/Vehicle, never a path).
bool IsValidVehicleName(std::string_view name);

/// The script, or the first problem as "line N: ..." (or a whole-text problem without a line).
eng::Outcome<DriveScript> ParseDriveScript(std::string_view text);

}  // namespace game
