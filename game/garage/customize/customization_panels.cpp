#include "game/garage/customize/customization_panels.h"

#include <algorithm>

#include "engine/core/enum_table.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/content/db.h"
#include "game/content/rs.h"
#include "game/content/resources/resource_storage.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/utils_common.h"
#include "game/garage/customize/customization_sections.h"
#include "game/garage/customize/decals_panel.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/showroom/showroom_car.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/main_vehicle_script.h"

namespace game {
namespace {

using Section = CustomizationGUISection;

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

/// The dictionary id of the car on the showroom; -1 without one.
int ShowroomCarId(GDManager* gd) {
  MainVehicleScript* car = gd ? gd->garageCarInstance<MainVehicleScript>() : nullptr;
  return car ? car->vehicleMeta().id : -1;
}

// An id the dictionary does not know, or a missing spawner, leaves the showroom as it is.
void Respawn(BikeSpawner* spawner, DB* db, int carId) {
  const VehicleMeta* vehicle = db ? db->GetVehicleById(carId) : nullptr;
  if (spawner && vehicle) spawner->RespawnVehicle(*vehicle);
}

}  // namespace

// --- the frame ------------------------------------------------------------------------------------

void SuperMainCustomizationPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

// An empty showroom reports -1, which differs from a real chosen id, so this also places the first
// car. When the chosen car already stands there, nothing is respawned.
void SuperMainCustomizationPanel::RespawnChosenCarIfNeeded() {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  const int chosen = gd->lastSelectedCarId();
  if (ShowroomCarId(gd) != chosen) RespawnCar(chosen);
}

void SuperMainCustomizationPanel::OnEnable() {
  InjectDependencies();
  RespawnChosenCarIfNeeded();
}

void SuperMainCustomizationPanel::OnDisable() {
  if (GUIManager* gui = m_guiManager.get()) {
    gui->Hide<MainCustomizationPanel>();
    // Every opening of the editor starts fresh.
    gui->Hide<DecalsPanel>();
  }
  RespawnChosenCarIfNeeded();
  if (auto* storage = RS::ResStorage()) storage->UnloadUnusedResources(false, true);
}

void SuperMainCustomizationPanel::ShowMainCustomizationPanel() {
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  gui->Hide<DecalsPanel>();
  gui->Show<MainCustomizationPanel>();
}

void SuperMainCustomizationPanel::ShowDecalsPanel() {
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  gui->Hide<MainCustomizationPanel>();
  gui->Hide<GarageBottomPanel>();
  gui->Show<DecalsPanel>();
}

// Needs an existing instance of the screen; without one it logs an error and changes nothing.
void SuperMainCustomizationPanel::SelectCarById(int carId) {
  GUIManager* gui = m_guiManager.get();
  MainCustomizationPanel* main = gui ? gui->GetPanelFromInstances<MainCustomizationPanel>() : nullptr;
  if (!main) {
    eng::Log::Error("SelectCarById == null!");
    return;
  }
  main->SelectCarById(carId);
}

void SuperMainCustomizationPanel::RespawnCar(int carId) { Respawn(m_bikeSpawner.get(), m_dbManager.get(), carId); }

// --- the customisation screen ---------------------------------------------------------------------

void MainCustomizationPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void MainCustomizationPanel::Show() {
  InjectDependencies();
  if (GarageCanvas* canvas = GarageCanvas::current()) canvas->Set3DCameraActive();
  GarageCanvas::SetCameraRotatorForFarView(true);
  BaseGUIPanel::Show();
  // The screen opens on the car that is standing on the showroom, which may differ from the chosen
  // one; the chosen id is the fallback for an empty showroom.
  currentCarId = ShowroomCarId(m_gdManager.get());
  if (currentCarId < 0 && m_gdManager.get()) currentCarId = m_gdManager->lastSelectedCarId();
  currentSection = Section::NONE;
  std::vector<CustomizationSectionSelectableButton*> buttons;
  for (auto& b : sectionButtons) buttons.push_back(&b);
  // The list is given pointers to the elements of sectionButtons, so that container must not be
  // resized while the list is in use. It has to be built before SetSection, which marks buttons
  // through it.
  sectionButtonsList_ = SelectableButtonsList<CustomizationSectionSelectableButton>(std::move(buttons));
  UpdateCurrentCarData();
  UpdateControls();
  // Closes a section area left active from an earlier showing and brings the bottom bar back.
  SetSection(Section::NONE);
  SetActive(selectCarSubpanelGO, true);
  for (const auto& b : selectCarButtons)
    if (b) b->SetInteractable(true);
  UpdateSectionControlsOnCarChange();
  Subscribe(true);
}

void MainCustomizationPanel::OnDisable() { Subscribe(false); }

void MainCustomizationPanel::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  if (!cars) return;
  for (auto* event : {&cars->onCarAdded, &cars->onCarRemoved}) {
    // Removing first keeps one subscription per event however often Show runs: two showings
    // without a disable between them would otherwise refresh the screen twice for one bought car.
    event->Remove(this, &MainCustomizationPanel::UpdateControlsIfNeedForCar);
    if (add) event->Add(this, &MainCustomizationPanel::UpdateControlsIfNeedForCar);
  }
}

void MainCustomizationPanel::OnGlobalBackButtonClick() {
  GUIManager* gui = m_guiManager.get();
  if (auto* bar = gui ? gui->GetPanelFromInstances<GarageBottomPanel>() : nullptr) bar->ShowMainPanel();
}

// Must run after each change of currentCarId or of ownership, since the rest of the screen reads
// these two cached pointers. A null currentCarProxy is treated throughout as a car the player does
// not own.
void MainCustomizationPanel::UpdateCurrentCarData() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  currentCarProxy = gd && gd->carsController() ? gd->carsController()->GetCarData(currentCarId) : nullptr;
  currentVehiceMeta = db ? db->GetVehicleById(currentCarId) : nullptr;
}

void MainCustomizationPanel::UpdateControls() {
  const VehicleMeta* v = currentVehiceMeta;
  if (!v) {
    eng::Log::Error("MainCustomizationPanel: no dictionary vehicle " + std::to_string(currentCarId));
    return;
  }
  if (carNameText) carNameText->SetText(v->name);
  if (carRarityText) carRarityText->SetText(ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocaleForRarity(v->rarity)));
  // A car that is not owned is shown with the figures of level 1.
  const int level = currentCarProxy ? currentCarProxy->level : 1;
  if (carLevelText) carLevelText->SetParams(std::to_string(level));
  float coef = v->driftPointsCoef;
  // The bonus is added in hundredths, not multiplied in: a base of 1.5 with a bonus of 20 gives
  // 1.5 + 0.2, shown as x1.70 and not x1.80.
  if (const auto bonus = v->GetSummBonusParametersForLevel(level)) coef += bonus->driftPointsCoefPercent * 0.01f;
  if (driftPointsBonusText) driftPointsBonusText->SetText(ExtensionsCommon::TryFormat("x{0:f2}", coef));
  SetActive(decalsSectionButtonGO, v->isDecalsEnabled());
  UpdateSelectedIndicator();
  UpdateBuyCarPanel();
}

// A car that is not owned shows neither the button nor the mark; an owned one shows exactly one of
// them.
void MainCustomizationPanel::UpdateSelectedIndicator() {
  GDManager* gd = m_gdManager.get();
  const bool chosen = gd && gd->lastSelectedCarId() == currentCarId;
  SetActive(selectButtonGO, currentCarProxy && !chosen);
  SetActive(selectedMarkGO, currentCarProxy && chosen);
}

void MainCustomizationPanel::UpdateBuyCarPanel() {
  const VehicleMeta* v = currentVehiceMeta;
  if (!buyCarSubpanel || !v) return;
  buyCarSubpanel->gameObject()->SetActive(!currentCarProxy);
  const bool membership = v->subscriptionOnly();
  // Either price is enough to keep the soft button: 0 soft and 5 cups still shows it. Membership
  // overrides both prices and hides the hard button too.
  const bool noSoftPrice = v->costSoft <= 0 && v->costCup <= 0;
  SetActive(membershipButtonGO, membership);
  SetActive(buyForSoftButtonGO, !membership && !noSoftPrice);
  SetActive(priceSeparatorGO, !membership && !noSoftPrice);
  SetActive(buyForHardButtonGO, !membership);
  if (softPriceText) softPriceText->SetText(std::to_string(v->costSoft));
  if (cupsPriceText) cupsPriceText->SetText(std::to_string(v->costCup));
  if (hardPriceText) hardPriceText->SetText(std::to_string(v->costHard));
  // The short height goes with the cases where the soft button and the separator are hidden, so
  // this condition must stay the opposite of theirs.
  const float height = noSoftPrice || membership ? kBuyPanelHeightShort : kBuyPanelHeightTall;
  buyCarSubpanel->SetSizeDelta({buyCarSubpanel->sizeDelta().x, height});
}

// Without a dictionary vehicle every section counts as disabled, which makes
// UpdateSectionControlsOnCarChange close the open one.
bool MainCustomizationPanel::SectionDisabled(Section section) const {
  if (!currentVehiceMeta) return true;
  const auto& list = currentVehiceMeta->disabledCustomizationSections;
  return std::find(list.begin(), list.end(), section) != list.end();
}

// Gives null for NONE and DECALS, for an unassigned area, and for an area without the component;
// SetupSectionMainScript turns that into a logged error.
CustomizationSectionSubpanel* MainCustomizationPanel::SectionScript(Section section) const {
  const eng::Ref<eng::GameObject>* area = nullptr;
  switch (section) {
    case Section::SUSPENSION: area = &suspensionSubpanelGO; break;
    case Section::WHEELS: area = &wheelsSubpanelGO; break;
    case Section::PAINT: area = &paintsSubpanelGO; break;
    case Section::WHEEL_PAINTS: area = &wheelPaintsSubpanelGO; break;
    default: return nullptr;
  }
  return *area ? (*area)->GetComponent<CustomizationSectionSubpanel>() : nullptr;
}

void MainCustomizationPanel::SetSection(Section section) {
  // Stored first because SetupSectionMainScript below takes the section from this field.
  currentSection = section;
  SetActive(selectedButtonSubpanelGO, section == Section::NONE);
  sectionButtonsList_.SetActiveButton([section](const CustomizationSectionSelectableButton& b) { return b.section == section; });
  // Deactivating a section's sub-area does its closing work.
  const std::pair<Section, const eng::Ref<eng::GameObject>*> areas[] = {{Section::SUSPENSION, &suspensionSubpanelGO},
                                                                         {Section::WHEELS, &wheelsSubpanelGO},
                                                                         {Section::PAINT, &paintsSubpanelGO},
                                                                         {Section::WHEEL_PAINTS, &wheelPaintsSubpanelGO}};
  // Two passes, so that the old area finishes closing before the new one opens. In a single pass,
  // going from PAINT to WHEELS would open the wheels first, as they come earlier in the table.
  for (const auto& [s, go] : areas)
    if (s != section) SetActive(*go, false);
  for (const auto& [s, go] : areas)
    if (s == section) SetActive(*go, true);
  SetupSectionMainScript(false);
  GUIManager* gui = m_guiManager.get();
  GarageBottomPanel* bar = gui ? gui->GetPanelFromInstances<GarageBottomPanel>() : nullptr;
  if (!bar) return;
  // The bottom bar gives way to an open section and returns, with its customise button selected,
  // when none is open.
  if (section == Section::NONE) {
    bar->gameObject()->SetActive(true);
    bar->SelectMainButton(GarageBottomPanel::kCustomizeButton);
  } else {
    bar->gameObject()->SetActive(false);
  }
}

// Tapping the open section's button closes it. DECALS is handed to the frame and does not become
// currentSection here.
void MainCustomizationPanel::OnSectionClick(Section section) {
  if (section == Section::DECALS) {
    GUIManager* gui = m_guiManager.get();
    if (auto* frame = gui ? gui->GetPanelFromInstances<SuperMainCustomizationPanel>() : nullptr) frame->ShowDecalsPanel();
    return;
  }
  SetSection(section == currentSection ? Section::NONE : section);
}

// With newCar false the section is being opened for the current car; with true the car has changed
// under a section that may already be open.
void MainCustomizationPanel::SetupSectionMainScript(bool newCar) {
  if (currentSection == Section::NONE) return;
  CustomizationSectionSubpanel* script = SectionScript(currentSection);
  if (!script) {
    eng::Log::Error(ExtensionsCommon::TryFormat("currentSection={0} is not implement yet!", std::string(eng::EnumToString(currentSection))));
    return;
  }
  if (newCar) script->SetupForNewCar(currentCarId);
  else script->SetupScript(currentCarId);
}

void MainCustomizationPanel::UpdateSectionButtons() {
  for (const auto& b : sectionButtons) {
    if (!b.buttonGO) continue;
    eng::Button* button = b.buttonGO->GetComponent<eng::Button>();
    if (!button) {
      const auto found = b.buttonGO->GetComponentsInChildren<eng::Button>(true);
      button = found.empty() ? nullptr : found.front();
    }
    const bool enabled = currentCarProxy && !SectionDisabled(b.section);
    if (button) button->SetInteractable(enabled);
  }
}

void MainCustomizationPanel::UpdateSectionControlsOnCarChange() {
  // An open section survives a step between two owned cars that both allow it and is then set up
  // again below. Otherwise it is closed here, and the last call returns at once because the
  // section is NONE.
  if (!currentCarProxy || SectionDisabled(currentSection)) SetSection(Section::NONE);
  UpdateSectionButtons();
  SetupSectionMainScript(true);
}

void MainCustomizationPanel::SelectCar(int delta) {
  DB* db = m_dbManager.get();
  GDManager* gd = m_gdManager.get();
  if (!db || !gd || !gd->carsController()) return;
  // A local copy, so the filtering and sorting below leave the dictionary's own list alone.
  std::vector<const VehicleMeta*> cars = db->GetAllVehicles();
  gd->carsController()->RemoveSubscriptionCarsIfNeed(cars);
  std::stable_sort(cars.begin(), cars.end(), VehicleMetaGUISortComparer{});
  if (cars.empty()) return;
  const auto it = std::find_if(cars.begin(), cars.end(), [this](const VehicleMeta* v) { return v && v->id == currentCarId; });
  const int at = it == cars.end() ? -1 : int(it - cars.begin());
  // A car missing from the filtered list counts as -1, so a step of +1 lands on index 0. The bound
  // passed is the size, not the last index: the result must stay below it, because cars[index] is
  // read unchecked.
  const int index = UtilsCommon::RoundClamp(at + delta, 0, int(cars.size()));
  const VehicleMeta* next = cars[index];
  eng::Log::Info(ExtensionsCommon::TryFormat("newVehicle={0} subscriptionType={1}", next->name,
                                             std::string(eng::EnumToString(next->subscriptionType))));
  SetCurrentCarId(next->id);
}

// Browsing does not alter the chosen car, which is why the frame can restore it on closing. The
// respawn is requested before the section is set up again for the new car.
void MainCustomizationPanel::SetCurrentCarId(int carId) {
  currentCarId = carId;
  UpdateCurrentCarData();
  UpdateControls();
  Respawn(m_bikeSpawner.get(), m_dbManager.get(), carId);
  UpdateSectionControlsOnCarChange();
}

// Handles both gaining and losing a car, so the proxy is read again from the controller instead of
// being taken from the argument. Events about other cars are ignored.
void MainCustomizationPanel::UpdateControlsIfNeedForCar(std::shared_ptr<Protocol::CarProxy> car) {
  if (!car || car->dictId != currentCarId) return;
  UpdateCurrentCarData();
  UpdateControls();
  UpdateSectionButtons();
}

void MainCustomizationPanel::OnSetSelectedButtonClick() {
  if (GDManager* gd = m_gdManager.get()) gd->SetLastSelectedCarId(currentCarId);
  UpdateSelectedIndicator();
}

void MainCustomizationPanel::OnBuyCarForSoftButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (!gd || !currentVehiceMeta || !gd->carsController()) return;
  // Cups are compared before the purchase is tried: at a cost of 50, a player with 49 gets the
  // animation, while one with 50 goes on to TryBuyCar. The soft balance is not compared here.
  if (gd->userDataController()->cups() < currentVehiceMeta->costCup) {
    PlayCupsAnimation();
    return;
  }
  gd->carsController()->TryBuyCar(currentCarId, false);
}

void MainCustomizationPanel::OnBuyCarForHardButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (gd && gd->carsController()) gd->carsController()->TryBuyCar(currentCarId, true);
}

// Leads to the store section instead of buying, since UpdateBuyCarPanel hides both currency
// buttons for membership cars.
void MainCustomizationPanel::OnBuySubscriptionCarButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->ShowStore(kSpecialOffersStoreSection);
}

void MainCustomizationPanel::PlayCupsAnimation() {
  eng::Log::Info("PlayCupsAnimation");
  if (cupsAnimator) cupsAnimator->Play(MainTopPanel::kCupsNotEnoughState);
  GUIManager* gui = m_guiManager.get();
  if (auto* top = gui ? gui->GetPanelFromInstances<MainTopPanel>() : nullptr) top->PlayCupsAnimation();
}

// --- stepping through the owned cars -------------------------------------------------------------

void SelectVehiclePanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

// Walks the owned cars in the controller's order, unlike SelectCar, which walks the sorted
// dictionary. Each step also makes the new car the chosen one at once, so there is nothing to
// confirm or restore.
void SelectVehiclePanel::Step(int delta) {
  InjectDependencies();
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  if (!cars || cars->cars().empty()) return;
  const auto& owned = cars->cars();
  const int chosen = gd->lastSelectedCarId();
  const auto it = std::find_if(owned.begin(), owned.end(), [chosen](const auto& c) { return c && c->dictId == chosen; });
  // As in SelectCar, a chosen car that is not in the list counts as -1, so +1 gives the first
  // owned car. The empty list was ruled out above, so there is an element to index.
  const int at = it == owned.end() ? -1 : int(it - owned.begin());
  const int index = UtilsCommon::RoundClamp(at + delta, 0, int(owned.size()));
  gd->SetLastSelectedCarId(owned[index]->dictId);
  Respawn(m_bikeSpawner.get(), m_dbManager.get(), owned[index]->dictId);
}

}  // namespace game

KV_COMPONENT(game::SuperMainCustomizationPanel, "SuperMainCustomizationPanel");
KV_COMPONENT(game::MainCustomizationPanel, "MainCustomizationPanel");
KV_COMPONENT(game::SelectVehiclePanel, "SelectVehiclePanel");
