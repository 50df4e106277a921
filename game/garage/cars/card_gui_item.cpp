/*
 * Draws one car's card from the game database and the player's progress, and turns its button
 * clicks into callbacks, a car change or a details panel. SetupItem ties the cell to a car id,
 * injects the managers and draws; UpdateCardInfo repeats the drawing whenever the data has
 * changed. Redraw looks up the car's description, the player's car record and the card record, and
 * derives each visible part from these three. Selection is separate: SetCardSelected only switches
 * the highlight, while OnSelectCarButtonClick changes the car used for rides.
 */
#include "game/garage/cars/card_gui_item.h"

#include <algorithm>
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/garage/cars/card_info_panel.h"
#include "game/garage/showroom/showroom_car.h"
#include "game/gui/framework/gui_manager.h"
#include "game/progress/cards_controller.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

// An unbound reference is skipped here and in the two helpers below, so a layout may leave parts
// out.
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

void SetBarWidth(const eng::Ref<eng::Image>& bar, float width) {
  if (!bar) return;
  auto* rect = dynamic_cast<eng::RectTransform*>(bar->transform());
  // Only the width changes; the height stays as the layout set it.
  if (rect) rect->SetSizeDelta({width, rect->sizeDelta().y});
}

}  // namespace

void CardGUIItem::Inject() { DI::DependencyInjector::InjectObjectsInto(this); }

void CardGUIItem::SetupItem(const int& carId) {
  ListableGUIItem<int>::SetupItem(carId);
  // Measured once, because Redraw later shrinks this same bar. If a 200 unit bar drawn at one half
  // were measured again on reuse, 100 would pass for its full width.
  if (initProgressBarWidth == 0 && partialProgressBarImage)
    if (auto* rect = dynamic_cast<eng::RectTransform*>(partialProgressBarImage->transform()))
      initProgressBarWidth = rect->sizeDelta().x;
  // Must come before the redraw, which reads the injected managers.
  Inject();
  UpdateCardInfo();
  SetActive(unselectedCardBottomGO, true);
  SetActive(selectedCardBorderGO, false);
  SetActive(selectedCardBottomGO, false);
}

void CardGUIItem::UpdateCardInfo() {
  // A failure is logged and goes no further, so one bad card does not stop its owner from drawing
  // the others. The parts drawn before the failure keep their new state.
  try {
    Redraw();
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void CardGUIItem::Redraw() {
  DB* db = m_dbManager.get();
  GDManager* gd = m_gdManager.get();
  const int carId = dataItem();
  m_vehicleMeta = db ? db->GetVehicleById(carId) : nullptr;
  // For an unknown id or without progress data the card keeps its current look.
  if (!m_vehicleMeta || !gd) return;
  CarsController* cars = gd->carsController();
  CardsController* cards = gd->cardsController();
  m_carProxy = cars ? cars->GetCarData(carId) : nullptr;
  // Having a car record is what counts as owning the car; level 0 below stands for a car not
  // owned.
  const bool owned = m_carProxy != nullptr;
  const bool upgrade = cars && cars->IsCarLevelUpAvailable(carId);
  const int level = owned ? m_carProxy->level : 0;

  // Hidden up front because only one branch below shows it; a reused cell would otherwise keep the
  // counter of its former car.
  SetActive(blueprintsCounterGO, false);
  SetText(vehicleNameValueText, ExtensionsCommon::ToUpperLocalized(m_vehicleMeta->name));
  SetActive(backCommonGO, m_vehicleMeta->rarity == RarityType::COMMON);
  SetActive(backRareGO, m_vehicleMeta->rarity == RarityType::RARE);
  SetActive(backEpicGO, m_vehicleMeta->rarity == RarityType::EPIC);
  if (vehicleIconImage) {
    // Fully transparent until the texture arrives, so the cell does not show an earlier car's
    // picture meanwhile. The callback makes it opaque through the target it is handed and captures
    // nothing from the card.
    vehicleIconImage->SetColor(eng::Color(1, 1, 1, 0));
    LoaderHelper::LoadTextureToImageAsync(m_vehicleMeta->cardIconPath, vehicleIconImage.get(),
                                          [](const std::string&, eng::IImageTarget* target) {
                                            if (auto* raw = dynamic_cast<eng::RawImage*>(target))
                                              raw->SetColor(eng::Color(1, 1, 1, 1));
                                          });
  }
  SetActive(carLevelPanelGO, owned);
  if (owned) SetText(carLevelValueText, std::to_string(level));
  UpdateSelectedCarIndicator();
  SetActive(levelUpAvailableIndicator, upgrade);

  int needed = 1;
  // A level other than 0 means a car record was found, so cars is not null here. An absent count
  // becomes 0, which the bar code below treats as "no cards needed".
  if (level != 0) needed = cars->GetCardsCountForNextLevel(carId, level).value_or(0);
  const std::shared_ptr<Protocol::CardProxy> card = cards ? cards->GetCardById(carId) : nullptr;
  float fraction = 0;
  if (card && owned) {
    SetText(cardCountValueText, ExtensionsCommon::TryFormat("{0} / {1}", card->count, needed));
    // At the top level no cards are needed: a held card fills the bar, none leaves it empty.
    fraction = needed > 0 ? std::clamp(float(card->count) / float(needed), 0.0f, 1.0f) : (card->count > 0 ? 1.0f : 0.0f);
  } else if (card) {
    SetText(cardCountValueText, ExtensionsCommon::TryFormat("{0} / {1}", card->count, 1));
    fraction = 1;
    if (card->count > 0) {
      SetActive(blueprintsCounterGO, true);
      SetText(blueprintsCounterText, ExtensionsCommon::TryFormat("x {0}", card->count));
    }
  } else if (owned) {
    SetText(cardCountValueText, ExtensionsCommon::TryFormat("{0} / {1}", 0, needed));
  } else {
    SetText(cardCountValueText, "NOT FOUND");
  }
  progressFraction_ = fraction;
  // Exactly one of the two bars is enabled: the full one when an upgrade is available, the partial
  // one otherwise. Both get the same width, measured from the partial bar.
  if (partialProgressBarImage) partialProgressBarImage->SetEnabled(!upgrade);
  if (fullProgressBarImage) fullProgressBarImage->SetEnabled(upgrade);
  SetBarWidth(partialProgressBarImage, fraction * initProgressBarWidth);
  SetBarWidth(fullProgressBarImage, fraction * initProgressBarWidth);

  if (selectCarButtonGO)
    if (auto* button = selectCarButtonGO->GetComponent<eng::Button>()) button->SetInteractable(owned);
  // The upgrade button takes the place of the info button, so an owned car shows one or the other.
  SetActive(upgradeCarButtonGO, upgrade);
  SetActive(infoCarButtonGO, owned && !upgrade);
  SetActive(unselectedAndBoughtCardBottomGO, owned);
  SetActive(unselectedAndNotBoughtCardBottomGO, !owned);

  const VehicleMeta& v = *m_vehicleMeta;
  if (v.subscriptionOnly()) {
    if (softMoneyIcon) softMoneyIcon->gameObject()->SetActive(false);
    if (hardMoneyIcon) hardMoneyIcon->gameObject()->SetActive(false);
    SetActive(softCostPanel, false);
    if (carCostValueText) {
      carCostValueText->gameObject()->SetActive(true);
      carCostValueText->SetText("BUY MEMBERSHIP");
    }
  } else {
    // A positive costSoft decides what is visible. With costSoft 500 and costHard 20 the soft
    // panel shows 500, while this text is set to "20" but hidden together with the hard money
    // icon. With costSoft 0 the panel is hidden and the "20" appears.
    SetText(carCostValueText, std::to_string(v.costHard > 0 ? v.costHard : v.costSoft));
    SetText(carSoftCostValueText, std::to_string(v.costSoft));
    SetText(carCupCostValueText, std::to_string(v.costCup));
    SetActive(softCostPanel, v.costSoft > 0);
    if (carCostValueText) carCostValueText->gameObject()->SetActive(v.costSoft <= 0);
    if (hardMoneyIcon) hardMoneyIcon->gameObject()->SetActive(v.costSoft <= 0);
  }
  if (softMoneyIcon) softMoneyIcon->gameObject()->SetActive(false);
  SetActive(buyCarButtonGO, !owned);
  if (upgrade) {
    // upgrade can only be true when cars is not null. Without a known cost the text is cleared, so
    // no earlier price remains.
    const auto cost = cars->GetSoftCurrencyForNextLevel(carId, level);
    SetText(levelUpCostValueText, cost ? std::to_string(*cost) : std::string());
  }
}

void CardGUIItem::SetActions(std::function<void(int)> select, std::function<void()> selectedChanged,
                             std::function<void()> anyChanges) {
  // Any of these may be empty; the click handlers test a callback before calling it.
  onSelectCard = std::move(select);
  onSelectedCarChanged = std::move(selectedChanged);
  onAnyChanges = std::move(anyChanges);
}

void CardGUIItem::SetCardSelected(bool selected) {
  cardIsSelected = selected;
  // Later siblings are drawn on top, so the selected card's border is not covered by its
  // neighbours. Deselecting does not restore the former order.
  if (selected) transform()->SetAsLastSibling();
  SetActive(selectedCardBorderGO, selected);
  SetActive(selectedCardBottomGO, selected);
  SetActive(unselectedCardBottomGO, !selected);
}

void CardGUIItem::UpdateSelectedCarIndicator() {
  GDManager* gd = m_gdManager.get();
  // Reads the current selection each time, so after a car change this can be called alone, without
  // a full redraw.
  SetActive(selectedCarIndicator, gd && gd->lastSelectedCarId() == dataItem());
}

bool CardGUIItem::GetIsBought() const {
  GDManager* gd = m_gdManager.get();
  // Asks the controller directly instead of using m_carProxy, which is only as fresh as the last
  // redraw.
  return gd && gd->carsController() && gd->carsController()->IsCarBought(dataItem());
}

void CardGUIItem::ShowNewCarProgressBar(bool show) { SetActive(newCarProgressBarGO, show); }

void CardGUIItem::OnSelectCardButtonClick() {
  if (onSelectCard) onSelectCard(dataItem());
}

void CardGUIItem::OnSelectCarButtonClick() {
  eng::Log::Info("OnSelectCarButtonClick");
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  if (GetIsBought()) gd->SetLastSelectedCarId(dataItem());
  DB* db = m_dbManager.get();
  // The id is read back after the possible change above. For a car not bought it still names the
  // earlier selection, and that is the car respawned.
  const VehicleMeta* selected = db ? db->GetVehicleById(gd->lastSelectedCarId()) : nullptr;
  if (BikeSpawner* spawner = m_bikeSpawner.get(); spawner && selected) spawner->RespawnVehicle(*selected);
  if (onSelectedCarChanged) onSelectedCarChanged();
}

void CardGUIItem::OnCarInfoButtonClick() {
  eng::Log::Info("OnCarInfoButtonClick");
  if (GUIManager* gui = m_guiManager.get()) gui->Show<CardInfoPanel>()->SetupScript(dataItem());
}

void CardGUIItem::OnUpgradeButtonClick() {
  eng::Log::Info("OnUpgradeButtonClick");
  // Opens the same details panel as the info button; no upgrade is carried out here.
  if (GUIManager* gui = m_guiManager.get()) gui->Show<CardInfoPanel>()->SetupScript(dataItem());
}

void CardGUIItem::OnDestroy() {
  // Dropping the callbacks releases whatever they captured and turns later clicks into no-ops for
  // them.
  onSelectCard = nullptr;
  onSelectedCarChanged = nullptr;
  onAnyChanges = nullptr;
}

}  // namespace game

KV_COMPONENT(game::CardGUIItem, "CardGUIItem");
KV_COMPONENT(game::UpgradeGUIItem, "UpgradeGUIItem");
