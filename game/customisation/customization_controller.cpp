#include "game/customisation/customization_controller.h"

#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/text_format.h"
#include "game/core/extensions_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/wheel.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"

namespace game {
namespace {

// One axle's travel from the record, in metres; none when it is not set or refused.
std::optional<float> RecordTravel(std::int32_t value, const char* axle, int carId) {
  if (value == CustomizationController::NOT_SET) return std::nullopt;
  // No travel at all is no suspension (an absent value reads as 0).
  if (value <= 0) {
    eng::Log::Warning(eng::Format("Suspension range {0} of the {1} axle of car {2} is not above zero; the car keeps its own",
                                  value, axle, carId));
    return std::nullopt;
  }
  return float(value) * CustomizationController::THOUSANDTHS;
}

}  // namespace

VehicleCustomizationData CustomizationController::GetActualVehicleCustomizationData(
    const VehicleMeta& meta, const ProtocolPayloads::CarProxy* record) {
  VehicleCustomizationData data = meta.customizationData.value_or(VehicleCustomizationData{});
  if (!record) return data;
  auto take = [](int& field, std::int32_t value) {
    if (value >= 0) field = value;
  };
  take(data.bodyColorId, record->bodyColorDictId);
  take(data.frontWheelRimId, record->frontRimDictId);
  take(data.rearWheelRimId, record->rearRimDictId);
  take(data.smokeColorId, record->smokeDictId);
  take(data.frontWheelColorId, record->frontWheelColorId);
  take(data.rearWheelColorId, record->rearWheelColorId);
  return data;
}

MainVehicleScript* CustomizationController::mainVehicleScript() const {
  return static_cast<MainVehicleScript*>(mainVehicleScript_.get());
}

void CustomizationController::SetupScript(BaseVehicle* ownerVehicle, const VehicleMeta& vehicleMeta,
                                          MainVehicleScript* mainVehicleScript,
                                          std::shared_ptr<ProtocolPayloads::CarProxy> carRecord, std::int64_t userId) {
  ownerVehicle_ = ownerVehicle;
  carProxy_ = std::move(carRecord);
  mainVehicleScript_ = mainVehicleScript;
  vehicleMeta_ = vehicleMeta;
  customizationData_ = GetActualVehicleCustomizationData(vehicleMeta_, carProxy_.get());
  userId_ = userId;
  if (mainVehicleScript) mainVehicleScript->SetCustomizationController(this);

  allWheels_.clear();
  if (ownerVehicle && ownerVehicle->settings()) {
    const auto& front = ownerVehicle->frontWheels();
    const auto& rear = ownerVehicle->rearWheels();
    if (ownerVehicle->settings()->type == BodySettings::BodyType::Car)
      allWheels_ = {front[0], front[1], rear[0], rear[1]};
    else
      allWheels_ = {front[0], rear[0]};
  }
  ApplySuspensionCustomization();
  ApplyCarLevelSettings();
}

void CustomizationController::ApplySuspensionCustomization() {
  BaseVehicle* car = ownerVehicle_.get();
  MainVehicleScript* script = mainVehicleScript();
  const ProtocolPayloads::CarProxy* record = carProxy_.get();
  if (!car || !script || !record) return;
  if (std::optional<float> travel = RecordTravel(record->frontSuspensionRange, "front", vehicleMeta_.id))
    if (SuspensionSettings* s = car->frontSuspensionSettings()) s->range = *travel;
  if (std::optional<float> travel = RecordTravel(record->rearSuspensionRange, "rear", vehicleMeta_.id))
    if (SuspensionSettings* s = car->rearSuspensionSettings()) s->range = *travel;
  if (record->frontAxelCamber != NOT_SET) script->SetVisualCamberFront(float(record->frontAxelCamber) * -THOUSANDTHS);
  if (record->rearAxelCamber != NOT_SET) script->SetVisualCamberRear(float(record->rearAxelCamber) * -THOUSANDTHS);
  script->UpdateSuspTransformsFromSettings();
}

void CustomizationController::ApplyCarLevelSettings() {
  if (!carProxy_) {
    eng::Log::Info("m_carProxy = null! cant apply car level!");
    return;
  }
  MainVehicleScript* script = mainVehicleScript();
  if (!script) return;
  const int level = ExtensionsCommon::GetSelectedCarLevel(*carProxy_);
  if (level < 1) {
    eng::Log::Warning(eng::Format("Car {0} has level {1}; no level bonus", vehicleMeta_.id, level));
    return;
  }
  std::optional<CarAddSettingsForLevel> bonus = vehicleMeta_.GetSummBonusParametersForLevel(level);
  if (!bonus) return;
  script->SetCustomizedDriftPointsCoef(bonus->driftPointsCoefPercent * 0.01f);
}

void InstallCustomizationHook(GDVehicleFactoryHooks& hooks) {
  hooks.setupCustomization = [](BaseVehicle& car, const VehicleMeta& meta, MainVehicleScript& script,
                                const std::shared_ptr<ProtocolPayloads::CarProxy>& carRecord, std::int64_t userId) {
    eng::GameObject* object = car.gameObject();
    auto* controller = object->GetComponent<CustomizationController>();
    if (!controller) controller = object->AddComponent<CustomizationController>();
    controller->SetupScript(&car, meta, &script, carRecord, userId);
  };
}

}  // namespace game
