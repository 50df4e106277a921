/*
 * Fills the detail view of one car and answers its buttons. SetupScript stores the car id and
 * draws everything; Show subscribes to the managers' events, whose handlers lead back to
 * UpdateControls, and OnDisable unsubscribes. UpdateControls sets texts and button visibility and
 * ends, for an owned car, in OnSelectedCarLevelChanged, which stores the level and redraws the
 * bars. The bars read params_, refilled through ParamsForLevel at the level LevelToShow gives.
 */
#include "game/garage/cars/card_info_panel.h"

#include <algorithm>
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/garage/cars/card_gui_item.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/showroom/showroom_car.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

constexpr int kSpecialOffersStoreSection = 4;

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

// Level 150 on a scale of 200 gives 0.75 x 342 = 256.5 units; a negative level gives an empty bar.
// The height is read back and kept.
void SetBar(const eng::Ref<eng::RectTransform>& bar, float level, float scale) {
  if (!bar) return;
  const float width = std::clamp(level / scale, 0.0f, 1.0f) * CardInfoPanel::MAX_PB_WIDTH;
  bar->SetSizeDelta({width, bar->sizeDelta().y});
}

}  // namespace

// The body must already carry the level's speed and drift bonuses, as GetCarSettingsForLevel
// leaves it; only the handling bonus is taken from sum here. Speed 130 with a modificator of 10
// gives 130 + 10 - 80 = 60; a coefficient of 1.1 with a 5 percent bonus gives 5 + 20 = 25.
void CardInfoPanel::CheatCarPerformanceParams::UpdateData(const BodySettings& body, const VehicleMeta& vehicle,
                                                          const CarAddSettingsForLevel& sum) {
  const CheatPhysicsSettings& cheat = body.cheatPhysicsSettings;
  engineLvl = cheat.maxCheatSpeedForward + vehicle.maxCheatSpeedForwardModificator - 80.0f;
  handlingLvl = sum.driftPointsCoefPercent + (vehicle.driftPointsCoef - 0.9f) * 100.0f;
  driftLvl = cheat.maxCheatDA + vehicle.maxCheatDAModificator - 50.0f;
}

void CardInfoPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

// ApplyBonus writes into the loaded record, so this depends on LoadSettings giving a fresh one;
// with a shared record the bonuses would add up from call to call. Only a missing level-up type is
// logged here; an unknown car or a record without body settings returns none silently.
std::optional<CardInfoPanel::LevelSettings> CardInfoPanel::GetCarSettingsForLevel(int carId, int level) const {
  DB* db = m_dbManager.get();
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId) : nullptr;
  if (!vehicle) return std::nullopt;
  std::shared_ptr<VehicleSettings> settings = BaseSettings::LoadSettings<VehicleSettings>(vehicle->vehicleSettingsName);
  if (!settings || !settings->bodySettings) return std::nullopt;
  const CarSettingsLevelUpType* type = db->GetCarSettingsLevelUpTypeById(vehicle->carSettingsLevelUpTypeId);
  if (!type) {
    eng::Log::Error("cant find carLevelUpSettings with id = " + std::to_string(vehicle->carSettingsLevelUpTypeId));
    return std::nullopt;
  }
  const CarAddSettingsForLevel sum = type->GetSummForLevel(level);
  settings->bodySettings->cheatPhysicsSettings.ApplyBonus(sum.maxCheatDABonus, sum.maxCheatSpeedForwardBonus);
  return LevelSettings{settings, sum};
}

int CardInfoPanel::LevelToShow() const {
  GDManager* gd = m_gdManager.get();
  const auto car = gd && gd->carsController() ? gd->carsController()->GetCarData(carId_) : nullptr;
  return car ? ExtensionsCommon::GetSelectedCarLevel(*car) : 1;
}

std::optional<CardInfoPanel::CheatCarPerformanceParams> CardInfoPanel::ParamsForLevel(int level) const {
  DB* db = m_dbManager.get();
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId_) : nullptr;
  const auto settings = GetCarSettingsForLevel(carId_, level);
  if (!vehicle || !settings) return std::nullopt;
  CheatCarPerformanceParams params;
  params.UpdateData(*settings->first->bodySettings, *vehicle, settings->second);
  return params;
}

// When no levels can be worked out, params_ keeps its previous values.
void CardInfoPanel::UpdateCarPerformanceParameters() {
  if (auto params = ParamsForLevel(LevelToShow())) params_ = *params;
}

// params_ is refreshed first because the texts, bars and gains below read it. A gain is the level
// above the shown one minus the shown one: drift 80 now and 92 next reads +12.
void CardInfoPanel::UpdateCarLevelBars() {
  GDManager* gd = m_gdManager.get();
  const bool upgrade = gd && gd->carsController() && gd->carsController()->IsCarLevelUpAvailable(carId_);
  UpdateCarPerformanceParameters();
  SetText(maxSpeedValueText, ExtensionsCommon::TryFormat("{0:f0}", params_.driftLvl));
  SetText(maxTorqueValueText, ExtensionsCommon::TryFormat("{0:f0}", params_.handlingLvl));
  SetText(maxHorsepowerValueText, ExtensionsCommon::TryFormat("{0:f0}", params_.engineLvl));
  SetBar(maxSpeedPBRect, params_.driftLvl, MAX_DRIFT_LVL_PB_VALUE);
  SetBar(maxTorquePBRect, params_.handlingLvl, MAX_HANDLING_LVL_PB_VALUE);
  SetBar(maxHorsepowerPBRect, params_.engineLvl, MAX_ENGINE_LVL_PB_VALUE);
  for (const auto* text : {&maxSpeedAddValueText, &maxTorqueAddValueText, &maxHorsepowerAddValueText})
    if (*text && (*text)->transform()->parent()) (*text)->transform()->parent()->gameObject()->SetActive(upgrade);
  if (!upgrade) return;
  const auto next = ParamsForLevel(LevelToShow() + 1);
  if (!next) return;
  SetText(maxSpeedAddValueText, ExtensionsCommon::TryFormat("+{0:f0}", next->driftLvl - params_.driftLvl));
  SetText(maxTorqueAddValueText, ExtensionsCommon::TryFormat("+{0:f0}", next->handlingLvl - params_.handlingLvl));
  SetText(maxHorsepowerAddValueText, ExtensionsCommon::TryFormat("+{0:f0}", next->engineLvl - params_.engineLvl));
}

// Without a dictionary record or a cars controller this returns before touching anything, so the
// previous look stays. Customise, membership and plain buy exclude one another: an owned car gets
// the first, a car not owned gets the second if it is subscription-only and the third otherwise.
void CardInfoPanel::UpdateControls() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId_) : nullptr;
  if (!vehicle || !cars) return;
  const bool owned = cars->IsCarBought(carId_);
  const bool upgrade = cars->IsCarLevelUpAvailable(carId_);
  if (cardGUIItem) {
    // A failure in the embedded card is logged, and the rest of the panel is still filled in.
    try {
      cardGUIItem->SetupItem(carId_);
      cardGUIItem->SetActions(nullptr, nullptr, nullptr);
    } catch (const std::exception& e) {
      eng::Log::Exception(e);
    }
  }
  SetText(carNameValueText, vehicle->name);
  if (carRarityValueTextLoc) carRarityValueTextLoc->SetKey(LocalizationManager::GetLocaleKeyForRarity(vehicle->rarity));
  const auto cost = cars->GetSoftCurrencyForNextLevel(carId_);
  SetText(upgradeCostValueText, cost ? std::to_string(*cost) : std::string("0"));
  SetActive(upgradeCarButton, upgrade);
  UpdateCarLevelBars();
  SetActive(customizeCarButton, owned);
  const bool selected = gd->lastSelectedCarId() == carId_;
  SetActive(selectCarButton, owned && !selected);
  SetActive(selectedCarIndicator, owned && selected);
  SetActive(buyForSoftMoneyButton, false);
  SetActive(buyForHardMoneyButton, false);
  SetActive(buyMembershipButton, !owned && vehicle->subscriptionOnly());
  SetActive(justBuyButton, !owned && !vehicle->subscriptionOnly());
  SetText(carSoftCostValueText, std::to_string(vehicle->costSoft));
  SetText(carHardCostValueText, std::to_string(vehicle->costHard));
  // A car not owned has no level to choose, so the selector is neither filled nor read.
  if (!owned) {
    SetActive(carLevelsPanel, false);
    return;
  }
  SetActive(carLevelsPanel, true);
  if (const auto car = cars->GetCarData(carId_)) {
    InitLevelSelector(car->level);
    carLevelSelector().TrySetCurrentValue(LevelToShow());
  }
  // Called directly, so the level text, the stored level and the bars match the selector whether
  // or not setting the value raised the callback.
  OnSelectedCarLevelChanged(carLevelSelector().currentValue());
}

// A top level of 3 gives the values 1, 2, 3; below 1 the list is empty. The selector receives the
// address of levelValues_, so the list has to stay alive while the selector is in use.
void CardInfoPanel::InitLevelSelector(int topLevel) {
  levelValues_.clear();
  for (int level = 1; level <= topLevel; ++level) levelValues_.push_back(level);
  carLevelSelector().Initialize(carLevelLeftButton.get(), carLevelRightButton.get(), &levelValues_,
                                eng::Callback<int>(this, &CardInfoPanel::OnSelectedCarLevelChanged), true);
}

// The level has to be stored before UpdateCarLevelBars runs, because that reads it back through
// LevelToShow; in the other order the bars would show the former level.
void CardInfoPanel::OnSelectedCarLevelChanged(int level) {
  GDManager* gd = m_gdManager.get();
  const auto car = gd && gd->carsController() ? gd->carsController()->GetCarData(carId_) : nullptr;
  if (!car) return;
  SetText(selectedCarLevelText, ExtensionsCommon::TryFormat("{0} / {1}", level, car->level));
  ExtensionsCommon::SetSelectedCarLevel(*car, level);
  UpdateCarLevelBars();
}

// Injection comes before Subscribe, which does nothing without the data manager. The car is not
// set here: carId_ is -1 until SetupScript is called.
void CardInfoPanel::Show() {
  BaseGUIPanel::Show();
  InjectDependencies();
  Subscribe(true);
}

void CardInfoPanel::OnDisable() { Subscribe(false); }

// Each handler is removed before it is added, so a second Show without an OnDisable between them
// does not double the redraws. The selected-car event is handled even when there is no cars
// controller.
void CardInfoPanel::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  gd->onLastSelectedCarIdChanged().Remove(this, &CardInfoPanel::OnLastSelectedCarIdChanged);
  if (add) gd->onLastSelectedCarIdChanged().Add(this, &CardInfoPanel::OnLastSelectedCarIdChanged);
  CarsController* cars = gd->carsController();
  if (!cars) return;
  cars->onCarLevelUp.Remove(this, &CardInfoPanel::OnCarLevelUp);
  cars->onCarAdded.Remove(this, &CardInfoPanel::OnCarAddedOrRemoved);
  cars->onCarRemoved.Remove(this, &CardInfoPanel::OnCarAddedOrRemoved);
  if (!add) return;
  cars->onCarLevelUp.Add(this, &CardInfoPanel::OnCarLevelUp);
  cars->onCarAdded.Add(this, &CardInfoPanel::OnCarAddedOrRemoved);
  cars->onCarRemoved.Add(this, &CardInfoPanel::OnCarAddedOrRemoved);
}

void CardInfoPanel::OnLastSelectedCarIdChanged(int) { UpdateControls(); }

// UpdateControls puts the selector back on the level chosen before; the lines after it move it to
// the new top. A car raised from 4 to 5 while level 2 was chosen ends on 5.
void CardInfoPanel::OnCarLevelUp(std::shared_ptr<Protocol::CarProxy> car) {
  if (!car || car->dictId != carId_) return;
  UpdateCarPerformanceParameters();
  UpdateControls();
  // The new level becomes the chosen one.
  InitLevelSelector(car->level);
  carLevelSelector().TrySetCurrentValue(car->level);
}

void CardInfoPanel::OnCarAddedOrRemoved(std::shared_ptr<Protocol::CarProxy> car) {
  if (car && car->dictId == carId_) UpdateControls();
}

// The managers are injected here as well, since the drawing below needs them even if Show has not
// run yet. carId_ is set before the drawing calls, which work from it.
void CardInfoPanel::SetupScript(int carId) {
  InjectDependencies();
  carId_ = carId;
  UpdateCarPerformanceParameters();
  UpdateControls();
}

void CardInfoPanel::OnUpdateButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (gd && gd->carsController()) gd->carsController()->TryUpgradeCar(carId_);
}

void CardInfoPanel::OnSelectCarButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (gd && gd->carsController() && gd->carsController()->IsCarBought(carId_)) gd->SetLastSelectedCarId(carId_);
}

void CardInfoPanel::OnCustomizeButtonClick() {
  Hide();
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (gd) gd->SetLastSelectedCarId(carId_);
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId_) : nullptr;
  if (BikeSpawner* spawner = m_bikeSpawner.get(); spawner && vehicle) spawner->RespawnVehicle(*vehicle);
  GUIManager* gui = m_guiManager.get();
  if (auto* bar = gui ? gui->GetPanelFromInstances<GarageBottomPanel>() : nullptr) bar->ShowCustomizePanel();
}

// The car is not selected, as it is not owned yet; its id goes to the bottom panel instead.
void CardInfoPanel::OnJustBuyButtonClick() {
  Hide();
  GUIManager* gui = m_guiManager.get();
  if (auto* bar = gui ? gui->GetPanelFromInstances<GarageBottomPanel>() : nullptr) bar->ShowCustomizePanel(carId_);
}

// A subscription-only car leads to the store. Otherwise hard currency wins when it has a price: 50
// hard and 10000 soft asks for 50 hard, while 0 hard asks for the soft price.
void CardInfoPanel::OnBuyCarButtonClick() {
  GUIManager* gui = m_guiManager.get();
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId_) : nullptr;
  if (!gui || !gd || !vehicle) return;
  if (vehicle->subscriptionOnly()) {
    gui->ShowStore(kSpecialOffersStoreSection);
    return;
  }
  const bool hard = vehicle->costHard > 0;
  // The callback gets copies of the id and the currency choice, so it does not touch the panel,
  // which may show another car by then. gd is a plain pointer and has to live until the callback
  // has run.
  const int carId = carId_;
  // The car is bought in the currency the check was made in.
  gui->TryToSpendMoney(hard ? vehicle->costHard : vehicle->costSoft, !hard, [gd, carId, hard] {
    if (gd->carsController()) gd->carsController()->TryBuyCar(carId, hard);
  }, nullptr);
}

}  // namespace game

KV_COMPONENT(game::CardInfoPanel, "CardInfoPanel");
