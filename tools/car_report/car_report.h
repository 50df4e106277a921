#pragma once
// Measures a tuning record the way a player feels it, on a flat asphalt ground: 0-100 km/h at full
// throttle, the top speed reached within 60 s, the braking distance from 100 km/h and the largest
// drift angle of a handbrake turn entered at 80 km/h. Each run builds the car anew from the record
// in a world of its own (manual clock, 50 Hz steps).
#include <string>

namespace game {

struct CarFigures {
  std::string record;
  float zeroTo100 = -1;         ///< s; -1 when 100 km/h was not reached
  float topSpeed = 0;           ///< km/h
  float brakingFrom100 = -1;    ///< m; -1 when it did not stop
  float handbrakeDriftAngle = 0;  ///< degrees, largest |drift angle|
};

/// The figures of the record ("Settings/Vehicle/<name>"); false when the car cannot be built.
bool MeasureCar(const std::string& record, CarFigures& out);

}  // namespace game
