#pragma once
// Runs a drive script headless: a world of its own with a manual clock and the default fixed step
// (0.02 s), the generated test track, the script's car built by the vehicle factory the way the
// game builds the player's car (steering assistant on, traction control off), one second standing
// on its springs, then the script's inputs step by step. One sample per fixed step.
#include <string>
#include <vector>

#include "engine/data/outcome.h"
#include "engine/math/vector3.h"
#include "tools/drive_scenario/drive_script.h"
#include "tools/drive_scenario/test_track.h"

namespace game {

struct TrajectorySample {
  float time = 0;           ///< s of script time (0 when the script starts)
  eng::Vector3 position;    ///< m, the body's origin
  float heading = 0;        ///< degrees, 0 along +z, 90 along +x
  float speed = 0;          ///< km/h of the body's speed
  float driftAngle = 0;     ///< degrees, positive sliding toward the right
  float mode = 0;           ///< 0 racing, 1 drifting
  std::string gear;         ///< "N", "R" or the gear number
  float rpm = 0;            ///< engine speed
  float steerAngle = 0;     ///< degrees of the front wheels
  DriveInputs inputs;       ///< what the script asked for in this step
};

struct ScenarioResult {
  std::string vehicle;
  std::vector<TrajectorySample> samples;
  std::vector<TrackWall> walls;
};

/// The trajectory, or why the car could not be built (an unknown record name, for example).
eng::Outcome<ScenarioResult> RunDriveScenario(const DriveScript& script, float settleSeconds = 1);

/// The trajectory as CSV text with a header line.
std::string TrajectoryCsv(const ScenarioResult& result);

}  // namespace game
