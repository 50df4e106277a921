// The game-data shortcuts of ExtensionsCommon (declared in game/core/extensions_common.h).
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/online/protocol/account_payloads.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

// Borrowed pointers: nothing here deletes them. The first is a lookup result kept for speed, the
// second is set only from outside through SetCarsController.
struct Kept {
  DB* db = nullptr;
  CarsController* cars = nullptr;
};

// A function-local static is built on first use, so a call made while other globals are still
// being initialised finds it ready.
Kept& K() {
  static Kept k;
  return k;
}

}  // namespace

// Both pointers go back to null together, so the next lookup after a reset resolves again instead
// of returning an object from before it.
KV_JOIN_RESET("extensions common data", eng::ResetOrder::Game, [] { K() = Kept{}; });

// Only a non-null result sticks. A call made before a DB can be resolved returns null, and the
// next call tries again.
DB* ExtensionsCommon::dbManager() {
  if (!K().db) K().db = DI::DependencyInjector::Resolve<DB>();
  return K().db;
}

// A controller that was set wins. Otherwise the manager is asked on every call and its answer is
// not kept, so a change of its controller is seen at once.
CarsController* ExtensionsCommon::carsController() {
  if (K().cars) return K().cars;
  const GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  return gd ? gd->carsController() : nullptr;
}
void ExtensionsCommon::SetCarsController(CarsController* controller) { K().cars = controller; }

// Without a controller the saved level counts as -1, the same as no choice. A car of level 7 with
// a saved 4 gives 4; with -1 it gives 7.
int ExtensionsCommon::GetSelectedCarLevel(const ProtocolPayloads::CarProxy& car) {
  const CarsController* cars = carsController();
  const int saved = cars ? cars->GetSavedSelectedLevelForCar(car.dictId) : -1;
  return saved == -1 ? car.level : saved;
}

void ExtensionsCommon::SetSelectedCarLevel(const ProtocolPayloads::CarProxy& car, int level) {
  CarsController* cars = carsController();
  if (!cars) {
    eng::Log::Warning("SetSelectedCarLevel: no cars controller; the choice is not kept");
    return;
  }
  cars->SetSelectedLevelForCar(car.dictId, level);
}

// The number of packs the car has is compared with the length of the price list of that currency.
// With three prices, a car with two packs still gets true and one with three gets false. Without a
// dictionary or its decals the answer is false.
bool ExtensionsCommon::HasFreeLayerPack(const ProtocolPayloads::CarProxy& car, bool forHardCurrency) {
  DB* db = dbManager();
  const JSONDataHolder* data = db ? db->dataHolder() : nullptr;
  if (!data || !data->decals) return false;
  if (forHardCurrency) return car.layerPacksHard < int(data->decals->hardLayersPacksCosts.size());
  return car.layerPacksSoft < int(data->decals->softLayersPacksCosts.size());
}

const VehicleMeta* ExtensionsCommon::GetVehicleMeta(const ProtocolPayloads::CarProxy& car) {
  DB* db = dbManager();
  return db ? db->GetVehicleById(car.dictId) : nullptr;
}

namespace {

/// The record's value, or the vehicle's default of that part when the record has -1.
int Validated(const ProtocolPayloads::CarProxy& car, int value, int VehicleCustomizationData::*part) {
  // Only -1 means unset, so an id of 0 is returned as it is. The result can still be -1 when the
  // vehicle or its customization data cannot be found, and callers have to expect that.
  if (value != -1) return value;
  const VehicleMeta* vehicle = ExtensionsCommon::GetVehicleMeta(car);
  return vehicle && vehicle->customizationData ? (*vehicle->customizationData).*part : -1;
}

}  // namespace

int ExtensionsCommon::GetBodyColorIdValidated(const ProtocolPayloads::CarProxy& car) {
  return Validated(car, car.bodyColorDictId, &VehicleCustomizationData::bodyColorId);
}
int ExtensionsCommon::GetFrontRimIdValidated(const ProtocolPayloads::CarProxy& car) {
  return Validated(car, car.frontRimDictId, &VehicleCustomizationData::frontWheelRimId);
}
int ExtensionsCommon::GetRearRimIdValidated(const ProtocolPayloads::CarProxy& car) {
  return Validated(car, car.rearRimDictId, &VehicleCustomizationData::rearWheelRimId);
}
int ExtensionsCommon::GetFrontWheelColorIdValidated(const ProtocolPayloads::CarProxy& car) {
  return Validated(car, car.frontWheelColorId, &VehicleCustomizationData::frontWheelColorId);
}
int ExtensionsCommon::GetRearWheelColorIdValidated(const ProtocolPayloads::CarProxy& car) {
  return Validated(car, car.rearWheelColorId, &VehicleCustomizationData::rearWheelColorId);
}

}  // namespace game
