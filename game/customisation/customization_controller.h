#pragma once
// `CustomizationController`: the component on the root object of every game car that gives the car
// its owner's look and the bonus of the level it is driven at. The game car factory adds it through
// its customisation hook (InstallCustomizationHook) right after the car component is set up, and
// SetupScript runs once:
//   1. the appearance ids: a copy of the dictionary vehicle's defaults, each replaced by the owned-car
//      record's id when that is 0 or more (a negative id is not set);
//   2. it registers with the car component (MainVehicleScript::SetCustomizationController);
//   3. the wheels: a car's four (front pair, rear pair), a motorcycle's front and rear left wheel;
//      the painted body parts (active mesh renderers tagged "body_colored", in hierarchy order) and
//      the first tyre-smoke controller among the car's descendants;
//   4. the look: body paint ("_CustomizeColor", "_HColor", "_SColor" of every material of the body
//      parts; an id of -1 paints the dictionary default), rims front then rear (the rim model of the
//      item replaces the "rims_" child of each wheel visual, at its pose, on the layer "Vehicle"),
//      wheel colours front then rear (main colour and the three colours of every renderer named
//      "rim", "cap" or "spokes" under the wheel visual), the smoke colour;
//   5. suspension, only with a record: each of the four values that is not -1 is applied, the travel
//      (thousandths of a metre) to the range of the axle's SuspensionSettings of this car, the camber
//      (thousandths of a degree, stored with its sign reversed) to the car component's visual camber
//      of that axle; then the car component places the suspension points again from the settings;
//   6. the decal texture, loaded for the owner, the car and the record's decal version (0 without
//      one): the player's baked PNG when the cache holds that version, else the cached design baked
//      (and saved as the PNG), else the designs the decals manager delivers (cache, then server),
//      baked; the first texture finished goes on the car and ends the load;
//   7. the level bonus, only with a record: the summed bonus of the selected level
//      (ExtensionsCommon::GetSelectedCarLevel) × 0.01 becomes the car component's customised
//      drift-points coefficient (the car scores with the dictionary's coefficient plus that), and the
//      summed drift-angle and forward-speed bonuses are added once to this car's drift-assist limits.
// Previews (ICarLookPreview) store one id and redraw only what it changes.
// Without a record the car keeps its suspension, its cambers and no level bonus ("m_carProxy = null!
// cant apply car level!" is logged). A travel of 0 or less other than -1 (an absent value reads as 0)
// is refused with a warning and the axle keeps its travel; a level below 1 gives no bonus (warned); a level beyond the dictionary's
// steps sums the steps there are (logged by the dictionary record); a vehicle whose bonus type is
// missing gets no bonus (logged). A missing item, rim model or "rims_" child is logged and the rest
// of the car still set up. Nothing is thrown.
//
// Units: metres, degrees. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/image/texture2d.h"
#include "game/content/vehicle_meta.h"
#include "game/physics/base_vehicle.h"
#include "game/online/protocol/account_payloads.h"
#include "game/progress/car_decals_holder.h"
#include "game/progress/car_look_preview.h"
#include "game/ride/ride_neighbours.h"

namespace eng {
class MeshRenderer;
}

namespace game {

class BaseVehicle;
class CancellationTokenSource;
struct DecalsData;
class MainVehicleScript;
class SkidSmokeController;
class Wheel;
struct GDVehicleFactoryHooks;

class CustomizationController : public eng::Component, public ICarLookPreview, public ICarDecalsHolder {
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
  const std::vector<eng::MeshRenderer*>& bodyMeshRenderers() const { return bodyMeshRenderers_; }

  // ---- previews ----
  void ApplyFrontWheelCustomizationItem(int itemId) override;
  void ApplyRearWheelCustomizationItem(int itemId) override;
  void ApplyBodyColorCustomizationItem(int itemId) override;
  void ApplyFrontWheelColorCustomizationItem(int itemId) override;
  void ApplyRearWheelColorCustomizationItem(int itemId) override;
  void ApplySmokeColorCustomizationItem(int itemId) override;

  /// Ends the decal load in progress (its late results are dropped).
  void CancelLoadingDecalsIfNeed() override;
  /// A new decal load for the owner, the car and the record's version, as at set-up.
  void LoadDecalsAgain() override;
  int decalsCarDictId() const override { return vehicleMeta_.id; }
  /// A decal load is in progress.
  bool isLoadingDecals() const { return decalsLoading_ != nullptr; }

  void OnDestroy() override;

 private:
  void ApplyCustomizationData();
  void ApplyBodyCustomization();
  void ApplyWheelRimCustomization(int itemId, const std::vector<Wheel*>& wheels);
  void ApplyWheelsColorCustomization(int itemId, const std::vector<Wheel*>& wheels);
  void ApplySmokeCustomization();
  void ApplySuspensionCustomization();
  void ApplyCarLevelSettings();
  void LoadDecalsForCar(std::int64_t userId, int carDictId, int decalsVersion,
                        std::shared_ptr<CancellationTokenSource> cancellation);
  /// Bakes the design and hands the texture on unless the load was cancelled meanwhile.
  void BakeDecals(std::shared_ptr<DecalsData> decals, const std::shared_ptr<CancellationTokenSource>& cancellation,
                  std::function<void(std::shared_ptr<eng::Texture2D>)> done);
  void DropDecalsLoading();
  std::vector<Wheel*> FrontWheels() const;
  std::vector<Wheel*> RearWheels() const;

  eng::Ref<BaseVehicle> ownerVehicle_;
  eng::Ref<eng::Component> mainVehicleScript_;
  std::shared_ptr<ProtocolPayloads::CarProxy> carProxy_;
  VehicleMeta vehicleMeta_;
  std::int64_t userId_ = 0;
  VehicleCustomizationData customizationData_;
  std::vector<Wheel*> allWheels_;
  std::vector<eng::MeshRenderer*> bodyMeshRenderers_;
  eng::Ref<SkidSmokeController> skidSmokeController_;
  std::shared_ptr<CancellationTokenSource> decalsLoading_;
};

/// Sets the factory's customisation hook: every game car gets a CustomizationController, set up
/// with the car's record and owner, and its first "body_colored" part the VehicleDecalsTarget.
void InstallCustomizationHook(GDVehicleFactoryHooks& hooks);

/// The same set-up as the ride's car customiser (RideNeighbours::SetCarCustomizer), which the game's
/// start-up installs for the ride's and the garage's cars.
class GameCarCustomizer final : public ICarCustomizer {
 public:
  static GameCarCustomizer& instance();
  void Customize(BaseVehicle& car, const VehicleMeta& meta, MainVehicleScript& script,
                 const std::shared_ptr<ProtocolPayloads::CarProxy>& carRecord, std::int64_t userId) override;
};

}  // namespace game
