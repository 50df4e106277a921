#include "game/garage/home/car_text_data_subpanel.h"

#include "engine/core/type_registry.h"
#include "engine/core/log.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/cars_controller.h"

namespace game {

void CarTextDataSubpanel::SetupTexts(int carId) {
  shownCarId_ = carId;
  DB* db = DI::DependencyInjector::Resolve<DB>();
  const VehicleMeta* car = db ? db->GetVehicleById(carId) : nullptr;
  if (!car) {
    eng::Log::Error("CarTextDataSubpanel: no car " + std::to_string(carId));
    return;
  }
  CarsController* cars = ExtensionsCommon::carsController();
  const auto owned = cars ? cars->GetCarData(carId) : nullptr;
  const int level = owned ? owned->level : 1;
  if (carNameText) carNameText->SetText(car->name);
  if (carRarityText) carRarityText->SetText(ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocaleForRarity(car->rarity)));
  if (carLevelText) carLevelText->SetParams(std::to_string(level));
  float coef = car->driftPointsCoef;
  if (auto bonus = car->GetSummBonusParametersForLevel(level)) coef += bonus->driftPointsCoefPercent * 0.01f;
  if (driftPointsBonusText) driftPointsBonusText->SetText(ExtensionsCommon::TryFormat("x{0:f2}", coef));
}

void CarTextDataSubpanel::OnEnable() {
  auto& changed = LocalizationManager::onLanguageChanged();
  changed.Remove(this, &CarTextDataSubpanel::OnLanguageChanged);
  changed.Add(this, &CarTextDataSubpanel::OnLanguageChanged);
}

void CarTextDataSubpanel::OnDisable() {
  LocalizationManager::onLanguageChanged().Remove(this, &CarTextDataSubpanel::OnLanguageChanged);
}

void CarTextDataSubpanel::OnLanguageChanged() {
  if (shownCarId_ >= 0) SetupTexts(shownCarId_);
}

}  // namespace game

KV_COMPONENT(game::CarTextDataSubpanel, "CarTextDataSubpanel");
