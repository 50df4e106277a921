#pragma once
// `CustomizationController`: the component on the root object of every game car that gives the car
// its owner's customisation and the bonus of the level it is driven at. The game car factory adds it
// through its customisation hook (InstallCustomizationHook) right after the car component is set
// up, and SetupScript runs once:
//   1. the appearance ids: a copy of the dictionary vehicle's defaults, each replaced by the owned-car
//      record's id when that is 0 or more (a negative id is not set);
//   2. it registers with the car component (MainVehicleScript::SetCustomizationController);
//   3. the wheels: a car's four (front pair, rear pair), a motorcycle's front and rear left wheel;
//   4. suspension, only with a record: each of the four values that is not -1 is applied, the travel
//      (thousandths of a metre) to the range of the axle's SuspensionSettings of this car, the camber
//      (thousandths of a degree, stored with its sign reversed) to the car component's visual camber
//      of that axle; then the car component places the suspension points again from the settings;
//   5. the level bonus, only with a record: the summed bonus of the selected level
//      (ExtensionsCommon::GetSelectedCarLevel) × 0.01 becomes the car component's customised
//      drift-points coefficient (the car scores with the dictionary's coefficient plus that).
// Without a record the car keeps its suspension, its cambers and no level bonus ("m_carProxy = null!
// cant apply car level!" is logged). A travel of 0 or less other than -1 (an absent value reads as 0)
// is refused with a warning and the axle keeps its travel; a level below 1 gives no bonus (warned); a level beyond the dictionary's
// steps sums the steps there are (logged by the dictionary record); a vehicle whose bonus type is
// missing gets no bonus (logged). Nothing is thrown.
// Paint, rims, wheel colours, tyre-smoke colour and decals are not applied yet.
//
// Units: metres, degrees. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/content/vehicle_meta.h"
#include "game/online/protocol/account_payloads.h"

namespace game {

class BaseVehicle;
class MainVehicleScript;
class Wheel;
struct GDVehicleFactoryHooks;

class CustomizationController : public eng::Component {
 public:
  /// The value of a customisation record's field that is not set.
  static constexpr std::int32_t NOT_SET = -1;
  /// Factor from the record's thousandths to metres (travel) or degrees (camber).
  static constexpr float THOUSANDTHS = 0.001f;

  CustomizationController() = default;

  /// Applies the car's customisation once (see the file comment). `carRecord` is the owner's car
  /// record (none for a car without one); `userId` the user whose decals the car shows.
  void SetupScript(BaseVehicle* ownerVehicle, const VehicleMeta& vehicleMeta, MainVehicleScript* mainVehicleScript,
                   std::shared_ptr<ProtocolPayloads::CarProxy> carRecord, std::int64_t userId);

  /// The dictionary defaults with the record's set ids in their place (none: the defaults; a
  /// vehicle without defaults: all zeros).
  static VehicleCustomizationData GetActualVehicleCustomizationData(const VehicleMeta& meta,
                                                                    const ProtocolPayloads::CarProxy* record);

  BaseVehicle* ownerVehicle() const { return ownerVehicle_.get(); }
  MainVehicleScript* mainVehicleScript() const;
  const std::shared_ptr<ProtocolPayloads::CarProxy>& carProxy() const { return carProxy_; }
  const VehicleMeta& vehicleMeta() const { return vehicleMeta_; }
  std::int64_t userId() const { return userId_; }
  /// The car's current appearance ids.
  const VehicleCustomizationData& customizationData() const { return customizationData_; }
  /// Car: front left, front right, rear left, rear right; motorcycle: front left, rear left.
  const std::vector<Wheel*>& allWheels() const { return allWheels_; }

 private:
  void ApplySuspensionCustomization();
  void ApplyCarLevelSettings();

  eng::Ref<BaseVehicle> ownerVehicle_;
  eng::Ref<eng::Component> mainVehicleScript_;
  std::shared_ptr<ProtocolPayloads::CarProxy> carProxy_;
  VehicleMeta vehicleMeta_;
  std::int64_t userId_ = 0;
  VehicleCustomizationData customizationData_;
  std::vector<Wheel*> allWheels_;
};

/// Sets the factory's customisation hook: every game car gets a CustomizationController, set up
/// with the car's record and owner.
void InstallCustomizationHook(GDVehicleFactoryHooks& hooks);

}  // namespace game
