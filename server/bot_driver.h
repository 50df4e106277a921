#pragma once
// Bot cars driven by the game's own vehicle physics, headless: one world of their own (the physics
// at the fixed step of 0.02 s), every bot car built by the vehicle factory as the game builds a car
// from its tuning record, with the steering assistant on.
//
// On a track: the driver loads the track's scene (a built-in bundle, or a downloadable one from the
// remote bundle folder under the data path) and each car starts on a spawn marker of the ride's
// configuration and follows that configuration's spline lap after lap, steering at a point 14 m
// ahead and holding about 45 km/h. When the track cannot be loaded (logged "bot_track_fallback")
// or none is given, the world is a flat asphalt ground instead: each car has a lane of its own
// (300 m apart) and follows a 40 m circle around the lane's centre, holding about 50 km/h.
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
#include <string>
#include <string_view>

#include "engine/net/typed_object.h"

namespace kvserver {

class BotDriver {
 public:
  /// Flat ground, every car on its circle.
  BotDriver();
  /// That track scene ("track_port") and configuration ("cfg_battle"); flat ground when either
  /// cannot be loaded.
  BotDriver(std::string_view trackScene, std::string_view configName);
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
  /// Distance the car has covered along its path, m: on a track, the spline's length from the
  /// start to the car's nearest point of it (laps added up); on the circle, the distance driven.
  double Distance(int id) const;
  /// True when the cars drive the track given at construction (not the flat fallback).
  bool onTrack() const;
  /// Length of one lap along the racing line of that configuration of the loaded track, m; 0 when
  /// the driver is on the flat ground or the configuration has no spline.
  double LapMeters(std::string_view configName) const;
  /// The track scene asked for at construction (empty for none).
  const std::string& trackScene() const;
  std::size_t carCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvserver
