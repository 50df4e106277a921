/*
 * Keeps a row of customisation cells in step with one owned car, and turns a tap into a preview at
 * once and a save or an undo later. `SetupScript` finds the car record, builds and binds the row,
 * marks the present item and refreshes the buy area. A tap then previews through
 * `CustomizationManager` and moves the mark. `CloseWork`, reached from `OnDisable` and
 * `SetupForNewCar`, saves owned choices or restores the look. It reads `currentCar_` and the
 * marked cell, so it must run before either is replaced.
 */
#include "game/garage/customize/customization_sections.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/gd_manager.h"

namespace game {

// --- common ---------------------------------------------------------------------------------------

void CustomizationSectionSubpanel::Inject() { DI::DependencyInjector::InjectObjectsInto(this); }

std::shared_ptr<Protocol::CarProxy> CustomizationSectionSubpanel::OwnedRecord(int carId) const {
  GDManager* gd = m_gdManager.get();
  return gd && gd->carsController() ? gd->carsController()->GetCarData(carId) : nullptr;
}

const VehicleMeta* CustomizationSectionSubpanel::vehicle() const {
  return currentCar_ ? ExtensionsCommon::GetVehicleMeta(*currentCar_) : nullptr;
}

// Injection comes first because `manager()` reads an injected dependency. Removing the handler
// before adding it leaves one subscription even if the component is enabled twice in a row.
void ItemsSectionSubpanel::OnEnable() {
  Inject();
  if (CustomizationManager* cm = manager()) {
    cm->onBuyCustomizationItem.Remove(this, &ItemsSectionSubpanel::OnBuyCustomizationItem);
    cm->onBuyCustomizationItem.Add(this, &ItemsSectionSubpanel::OnBuyCustomizationItem);
    subscribed_ = true;
  }
}

void ItemsSectionSubpanel::OnDisable() {
  // `CloseWork` returns early without a car, so it has to run while `currentCar_` is still set.
  CloseWork();
  // Done for this car: a later deactivation before the next set-up has nothing to close.
  currentCar_ = nullptr;
  if (CustomizationManager* cm = manager(); cm && subscribed_)
    cm->onBuyCustomizationItem.Remove(this, &ItemsSectionSubpanel::OnBuyCustomizationItem);
  subscribed_ = false;
}

// The purchased item is ignored: ownership of the marked item is simply asked again, so a purchase
// of something else leaves the buy area as it was.
void ItemsSectionSubpanel::OnBuyCustomizationItem(std::shared_ptr<Protocol::CustomizationProxy>) { UpdateBuyPanel(); }

// Ownership is per car: the same item id can be owned for one `dictId` and not for another.
// Without a car or a manager the answer is no.
bool ItemsSectionSubpanel::Owned(int itemId) const {
  CustomizationManager* cm = manager();
  return currentCar_ && cm && cm->HasCustomizationItem(currentCar_->dictId, itemId);
}

CustomizationCell* ItemsSectionSubpanel::CellOf(int itemId) const {
  for (const auto& cell : list_.items)
    if (cell && cell->dataItem() && cell->dataItem()->id == itemId) return cell.get();
  return nullptr;
}

// The order matters. The car record comes first since marking reads it, old choices are dropped
// before new cells exist, `BeforeCells` lets the rim section set its axle before `MarkCurrent`
// reads it, and the buy area follows the mark.
void ItemsSectionSubpanel::SetupScript(int carId) {
  Inject();
  currentCar_ = OwnedRecord(carId);
  if (currentCar_) eng::Log::Info("carData=" + currentCar_->ToString());
  ForgetChoices();
  BeforeCells();
  DB* db = m_dbManager.get();
  std::vector<const CustomizationItem*> items = db ? db->GetCustomizationItemsByType(itemType()) : std::vector<const CustomizationItem*>{};
  list_.ClearAllItems();
  list_ = GUIList<const CustomizationItem*>();
  list_.Initialize(cellTemplate.get(), rowParent.get(), items, true);
  for (const auto& cell : list_.items)
    if (cell) BindCell(cell.get());
  MarkCurrent();
  UpdateBuyPanel();
  // The row is the content of a scroll view, so its width must be set to reach the last cell. With
  // cells 170 wide, spacing 16 and left padding 16, ten items give (170 + 16) * 10 + 16 = 1876.
  // The spacing counted after the last cell serves as the right margin. The height is kept.
  if (rowParent && cellTemplate) {
    auto* row = dynamic_cast<eng::RectTransform*>(rowParent->transform());
    auto* group = rowParent->GetComponent<eng::HorizontalLayoutGroup>();
    auto* element = cellTemplate->GetComponent<eng::LayoutElement>();
    const float cell = element ? element->minWidth : 0;
    const float spacing = group ? group->spacing : 0;
    const float left = group ? group->padding.left : 0;
    if (row) row->SetSizeDelta({(cell + spacing) * float(items.size()) + left, row->sizeDelta().y});
  }
  AfterCells();
}

// Reuses the built cells. The work for the previous car is closed while `currentCar_` still points
// to it, and the choices are dropped before the new record is set, so they can't be saved to the
// new car.
void ItemsSectionSubpanel::SetupForNewCar(int carId) {
  CloseWork();
  ForgetChoices();
  currentCar_ = OwnedRecord(carId);
  MarkCurrent();
  UpdateBuyPanel();
}

void ItemsSectionSubpanel::UpdateBuyPanel() {
  const CustomizationItem* item = MarkedItem();
  if (!buySubpanelGO) return;
  if (!item || !currentCar_) {
    buySubpanelGO->SetActive(false);
    return;
  }
  // Ownership alone decides visibility here, but the prices are written in both cases, so they are
  // already right when the area is shown.
  buySubpanelGO->SetActive(!Owned(item->id));
  if (softPriceText) softPriceText->SetText(std::to_string(item->costSoftCurrency));
  if (hardPriceText) hardPriceText->SetText(std::to_string(item->costHardCurrency));
}

// Only passes the order on. The buy area isn't touched here; it changes when
// `onBuyCustomizationItem` fires.
void ItemsSectionSubpanel::Buy(bool hard) {
  const CustomizationItem* item = MarkedItem();
  CustomizationManager* cm = manager();
  if (!item || !currentCar_ || !cm) {
    eng::Log::Error("Buy customization item: no car or no item marked");
    return;
  }
  cm->BuyItem(currentCar_->dictId, item->id, hard);
}

// --- paint ----------------------------------------------------------------------------------------

void PaintsSectionSubpanel::BindCell(CustomizationCell* cell) {
  if (auto* c = dynamic_cast<ColorsCustomizationGUIItem*>(cell))
    c->SetupCallback([this](ColorsCustomizationGUIItem* tapped) { OnPaintItemClick(tapped); });
}

// If no cell has the car's colour, nothing stays marked, `MarkedItem` is none and the buy area
// hides.
void PaintsSectionSubpanel::MarkCurrent() {
  if (selectedPaintItem) selectedPaintItem->SetSelected(false);
  selectedPaintItem = nullptr;
  if (!currentCar_) return;
  if (auto* cell = dynamic_cast<ColorsCustomizationGUIItem*>(CellOf(ExtensionsCommon::GetBodyColorIdValidated(*currentCar_)))) {
    selectedPaintItem = cell;
    cell->SetSelected(true);
  }
}

// The marked cell is itself the pending choice in this section, which is why `ForgetChoices` has
// nothing to clear. A tap on the cell already marked is ignored.
void PaintsSectionSubpanel::OnPaintItemClick(ColorsCustomizationGUIItem* cell) {
  if (!cell || cell == selectedPaintItem.get() || !cell->dataItem()) return;
  if (CustomizationManager* cm = manager()) cm->ApplyBodyColorCustomizationItem(cell->dataItem()->id);
  if (selectedPaintItem) selectedPaintItem->SetSelected(false);
  selectedPaintItem = cell;
  cell->SetSelected(true);
  UpdateBuyPanel();
}

void PaintsSectionSubpanel::CloseWork() {
  const CustomizationItem* item = MarkedItem();
  CustomizationManager* cm = manager();
  if (!item || !currentCar_ || !cm) return;
  // A colour that isn't owned was only a preview, so the car's own colour is applied again and the
  // method ends before the save.
  if (!Owned(item->id)) {
    cm->ApplyBodyColorCustomizationItem(ExtensionsCommon::GetBodyColorIdValidated(*currentCar_));
    return;
  }
  // The arguments after the car are body colour, front rim, rear rim, front wheel colour and rear
  // wheel colour; -1 fills the places this section doesn't choose.
  if (item->id != currentCar_->bodyColorDictId) cm->SaveCustomizationOnServer(currentCar_->dictId, item->id, -1, -1, -1, -1);
}

// --- axles ----------------------------------------------------------------------------------------

void AxleSectionSubpanel::BuildAxleButtons() {
  std::vector<AxleSelectableButton*> buttons;
  for (AxleSelectableButton& b : axleButtons) buttons.push_back(&b);
  axleList_ = SelectableButtonsList<AxleSelectableButton>(std::move(buttons));
}

// Changes which axle the next tap applies to and which button is lit. It doesn't call
// `MarkCurrent`, so the marked cell stays.
void AxleSectionSubpanel::SetAxle(AxleGUIType axle) {
  currentAxle = axle;
  axleList_.SetActiveButton([axle](const AxleSelectableButton& b) { return b.axleType == axle; });
}

// --- rims -----------------------------------------------------------------------------------------

void WheelsSectionSubpanel::BindCell(CustomizationCell* cell) {
  if (auto* c = dynamic_cast<WheelCustomizationGUIItem*>(cell))
    c->SetupCallback([this](WheelCustomizationGUIItem* tapped) { OnWheelItemClick(tapped); });
}

void WheelsSectionSubpanel::Mark(WheelCustomizationGUIItem* cell) {
  if (selectedWheelItem) selectedWheelItem->SetSelected(false);
  selectedWheelItem = cell;
  if (cell) cell->SetSelected(true);
}

void WheelsSectionSubpanel::MarkCurrent() {
  Mark(nullptr);
  if (!currentCar_) return;
  const int front = ExtensionsCommon::GetFrontRimIdValidated(*currentCar_);
  const int rear = ExtensionsCommon::GetRearRimIdValidated(*currentCar_);
  int id = -1;
  switch (currentAxle) {
    case AxleGUIType::FRONT: id = front; break;
    case AxleGUIType::REAR: id = rear; break;
    // With both axles chosen there is one mark for two rims, so it needs them equal: front 5 and
    // rear 5 mark 5, while front 5 and rear 7 give -1 and no mark.
    case AxleGUIType::ALL: id = front == rear ? front : -1; break;
  }
  Mark(dynamic_cast<WheelCustomizationGUIItem*>(CellOf(id)));
}

void WheelsSectionSubpanel::OnWheelItemClick(WheelCustomizationGUIItem* cell) {
  if (!cell || cell == selectedWheelItem.get() || !cell->dataItem()) return;
  CustomizationManager* cm = manager();
  const int id = cell->dataItem()->id;
  // The two tests are written as exclusions so that ALL passes both: FRONT skips the second block
  // and REAR skips this one.
  if (currentAxle != AxleGUIType::REAR) {
    if (cm) cm->ApplyFrontWheelCustomizationItem(id);
    lastSelectedFrontRimId = id;
  }
  if (currentAxle != AxleGUIType::FRONT) {
    if (cm) cm->ApplyRearWheelCustomizationItem(id);
    lastSelectedRearRimId = id;
  }
  Mark(cell);
  UpdateBuyPanel();
}

// A tap always leaves its cell marked, so no mark means there is no choice to settle.
void WheelsSectionSubpanel::CloseWork() {
  CustomizationManager* cm = manager();
  if (!MarkedItem() || !currentCar_ || !cm) return;
  const VehicleCustomizationData* defaults = vehicle() && vehicle()->customizationData ? &*vehicle()->customizationData : nullptr;
  // Settles one axle and gives the rim it should end with. No choice keeps the saved rim and an
  // owned choice wins. Otherwise the preview is replaced by the saved rim, or by the car's default
  // where the record holds -1. The member pointer lets the same steps serve both axles.
  auto result = [&](int choice, int saved, int fallback, void (CustomizationManager::*preview)(int)) {
    if (choice == -1) return saved;
    if (Owned(choice)) return choice;
    const int back = saved != -1 ? saved : fallback;
    (cm->*preview)(back);
    return back;
  };
  const int front = result(lastSelectedFrontRimId, currentCar_->frontRimDictId, defaults ? defaults->frontWheelRimId : -1,
                           &CustomizationManager::ApplyFrontWheelCustomizationItem);
  const int rear = result(lastSelectedRearRimId, currentCar_->rearRimDictId, defaults ? defaults->rearWheelRimId : -1,
                          &CustomizationManager::ApplyRearWheelCustomizationItem);
  // Both rims go in one call, even if one changed. With saved rims 3 and 4 and an owned front
  // choice of 9, the call carries 9 and 4.
  if (front != currentCar_->frontRimDictId || rear != currentCar_->rearRimDictId)
    cm->SaveCustomizationOnServer(currentCar_->dictId, -1, front, rear, -1, -1);
}

// --- wheel paint ----------------------------------------------------------------------------------

void WheelPaintsSectionSubpanel::BindCell(CustomizationCell* cell) {
  if (auto* c = dynamic_cast<ColorsCustomizationGUIItem*>(cell))
    c->SetupCallback([this](ColorsCustomizationGUIItem* tapped) { OnPaintItemClick(tapped); });
}

void WheelPaintsSectionSubpanel::Mark(ColorsCustomizationGUIItem* cell) {
  if (selectedPaintItem) selectedPaintItem->SetSelected(false);
  selectedPaintItem = cell;
  if (cell) cell->SetSelected(true);
}

// ALL is treated like FRONT here: the mark shows the front colour even if the rear one differs,
// unlike the rim section, which then marks nothing.
void WheelPaintsSectionSubpanel::MarkCurrent() {
  Mark(nullptr);
  if (!currentCar_) return;
  const int id = currentAxle == AxleGUIType::REAR ? ExtensionsCommon::GetRearWheelColorIdValidated(*currentCar_)
                                                   : ExtensionsCommon::GetFrontWheelColorIdValidated(*currentCar_);
  Mark(dynamic_cast<ColorsCustomizationGUIItem*>(CellOf(id)));
}

void WheelPaintsSectionSubpanel::OnPaintItemClick(ColorsCustomizationGUIItem* cell) {
  // A tap on the marked cell is still handled, so after a change of axle the same colour can be
  // given to the other one.
  if (!cell || !cell->dataItem()) return;
  CustomizationManager* cm = manager();
  const int id = cell->dataItem()->id;
  Mark(cell);
  if (currentAxle != AxleGUIType::REAR) {
    if (cm) cm->ApplyFrontWheelColorCustomizationItem(id);
    selectedFrontPaintItem = cell;
  }
  if (currentAxle != AxleGUIType::FRONT) {
    if (cm) cm->ApplyRearWheelColorCustomizationItem(id);
    selectedRearPaintItem = cell;
  }
  UpdateBuyPanel();
}

void WheelPaintsSectionSubpanel::CloseWork() {
  CustomizationManager* cm = manager();
  if (!MarkedItem() || !currentCar_ || !cm) return;
  // The mark alone may just be the car's present colour; without a tapped cell for either axle
  // there is nothing to save or undo.
  if (!selectedFrontPaintItem && !selectedRearPaintItem) return;
  int front = selectedFrontPaintItem && selectedFrontPaintItem->dataItem() ? selectedFrontPaintItem->dataItem()->id : -1;
  int rear = selectedRearPaintItem && selectedRearPaintItem->dataItem() ? selectedRearPaintItem->dataItem()->id : -1;
  // Each axle is settled on its own. If front 5 is owned and rear 8 is not, the rear preview is
  // put back and becomes -1, and the save carries 5 and -1.
  if (front != -1 && !Owned(front)) {
    cm->ApplyFrontWheelColorCustomizationItem(ExtensionsCommon::GetFrontWheelColorIdValidated(*currentCar_));
    front = -1;
  }
  if (rear != -1 && !Owned(rear)) {
    cm->ApplyRearWheelColorCustomizationItem(ExtensionsCommon::GetRearWheelColorIdValidated(*currentCar_));
    rear = -1;
  }
  if ((front != -1 && front != currentCar_->frontWheelColorId) || (rear != -1 && rear != currentCar_->rearWheelColorId))
    cm->SaveCustomizationOnServer(currentCar_->dictId, -1, -1, -1, front, rear);
}

}  // namespace game

// The shared bases are left out because they still have pure virtual methods and can't be created.
KV_COMPONENT(game::PaintsSectionSubpanel, "PaintsSectionSubpanel");
KV_COMPONENT(game::WheelsSectionSubpanel, "WheelsSectionSubpanel");
KV_COMPONENT(game::WheelPaintsSectionSubpanel, "WheelPaintsSectionSubpanel");
