#include "game/garage/customize/decal_purchase_panels.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/content/db.h"
#include "game/content/decals_dict_settings.h"
#include "game/content/json_data_holder.h"
#include "game/core/extensions_common.h"
#include "game/physics/extensions.h"
#include "game/garage/customize/decals_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"

namespace game {

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

// --- the purchase row ------------------------------------------------------------------------------

void DecalToBuyGUIItem::SetupItem(const std::shared_ptr<DecalData>& layer) {
  ListableGUIItem::SetupItem(layer);
  const CustomizationItem* item = layer ? layer->customizationItem() : nullptr;
  if (!item) {
    eng::Log::Error("customizationItem == null!");
    return;
  }
  LoadDecalIcon(this, iconImage.get(), item, layer->decalColor());
  SetActive(coinsIconGO, !item->isHardCurrencyCost());
  SetActive(gemsIconGO, item->isHardCurrencyCost());
  if (costText) costText->SetText(std::to_string(item->anyCurrencyCost()));
}

void DecalToBuyGUIItem::OnRemoveButtonClick() { Extensions::SafeCall(onRemove, this); }

void SelectDecalsToBuyPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void SelectDecalsToBuyPanel::OnEnable() {
  InjectDependencies();
  SetActive(cellTemplate, false);
}

void SelectDecalsToBuyPanel::SetupData(const std::vector<std::shared_ptr<DecalData>>& layers) {
  allItemsToChoose_ = layers;
  UpdateControls();
}

void SelectDecalsToBuyPanel::SetupCallbacks(ChoiceCallback onChoose, std::function<void()> onCancel) {
  onChooseItemsToBuyCallback_ = std::move(onChoose);
  onCancellCallback_ = std::move(onCancel);
}

void SelectDecalsToBuyPanel::UpdateControls() {
  const bool centred = int(allItemsToChoose_.size()) <= maxItemsCountForCenterAligment;
  if (eng::RectTransform* parent = itemsParent.get()) {
    const eng::Vector2 point = centred ? eng::Vector2{0.5f, 1} : eng::Vector2{0, 1};
    parent->SetAnchorMin(point);
    parent->SetAnchorMax(point);
    parent->SetPivot(point);
    parent->SetAnchoredPosition({0, 0});
    // A centred row does not scroll (the scroll view would pull it to the left end).
    if (eng::Transform* view = parent->parent())
      if (auto* scroll = view->gameObject()->GetComponent<eng::ScrollRect>()) scroll->SetEnabled(!centred);
  }
  cells_.Initialize(cellTemplate.get(), itemsParent ? itemsParent->gameObject() : nullptr, nullptr, false);
  cells_.UpdateItems(allItemsToChoose_, false);
  for (const auto& ref : cells_.items)
    if (auto* cell = dynamic_cast<DecalToBuyGUIItem*>(ref.get()))
      cell->onRemove = [this](DecalToBuyGUIItem* c) { OnRemoveItemButton(c); };
  if (horizontalLayout) horizontalLayout->Apply();
  UpdateTotalCost();
}

std::pair<int, int> SelectDecalsToBuyPanel::GetTotalPrice() const {
  int soft = 0, hard = 0;
  for (const auto& ref : cells_.items) {
    if (!ref || ref->gameObject()->destroyPending() || !ref->dataItem()) continue;
    const CustomizationItem* item = ref->dataItem()->customizationItem();
    if (!item) continue;
    (item->isHardCurrencyCost() ? hard : soft) += item->anyCurrencyCost();
  }
  return {soft, hard};
}

void SelectDecalsToBuyPanel::UpdateTotalCost() {
  const auto [soft, hard] = GetTotalPrice();
  if (totalSoftPrice) {
    totalSoftPrice->SetText(std::to_string(soft));
    totalSoftPrice->gameObject()->SetActive(soft > 0);
  }
  if (totalHardPrice) {
    totalHardPrice->SetText(std::to_string(hard));
    totalHardPrice->gameObject()->SetActive(hard > 0);
  }
  SetActive(softPriceIcon, soft > 0);
  SetActive(hardPriceIcon, hard > 0);
  SetActive(spaceObject, soft > 0 && hard > 0);
}

std::vector<int> SelectDecalsToBuyPanel::RemainingItemIds() const {
  std::vector<int> ids;
  for (const auto& ref : cells_.items)
    if (ref && !ref->gameObject()->destroyPending() && ref->dataItem()) ids.push_back(ref->dataItem()->customizationItemId);
  return ids;
}

void SelectDecalsToBuyPanel::OnRemoveItemButton(DecalToBuyGUIItem* cell) {
  cells_.RemoveItem(cell);
  UpdateTotalCost();
  if (cells_.items.empty()) OnBuyButtonClick();
}

void SelectDecalsToBuyPanel::OnBuyButtonClick() {
  const auto [soft, hard] = GetTotalPrice();
  const std::vector<int> ids = RemainingItemIds();
  auto choose = onChooseItemsToBuyCallback_;
  auto finish = [this, choose, ids] {
    onChooseItemsToBuyCallback_ = nullptr;
    Hide();
    Extensions::SafeCall(choose, ids);
  };
  GUIManager* gui = m_guiManager.get();
  if (ids.empty() || !gui) {
    finish();
    return;
  }
  gui->TryToSpendMoneyV2(soft, hard, finish, nullptr);
}

void SelectDecalsToBuyPanel::OnCancelButtonClick() {
  auto choose = onChooseItemsToBuyCallback_;
  onChooseItemsToBuyCallback_ = nullptr;
  Hide();
  Extensions::SafeCall(choose, std::vector<int>{});
}

// --- the layer packs -------------------------------------------------------------------------------

void DecalsLayersPackGUIItem::SetupData(int packsBought, std::function<void(DecalsLayersPackGUIItem*)> onTap) {
  DI::DependencyInjector::InjectObjectsInto(this);
  callback = std::move(onTap);
  const DB* db = m_db.get();
  const JSONDataHolder* holder = db ? db->dataHolder() : nullptr;
  const DecalsDictSettings* settings = holder && holder->decals ? &*holder->decals : nullptr;
  std::vector<int> prices;
  int packSize = 0;
  if (settings) {
    const auto& list = packForHardMoney ? settings->hardLayersPacksCosts : settings->softLayersPacksCosts;
    prices.assign(list.begin(), list.end());
    packSize = packForHardMoney ? settings->hardLayersPackSize : settings->softLayersPackSize;
  }
  maximumReached = packsBought >= int(prices.size());
  if (!maximumReached) {
    if (header) header->SetParams(std::to_string(packSize));
    if (packCostText) packCostText->SetText(std::to_string(prices[std::size_t(std::max(packsBought, 0))]));
    SetActive(packCostPanel, true);
  } else {
    SetActive(packCostPanel, false);
    if (header) header->SetText("MAX");
  }
  if (button) button->SetInteractable(!maximumReached);
  SetActive(coinsIcon, !packForHardMoney);
  SetActive(gemsIcon, packForHardMoney);
  for (const auto& check : checks_)
    if (check) eng::Destroy(check.get());
  checks_.clear();
  if (checkTemplate && checkItemParent) {
    checkTemplate->SetActive(false);
    for (std::size_t i = 0; i < prices.size(); ++i) {
      eng::GameObject* copy = eng::World::current().Instantiate(checkTemplate.get());
      copy->transform()->SetParent(checkItemParent->transform(), false);
      copy->SetActive(true);
      if (copy->transform()->childCount() > 0)
        copy->transform()->GetChild(0)->gameObject()->SetActive(int(i) < packsBought);
      checks_.emplace_back(copy);
    }
  }
}

int DecalsLayersPackGUIItem::checkCount() const { return int(checks_.size()); }

int DecalsLayersPackGUIItem::filledCheckCount() const {
  int n = 0;
  for (const auto& check : checks_)
    if (check && check->transform()->childCount() > 0 && check->transform()->GetChild(0)->gameObject()->activeSelf()) ++n;
  return n;
}

void DecalsLayersPackGUIItem::SetSelected(bool value) {
  selected = value;
  const float s = value ? selectedScale : 1.0f;
  transform()->SetLocalScale({s, s, s});
}

void DecalsLayersPackGUIItem::OnItemButtonClick() {
  if (!maximumReached) Extensions::SafeCall(callback, this);
}

void BuyDecalsLayersPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void BuyDecalsLayersPanel::OnEnable() {
  InjectDependencies();
  GDManager* gd = m_gdManager.get();
  if (CarsController* cars = gd ? gd->carsController() : nullptr) {
    cars->onCarDataUpdated.Remove(this, &BuyDecalsLayersPanel::OnCarDataUpdated);
    cars->onCarDataUpdated.Add(this, &BuyDecalsLayersPanel::OnCarDataUpdated);
  }
}

void BuyDecalsLayersPanel::OnDisable() {
  GDManager* gd = m_gdManager.get();
  if (CarsController* cars = gd ? gd->carsController() : nullptr)
    cars->onCarDataUpdated.Remove(this, &BuyDecalsLayersPanel::OnCarDataUpdated);
}

void BuyDecalsLayersPanel::OnCarDataUpdated(std::shared_ptr<Protocol::CarProxy> car) {
  if (car && car->dictId == carId && gameObject()->activeSelf()) Hide();
}

void BuyDecalsLayersPanel::SetupForCar(int id) {
  carId = id;
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  const auto car = cars ? cars->GetCarData(id) : nullptr;
  auto tap = [this](DecalsLayersPackGUIItem* cell) { OnPackTypeClick(cell); };
  if (packForHard) packForHard->SetupData(car ? car->layerPacksHard : 0, tap);
  if (packForSoft) packForSoft->SetupData(car ? car->layerPacksSoft : 0, tap);
  allPackTypes.clear();
  if (packForHard) allPackTypes.push_back(packForHard.get());
  if (packForSoft) allPackTypes.push_back(packForSoft.get());
  DecalsLayersPackGUIItem* choice = nullptr;
  if (packForHard && !packForHard->maximumReached) choice = packForHard.get();
  else if (packForSoft && !packForSoft->maximumReached) choice = packForSoft.get();
  for (DecalsLayersPackGUIItem* cell : allPackTypes) cell->SetSelected(cell == choice);
}

void BuyDecalsLayersPanel::OnPackTypeClick(DecalsLayersPackGUIItem* cell) {
  for (DecalsLayersPackGUIItem* c : allPackTypes) c->SetSelected(c == cell);
}

void BuyDecalsLayersPanel::OnBuyButtonClick() {
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  if (packForHard && packForHard->selected) {
    if (cars) cars->TryBuyDecalsLayersForCar(carId, true);
  } else if (packForSoft && packForSoft->selected) {
    if (cars) cars->TryBuyDecalsLayersForCar(carId, false);
  } else {
    eng::Log::Info("OnBuyButtonClick no pack is selected!");
  }
}

}  // namespace game

KV_COMPONENT(game::DecalToBuyGUIItem, "DecalToBuyGUIItem");
KV_COMPONENT(game::SelectDecalsToBuyPanel, "SelectDecalsToBuyPanel");
KV_COMPONENT(game::DecalsLayersPackGUIItem, "DecalsLayersPackGUIItem");
KV_COMPONENT(game::BuyDecalsLayersPanel, "BuyDecalsLayersPanel");
