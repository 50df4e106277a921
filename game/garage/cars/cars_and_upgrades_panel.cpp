/*
 * Builds the grid of car cards for one filter and keeps it current while shown. Show and the
 * filter buttons go through SetFilterCards, which stores the filter, marks the buttons and
 * rebuilds: CarIdsOf picks and sorts the cars, then BuildGrid makes the cards and wires their taps
 * back to the panel. Car events redraw single cards without a rebuild. cardGUIItems_ refers to the
 * cards carsList_ makes, so the two are filled and cleared together.
 */
#include "game/garage/cars/cars_and_upgrades_panel.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"
#include "game/garage/cars/card_gui_item.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"

namespace game {

void CarsAndUpgradesPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

// The managers must be injected before the filter is set, because the build reads them.
void CarsAndUpgradesPanel::Show() {
  BaseGUIPanel::Show();
  InjectDependencies();
  SetFilterCards(CarFilters::UNLOCKED);
  Subscribe(true);
}

void CarsAndUpgradesPanel::OnGlobalBackButtonClick() {
  GUIManager* gui = m_guiManager.get();
  if (auto* bar = gui ? gui->GetPanelFromInstances<GarageBottomPanel>() : nullptr) bar->ShowMainPanel();
}

void CarsAndUpgradesPanel::OnDisable() {
  Subscribe(false);
  carsList_.ClearAllItems();
  cardGUIItems_.clear();
}

void CarsAndUpgradesPanel::SetFilterCards(CarFilters filter) {
  currentFilter_ = filter;
  MarkFilterButtons();
  BuildGrid();
}

void CarsAndUpgradesPanel::MarkFilterButtons() {
  for (const FilterGUIButton& b : filterButtons)
    if (b.activeIndicatorGO) b.activeIndicatorGO->SetActive(b.filterType == currentFilter_);
}

// A league filter's number is compared with minLeagueId, so the enum values have to equal the
// league numbers; UNLOCKED is 0 and tests ownership instead.
std::vector<int> CarsAndUpgradesPanel::CarIdsOf(CarFilters filter) const {
  DB* db = m_dbManager.get();
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  if (!db || !cars) return {};
  std::vector<const VehicleMeta*> vehicles;
  for (const VehicleMeta* v : db->GetAllVehicles()) {
    const bool shown = filter == CarFilters::UNLOCKED ? cars->IsCarBought(v->id) : v->minLeagueId == int(filter);
    if (shown) vehicles.push_back(v);
  }
  cars->RemoveSubscriptionCarsIfNeed(vehicles);
  // The sort is stable, so cars the comparer ranks equal keep their dictionary order.
  std::stable_sort(vehicles.begin(), vehicles.end(), VehicleMetaGUISortComparer{});
  std::vector<int> ids;
  for (const VehicleMeta* v : vehicles) ids.push_back(v->id);
  return ids;
}

void CarsAndUpgradesPanel::BuildGrid() {
  if (!cardItemsParent || !cardItemTemplate) {
    eng::Log::Error("CarsAndUpgradesPanel: no card template or grid");
    return;
  }
  auto* grid = cardItemsParent->GetComponent<eng::GridLayoutGroup>();
  // The delayed callback of an earlier build may have left the layout off; the new cards would
  // then not be placed.
  if (grid) grid->SetEnabled(true);
  const std::vector<int> ids = CarIdsOf(currentFilter_);
  carsList_.ClearAllItems();
  carsList_ = GUIList<int>();
  carsList_.Initialize(cardItemTemplate.get(), cardItemsParent.get(), ids, true);
  cardGUIItems_.clear();
  for (const auto& item : carsList_.items) {
    auto* card = dynamic_cast<CardGUIItem*>(item.get());
    if (!card) continue;
    cardGUIItems_.emplace_back(card);
    card->SetActions([this](int carId) { OnSelectCard(carId); }, [this] { OnSelectedCarChanged(); },
                     [this] { OnAnyChanges(); });
  }
  auto* parentRect = dynamic_cast<eng::RectTransform*>(cardItemsParent->transform());
  auto* templateRect = dynamic_cast<eng::RectTransform*>(cardItemTemplate->transform());
  // Seven cars give (7 + 2) / 3 = 3 rows, and with 400-unit cards and 24 spacing a height of 3 x
  // 424 + 50 = 1322; no cars give 50. The 3 has to match the column count set in BuildCollection.
  if (parentRect && templateRect) {
    const float spacing = grid ? grid->cellSpacing.y : 0.0f;
    const int rows = (int(ids.size()) + 2) / 3;
    parentRect->SetSizeDelta({parentRect->sizeDelta().x, (templateRect->sizeDelta().y + spacing) * float(rows) + kGridBottomMargin});
  }
  // The callback holds a reference to the grid object and not to the panel, and checks it, as the
  // object may be gone when the delay ends.
  eng::Ref<eng::GameObject> parent = cardItemsParent;
  TimeHelper::AddCallback(kGridLayoutDelay, [parent] {
    if (!parent) return;
    if (auto* g = parent->GetComponent<eng::GridLayoutGroup>()) g->SetEnabled(false);
  });
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  int owned = 0;
  for (int id : ids)
    if (gd && gd->carsController() && gd->carsController()->IsCarBought(id)) ++owned;
  // Under the owned filter the shown cars are the owned ones, so their number would say nothing
  // new; with the dictionary size, 12 owned of 40 reads 12 / 40.
  const std::size_t total = currentFilter_ == CarFilters::UNLOCKED && db ? db->GetAllVehicles().size() : ids.size();
  if (cardsUnlockedCountValueText)
    cardsUnlockedCountValueText->SetText(ExtensionsCommon::TryFormat("{0} / {1}", owned, int(total)));
  if (cardsScrollView) cardsScrollView->SetVerticalNormalizedPosition(1);
}

// Every card is told yes or no, which also clears the former highlight.
void CarsAndUpgradesPanel::OnSelectCard(int carId) {
  for (const auto& card : cardGUIItems_)
    if (card) card->SetCardSelected(card->dataItem() == carId);
}

void CarsAndUpgradesPanel::OnSelectedCarChanged() {
  for (const auto& card : cardGUIItems_)
    if (card) card->UpdateSelectedCarIndicator();
}

void CarsAndUpgradesPanel::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  if (!cars) return;
  for (auto* event : {&cars->onCarLevelUp, &cars->onCarAdded, &cars->onCarRemoved}) {
    event->Remove(this, &CarsAndUpgradesPanel::OnCarEvent);
    if (add) event->Add(this, &CarsAndUpgradesPanel::OnCarEvent);
  }
}

// A card already in the grid is redrawn; a car without one waits for the next rebuild.
void CarsAndUpgradesPanel::OnCarEvent(std::shared_ptr<Protocol::CarProxy> car) {
  if (!car) return;
  for (const auto& card : cardGUIItems_)
    if (card && card->dataItem() == car->dictId) card->UpdateCardInfo();
}

}  // namespace game

KV_COMPONENT(game::CarsAndUpgradesPanel, "CarsAndUpgradesPanel");
