/*
 * Ties four sliders to the showroom car so that suspension edits show at once and are kept or
 * rolled back later. Loading a car fills the sliders from its record, with change handling muted,
 * and takes a snapshot of them. After that, each slider handler writes straight to the car, while
 * the record stays untouched and serves as the reference for deciding whether Save has anything to
 * send. Save and Reset move the snapshot forward, and disabling the section writes the snapshot
 * back to the car. OnEnable empties the snapshot, so a load has to come before there is anything
 * to restore.
 */
#include "game/garage/customize/suspension_section.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/vehicle_meta.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/progress/customization_manager.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/main_vehicle_script.h"

namespace game {

MainVehicleScript* SuspensionSectionSubpanel::ShowroomCar() const {
  GDManager* gd = m_gdManager.get();
  return gd ? gd->garageCarInstance<MainVehicleScript>() : nullptr;
}

void SuspensionSectionSubpanel::OnEnable() {
  Inject();
  // Drops the snapshot of an earlier visit, so closing before a car is loaded leaves the showroom
  // car as it is.
  lastSavedValues.reset();
}

void SuspensionSectionSubpanel::OnDisable() { RestoreLastSavedValues(); }

void SuspensionSectionSubpanel::SetSlider(eng::Slider* slider, float min, float max, float value) {
  if (!slider) return;
  slider->minValue = min;
  slider->maxValue = max;
  slider->SetValue(value);
}

void SuspensionSectionSubpanel::UpdateCarDataAndSliders(int carId) {
  Inject();
  // Stays set until the snapshot is taken, so the handlers return early while the sliders are
  // being filled and the car keeps its current pose.
  silentSliderChange = true;
  currentCar_ = OwnedRecord(carId);
  const VehicleMeta* v = vehicle();
  MainVehicleScript* car = ShowroomCar();
  BaseVehicle* physics = car ? car->baseVehicle() : nullptr;
  if (currentCar_ && v) {
    // Records hold thousandths and -1 means nothing was saved: 150 gives 0.15, while -1 takes the
    // range the car has now, or 0 without suspension settings.
    const auto height = [&](std::int32_t saved, SuspensionSettings* current) {
      return saved != -1 ? float(saved) * 0.001f : (current ? current->range : 0.0f);
    };
    // The slider works with positive camber and the wheels with the negated value, so an unsaved
    // car at -2.5 shows 2.5, and a record of 2500 also shows 2.5.
    const auto camber = [&](std::int32_t saved, float current) { return saved != -1 ? float(saved) * 0.001f : std::fabs(current); };
    const BodySettings* body = physics ? physics->settings() : nullptr;
    SetSlider(frontSuspRangeSlider.get(), v->customizationMinSuspensionRange, v->customizationMaxSuspensionRange,
              height(currentCar_->frontSuspensionRange, physics ? physics->frontSuspensionSettings() : nullptr));
    SetSlider(rearSuspRangeSlider.get(), v->customizationMinSuspensionRange, v->customizationMaxSuspensionRange,
              height(currentCar_->rearSuspensionRange, physics ? physics->rearSuspensionSettings() : nullptr));
    SetSlider(fwCamberSlider.get(), v->customizationMinWheelCamber, v->customizationMaxWheelCamber,
              camber(currentCar_->frontAxelCamber, body ? body->carFrontAxleCamber : 0.0f));
    SetSlider(rwCamberSlider.get(), v->customizationMinWheelCamber, v->customizationMaxWheelCamber,
              camber(currentCar_->rearAxelCamber, body ? body->carRearAxleCamber : 0.0f));
  }
  UpdateLastSavedValues();
  silentSliderChange = false;
}

void SuspensionSectionSubpanel::UpdateLastSavedValues() {
  if (!lastSavedValues) lastSavedValues = SuspensionValues{};
  // A slider that isn't assigned counts as 0 in the snapshot.
  const auto value = [](const eng::Ref<eng::Slider>& s) { return s ? s->value() : 0.0f; };
  lastSavedValues->SetValues(value(frontSuspRangeSlider), value(rearSuspRangeSlider), value(fwCamberSlider), value(rwCamberSlider));
}

void SuspensionSectionSubpanel::RestoreLastSavedValues() {
  MainVehicleScript* car = ShowroomCar();
  BaseVehicle* physics = car ? car->baseVehicle() : nullptr;
  if (!car || !lastSavedValues) return;
  if (physics && physics->frontSuspensionSettings()) physics->frontSuspensionSettings()->range = lastSavedValues->frontSuspRangeSliderValue;
  if (physics && physics->rearSuspensionSettings()) physics->rearSuspensionSettings()->range = lastSavedValues->rearSuspRangeSliderValue;
  // Has to follow the two range writes, since it places the suspension from those settings.
  car->UpdateSuspTransformsFromSettings();
  car->SetVisualCamberFront(-lastSavedValues->fwCamberSliderValue);
  car->SetVisualCamberRear(-lastSavedValues->rwCamberSliderValue);
}

namespace {

/// The showroom car, or the error line and none.
MainVehicleScript* CarForSlider(MainVehicleScript* car) {
  if (!car) eng::Log::Error("m_gdManager.garageCarInstance == null!");
  return car;
}

}  // namespace

void SuspensionSectionSubpanel::OnChangeFrontHeightSlider(float value) {
  if (silentSliderChange) return;
  MainVehicleScript* car = CarForSlider(ShowroomCar());
  if (!car) return;
  // The range goes into the car's own settings first; the transform update below then makes the
  // new height visible.
  if (BaseVehicle* physics = car->baseVehicle(); physics && physics->frontSuspensionSettings())
    physics->frontSuspensionSettings()->range = value;
  car->UpdateSuspTransformsFromSettings();
}

void SuspensionSectionSubpanel::OnChangeRearHeightSlider(float value) {
  if (silentSliderChange) return;
  MainVehicleScript* car = CarForSlider(ShowroomCar());
  if (!car) return;
  if (BaseVehicle* physics = car->baseVehicle(); physics && physics->rearSuspensionSettings())
    physics->rearSuspensionSettings()->range = value;
  car->UpdateSuspTransformsFromSettings();
}

void SuspensionSectionSubpanel::OnChangeFwWheelChamberSlider(float value) {
  if (silentSliderChange) return;
  // Camber bypasses the physics settings and changes only the visual, with the sign turned: slider
  // 2.5 becomes -2.5 on the wheels.
  if (MainVehicleScript* car = CarForSlider(ShowroomCar())) car->SetVisualCamberFront(-value);
}

void SuspensionSectionSubpanel::OnChangeRwWheelChamberSlider(float value) {
  if (silentSliderChange) return;
  if (MainVehicleScript* car = CarForSlider(ShowroomCar())) car->SetVisualCamberRear(-value);
}

bool SuspensionSectionSubpanel::NeedToSaveSuspensionParams() const {
  if (!currentCar_) return false;
  // Compares in the record's unit, so a move below one thousandth may not count: against a record
  // of 150, 0.1504 still truncates to 150, but 0.1512 gives 151. A missing slider never counts as
  // a difference.
  const auto differs = [](std::int32_t saved, const eng::Ref<eng::Slider>& s) { return s && saved != ToThousandths(s->value()); };
  return differs(currentCar_->frontSuspensionRange, frontSuspRangeSlider) ||
         differs(currentCar_->rearSuspensionRange, rearSuspRangeSlider) ||
         differs(currentCar_->frontAxelCamber, fwCamberSlider) || differs(currentCar_->rearAxelCamber, rwCamberSlider);
}

void SuspensionSectionSubpanel::OnSaveButtonClick() {
  eng::Log::Info("OnSaveButtonClick");
  // Passing this check also guarantees that currentCar_ is set, which the dereference below relies
  // on.
  if (!NeedToSaveSuspensionParams()) return;
  const auto value = [](const eng::Ref<eng::Slider>& s) { return ToThousandths(s ? s->value() : 0.0f); };
  if (CustomizationManager* cm = manager())
    cm->SaveSuspensionOnServer(currentCar_->dictId, value(frontSuspRangeSlider), value(rearSuspRangeSlider), value(fwCamberSlider),
                               value(rwCamberSlider));
  // From here on, closing the section keeps the current slider values on the car.
  UpdateLastSavedValues();
}

void SuspensionSectionSubpanel::OnResetButtonClick() {
  eng::Log::Info("OnResetButtonClick");
  MainVehicleScript* car = ShowroomCar();
  BaseVehicle* physics = car ? car->baseVehicle() : nullptr;
  const BodySettings* body = physics ? physics->settings() : nullptr;
  // Takes the values from the model's record because the height handlers overwrite the range in
  // the car's own settings. The body's name is tried first, then the settings name of the
  // dictionary vehicle.
  std::shared_ptr<VehicleSettings> model = body ? BaseSettings::LoadSettings<VehicleSettings>(body->name) : nullptr;
  if (!model && vehicle()) model = BaseSettings::LoadSettings<VehicleSettings>(vehicle()->vehicleSettingsName);
  if (!model) {
    eng::Log::Error("OnResetButtonClick: no tuning record of the showroom car");
    return;
  }
  // silentSliderChange is off here, so the change handlers carry these values on to the car;
  // nothing in this method writes to it directly.
  if (frontSuspRangeSlider && model->frontSuspensionSettings) frontSuspRangeSlider->SetValue(model->frontSuspensionSettings->range);
  if (rearSuspRangeSlider && model->rearSuspensionSettings) rearSuspRangeSlider->SetValue(model->rearSuspensionSettings->range);
  if (model->bodySettings) {
    if (fwCamberSlider) fwCamberSlider->SetValue(model->bodySettings->carFrontAxleCamber);
    if (rwCamberSlider) rwCamberSlider->SetValue(model->bodySettings->carRearAxleCamber);
  }
  // Closing now keeps the reset values. currentCar_ is unchanged, so a later Save still compares
  // them with the record and sends them if they differ.
  UpdateLastSavedValues();
}

}  // namespace game

KV_COMPONENT(game::SuspensionSectionSubpanel, "SuspensionSectionSubpanel");
