#pragma once
// The cars (with their appearance) and tracks a player holds, and the interface of sellable items.
#include <string>
#include <vector>

#include "game/content/vehicle_meta.h"

namespace game {

struct TrackMeta;

/// A sellable item.
class IShopable {
 public:
  virtual ~IShopable() = default;
  virtual int GetId() const = 0;
  virtual std::string GetName() const = 0;
  virtual int GetMinUserLevel() const = 0;
  virtual std::string GetUnlockedPriceString() const = 0;
  virtual std::string GetPriceToUnlockString() const = 0;
  virtual int GetCost() const = 0;
};

struct UserVehicle {
  int vehicleId = 0;
  VehicleCustomizationData customizationData;

  UserVehicle() = default;
  UserVehicle(int vehicleId_, const VehicleCustomizationData& data) : vehicleId(vehicleId_), customizationData(data) {}

  template <class V>
  static void Fields(V& v) {
    v("vehicleId", &UserVehicle::vehicleId);
    v("customizationData", &UserVehicle::customizationData);
  }
};

struct UserItemsDataHolder {
  std::vector<UserVehicle> vehicles;
  std::vector<int> tracks;

  /// Appends the car; an id already present logs "Already contains vehicleId=<id>" and adds nothing.
  void AddVehicle(int id, const VehicleCustomizationData& data);
  /// Replaces the car's appearance; logs "Cant find vehicleId=<id>" when absent.
  void UpdateVehicle(int id, const VehicleCustomizationData& data);
  bool ContainsVehicle(int id) const;
  bool containsTrack(int configId) const;
  /// Appends the track id when absent.
  void AddTrack(int configId);
  /// A car: AddVehicle with its id and default appearance (zeros when it has none); a track:
  /// AddTrack with its id; any other item: nothing.
  void AddItem(const VehicleMeta& item);
  void AddItem(const TrackMeta& item);
  void AddItem(const IShopable& item);

  template <class V>
  static void Fields(V& v) {
    v("vehicles", &UserItemsDataHolder::vehicles);
    v("tracks", &UserItemsDataHolder::tracks);
  }
};

}  // namespace game
