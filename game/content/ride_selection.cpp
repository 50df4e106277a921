/*
 * Keeps the chosen car, track and ride mode in optional members in front of the stored
 * preferences. A getter reads the preference until it has a value to cache, then answers from
 * memory; a setter updates memory first and the store second.
 */
#include "game/content/ride_selection.h"

#include <exception>

#include "engine/core/log.h"
#include "game/content/db.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/physics/extensions.h"

namespace game {
namespace {

constexpr int kNothingStored = -1;

// A failed write is logged and not passed on, so the new choice still holds in memory and the
// caller carries on.
void StoreInt(std::string_view key, int value) {
  try {
    TryCatchPrefs::SetInt(key, value);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Could not store ") + std::string(key) + ": " + e.what());
  }
}

}  // namespace

int RideSelection::lastSelectedCarId() {
  if (carId_) return *carId_;
  int id = TryCatchPrefs::GetInt(PrefKeys::kLastSelectedCarId, kNothingStored);
  if (id == kNothingStored) {
    std::vector<const VehicleMeta*> cars = db_.GetAllVehicles();
    if (cars.empty()) return kNothingStored;
    id = cars.front()->id;
  }
  carId_ = id;
  return id;
}

void RideSelection::SetLastSelectedCarId(int carId) {
  // Compares with the cache, not the store: if 7 is stored but not yet read, setting 7 still
  // writes and raises the event.
  if (carId == carId_.value_or(kNothingStored)) return;
  carId_ = carId;
  StoreInt(PrefKeys::kLastSelectedCarId, carId);
  // Raised last, so a handler that asks for the selected car gets the new id.
  Extensions::SafeCall(onLastSelectedCarIdChanged, carId);
}

int RideSelection::lastSelectedTrackId() {
  if (trackId_) return *trackId_;
  int id = TryCatchPrefs::GetInt(PrefKeys::kLastSelectedTrackId, kNothingStored);
  if (id == kNothingStored) {
    std::vector<const TrackMeta*> tracks = db_.GetAllTracks();
    if (tracks.empty()) return kNothingStored;
    id = tracks.front()->id;
  }
  trackId_ = id;
  return id;
}

void RideSelection::SetLastSelectedTrackId(int trackId) {
  trackId_ = trackId;
  StoreInt(PrefKeys::kLastSelectedTrackId, trackId);
}

RideMode RideSelection::lastSelectedRideMode() {
  // The fallback 0 is TIME_ATTACK, so no separate case for an empty store is needed.
  if (!rideMode_) rideMode_ = TryCatchPrefs::GetInt(PrefKeys::kLastSelectedRideMode, 0);
  return RideMode(*rideMode_);
}

void RideSelection::SetLastSelectedRideMode(RideMode mode) {
  rideMode_ = eng::EnumToInt(mode);
  StoreInt(PrefKeys::kLastSelectedRideMode, *rideMode_);
}

}  // namespace game
