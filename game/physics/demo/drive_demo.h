#pragma once
// A headless drive of one car on a flat test ground, printed as a table of speed, rpm and gear
// over time: the car settles on its springs, drives at full throttle from standstill through the
// gears, then brakes to a stop.
//
//   korvessa --drive-demo [--vehicle drift_coupe]
#include <iosfwd>
#include <string>

namespace game {

struct DriveDemoOptions {
  std::string vehicle = "drift_coupe";  ///< name of the vehicle record ("Settings/Vehicle/<name>")
  float settleSeconds = 1;              ///< s standing on its springs before the start
  float throttleSeconds = 25;           ///< s at full throttle
  float maxBrakeSeconds = 20;           ///< s of braking at most
  float printInterval = 0.5f;           ///< s of game time between two rows
};

/// Runs the drive in a world of its own (manual clock, fixed steps) and writes the table to `out`.
/// 0 when the car was built, moved off and came to a stop again; 1 otherwise (the reason is logged).
int RunDriveDemo(const DriveDemoOptions& options, std::ostream& out);

}  // namespace game
