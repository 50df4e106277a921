/*
 * Adds and looks up a player's cars and tracks by scanning plain vectors, so insertion order is
 * kept. The add methods search before they append, which stops them from storing an id twice. Each
 * AddItem overload reduces a dictionary record to what the player's list needs and hands it to the
 * matching add method.
 */
#include "game/content/user_items_data_holder.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/content/track_meta.h"

namespace game {

void UserItemsDataHolder::AddVehicle(int id, const VehicleCustomizationData& data) {
  if (ContainsVehicle(id)) {
    eng::Log::Error("Already contains vehicleId=" + std::to_string(id));
    return;
  }
  vehicles.emplace_back(id, data);
}

void UserItemsDataHolder::UpdateVehicle(int id, const VehicleCustomizationData& data) {
  for (UserVehicle& v : vehicles) {
    if (v.vehicleId == id) {
      v.customizationData = data;
      return;
    }
  }
  // Reached only when the loop matched nothing; an update never adds the car.
  eng::Log::Error("Cant find vehicleId=" + std::to_string(id));
}

bool UserItemsDataHolder::ContainsVehicle(int id) const {
  return std::any_of(vehicles.begin(), vehicles.end(), [id](const UserVehicle& v) { return v.vehicleId == id; });
}

bool UserItemsDataHolder::containsTrack(int configId) const {
  return std::find(tracks.begin(), tracks.end(), configId) != tracks.end();
}

void UserItemsDataHolder::AddTrack(int configId) {
  if (!containsTrack(configId)) tracks.push_back(configId);
}

void UserItemsDataHolder::AddItem(const VehicleMeta& item) {
  AddVehicle(item.id, item.customizationData.value_or(VehicleCustomizationData{}));
}

void UserItemsDataHolder::AddItem(const TrackMeta& item) { AddTrack(item.id); }

// The overload is chosen from the static type, so whatever is passed as an IShopable reference
// ends here.
void UserItemsDataHolder::AddItem(const IShopable&) {}

}  // namespace game
