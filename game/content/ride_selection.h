#pragma once
// The car, track and ride mode chosen for the next ride, kept in the stored preferences
// "lastSelectedCarId", "lastSelectedTrackId" and "lastSelectedRideMode". The game director holds
// one and exposes its values as its own ride selection.
//
// With nothing stored (the stored int is -1) the car is the first enabled car of the dictionary and
// the track the first enabled track; that value is cached but not written. Before a dictionary with
// such a record is loaded the answer is -1 and nothing is cached.
#include <optional>

#include "engine/core/event.h"
#include "game/content/ride_mode.h"

namespace game {

class DB;

class RideSelection {
 public:
  explicit RideSelection(const DB& db) : db_(db) {}

  /// Raised with the new id when the selected car changes.
  eng::Event<int> onLastSelectedCarIdChanged;

  int lastSelectedCarId();
  /// A value equal to the cached one (or -1 while nothing is cached) is ignored; otherwise it is
  /// cached, stored and announced.
  void SetLastSelectedCarId(int carId);
  int lastSelectedTrackId();
  /// Always cached and stored; no event.
  void SetLastSelectedTrackId(int trackId);
  RideMode lastSelectedRideMode();
  /// Always cached and stored; no event.
  void SetLastSelectedRideMode(RideMode mode);

 private:
  const DB& db_;
  std::optional<int> carId_;
  std::optional<int> trackId_;
  std::optional<int> rideMode_;
};

}  // namespace game
