#pragma once
// Bot cars driven by the game's own vehicle physics, headless: one world of their own (a flat
// asphalt ground, the physics at the fixed step of 0.02 s), every bot car built by the vehicle
// factory as the game builds a car from its tuning record, with the steering assistant on. Each car
// has a lane of its own (300 m apart) and follows a 40 m circle around the lane's centre with a
// look-ahead steering controller, holding about 50 km/h.
//
// The world runs in real time: AdvanceTo steps it until its clock reaches the given time (at most
// 0.5 s per call, so a stalled thread does not make it spin). State gives a car's sample in the
// 57-byte car-state form (position, rotation, velocity, wheel rpm, steering angle, gear, points).
//
// Made, used and destroyed on one thread (the server's network thread): the world is the current
// world of the engine's static facades for as long as it lives, so a process has one driver at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "engine/net/typed_object.h"

namespace kvserver {

class BotDriver {
 public:
  BotDriver();
  ~BotDriver();
  BotDriver(const BotDriver&) = delete;
  BotDriver& operator=(const BotDriver&) = delete;

  /// A new car of that tuning record ("drift_coupe"); its id, or -1 when the record cannot be built.
  int AddCar(std::string_view vehicleSettingsName);
  void RemoveCar(int id);
  /// Steps the world until its clock reaches `seconds` (since the driver was made).
  void AdvanceTo(double seconds);
  /// The car's current state; empty for an unknown car.
  eng::net::Bytes State(int id, std::int32_t driftPoints) const;
  /// Distance the car has driven along its path, m (for tests).
  double Distance(int id) const;
  std::size_t carCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvserver
