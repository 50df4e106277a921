/*
 * Fills two chest panels: one for a chest the player owns, one for a chest offered in the shop.
 * The owned-chest panel subscribes to the controller when shown, receives its chest through
 * `SetupScript`, and on each redraw reduces chest and controller to a single `guiState` that
 * selects the visible block and the texts `Update` keeps fresh. Its buttons send requests by slot
 * id, and the controller's events then redraw or hide it. The shop panel listens to no events: it
 * is filled once and passes the stored item's id to the shop on purchase. Both draw loot cards
 * through the same helper.
 */
#include "game/garage/chests/chest_info_panel.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "game/content/chest_type_meta.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/core/extensions_common.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/shop_items_controller.h"

namespace game {
namespace {

using State = ChestInstance::ChestState;
using GUIState = ChestInfoPanel::ChestInfoGUIState;

// Lambdas cannot be compared with each other, so this key is what lets `Unsubscribe` find the ones
// added in `Subscribe`.
const eng::HandlerKey kInfoKey = eng::HandlerKey::Of("chest-info-panel");

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void LoadIcon(const std::string& path, eng::RawImage* image) {
  if (!image) return;
  LoaderHelper::LoadTextureToImageAsync(path, image, [](const std::string&, eng::IImageTarget* target) {
    if (auto* raw = dynamic_cast<eng::RawImage*>(target)) raw->SetColor(eng::Color(1, 1, 1, 1));
  });
}

/// The loot-card counts of a chest type; the rare and epic lines only when above 0.
struct LootCardsView {
  TextLocalizationWithParams *total, *rare, *epic;
  // These are references to the panel's own fields, so a view is meant to be built and drawn in
  // one expression and not stored. Callers fill it by position, so the member order matters.
  const eng::Ref<eng::GameObject>&rareParent, &epicParent, &detailsParent;
  void Draw(const ChestTypeMeta& type) const {
    if (total) total->SetParams(std::to_string(type.lootCards));
    if (rare) rare->SetParams(std::to_string(type.lootCardsRare));
    if (epic) epic->SetParams(std::to_string(type.lootCardsEpic));
    // The details block is the parent condition for either line. With 2 rare and 0 epic cards, the
    // block and the rare line show and the epic line is hidden, though its text is still set to 0.
    SetActive(detailsParent, type.lootCardsRare > 0 || type.lootCardsEpic > 0);
    SetActive(rareParent, type.lootCardsRare > 0);
    SetActive(epicParent, type.lootCardsEpic > 0);
  }
};

}  // namespace

// --- ChestInfoPanel -------------------------------------------------------------------------------

void ChestInfoPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

// The chest comes later, through `SetupScript`; an event arriving in between finds no chest and
// changes nothing.
void ChestInfoPanel::Show() {
  BaseGUIPanel::Show();
  Subscribe();
}

void ChestInfoPanel::OnDisable() { Unsubscribe(); }

void ChestInfoPanel::Subscribe() {
  GDManager* gd = m_gdManager.get();
  ChestsController* chests = gd ? gd->chestsController() : nullptr;
  if (!chests) return;
  // Clears earlier handlers first, so showing the panel again without a disable in between does
  // not make each event run twice.
  Unsubscribe();
  eng::Ref<ChestInfoPanel> self(this);
  // Reacts to any chest, not only the one shown: another chest starting or ending its unlock can
  // decide whether this CLOSED one may start.
  chests->onChestStateChanged.Add(kInfoKey, [self](std::shared_ptr<ChestInstance>) {
    if (self) self->Redraw();
  });
  // Also when this chest's unlock ends, so a finished chest offers collecting at once.
  chests->onChestOpeningFinished.Add(kInfoKey, [self](std::shared_ptr<ChestInstance> chest) {
    // Chests are matched by slot id and not by pointer, so a different instance describing the
    // same slot still counts. Both proxies are tested first because the id is read through them.
    if (self && chest && self->m_chest && chest->chestProxy && self->m_chest->chestProxy &&
        chest->chestProxy->slotId == self->m_chest->chestProxy->slotId)
      self->Redraw();
  });
  // With its chest gone the panel has nothing left to act on, so it closes instead of redrawing.
  chests->onChestRemoved.Add(kInfoKey, [self](std::shared_ptr<ChestInstance> chest) {
    if (self && chest && self->m_chest && chest->chestProxy && self->m_chest->chestProxy &&
        chest->chestProxy->slotId == self->m_chest->chestProxy->slotId)
      self->Hide();
  });
}

void ChestInfoPanel::Unsubscribe() {
  GDManager* gd = m_gdManager.get();
  if (ChestsController* chests = gd ? gd->chestsController() : nullptr) {
    chests->onChestStateChanged.Remove(kInfoKey);
    chests->onChestOpeningFinished.Remove(kInfoKey);
    chests->onChestRemoved.Remove(kInfoKey);
  }
}

void ChestInfoPanel::SetupScript(std::shared_ptr<ChestInstance> chest) {
  m_chest = std::move(chest);
  Redraw();
}

// Two chest states map straight across; CLOSED splits in two, depending on whether the controller
// would let this chest start now. That is why the answer can change while the chest itself does
// not.
GUIState ChestInfoPanel::StateOf(const ChestInstance& chest, const ChestsController& chests) {
  switch (chest.state) {
    case State::OPENING: return GUIState::OPENING;
    case State::OPENING_FINISHED: return GUIState::OPENING_FINISHED;
    case State::CLOSED: break;
  }
  return chests.CanStartOpenChest(chest) ? GUIState::CLOSED : GUIState::CLOSED_CANT_START_OPEN;
}

// Does nothing until both a chest and the controller are there. If the chest has no type data, the
// icon, name and card counts keep their previous content, while the state blocks and texts below
// are still updated.
void ChestInfoPanel::Redraw() {
  GDManager* gd = m_gdManager.get();
  ChestsController* chests = gd ? gd->chestsController() : nullptr;
  if (!m_chest || !chests) return;
  // Stored as well as used here, since `Update` reads it to choose which texts to refresh.
  guiState = StateOf(*m_chest, *chests);
  if (const ChestTypeMeta* type = m_chest->chestTypeMeta) {
    LoadIcon(type->iconPath, chestIconImage.get());
    if (chestNameValueText) chestNameValueText->SetText(ExtensionsCommon::ToUpperLocalized(type->GetLocalizedName()));
    LootCardsView{lootCardsTotalValueTextLocParam.get(), lootCardsRareValueTextLocParam.get(),
                  lootCardsEpicValueTextLocParam.get(), lootCardsRareParent, lootCardsEpicParent,
                  lootCardsEpicRareDetailsParent}
        .Draw(*type);
  }
  if (leagueValueText) leagueValueText->SetText(ExtensionsCommon::ToUpperLocalized(m_chest->GetChestLeagueName()));
  // The four conditions exclude one another, so exactly one block is visible after a redraw.
  SetActive(closedStateGO, guiState == GUIState::CLOSED);
  SetActive(closedCantStartOpenStateGO, guiState == GUIState::CLOSED_CANT_START_OPEN);
  SetActive(openingStateGO, guiState == GUIState::OPENING);
  SetActive(openingFinishedStateGO, guiState == GUIState::OPENING_FINISHED);
  UpdateTimeTexts();
  UpdateCostTexts();
}

void ChestInfoPanel::UpdateTimeTexts() {
  if (!m_chest) return;
  // The string is built once and copied to every text in the list, so the blocks that repeat the
  // timer agree.
  const std::string text = m_chest->GetUnlockTimerString();
  for (const eng::Ref<eng::Text>& t : unlockTimerValueTexts)
    if (t) t->SetText(text);
}

void ChestInfoPanel::UpdateCostTexts() {
  if (!m_chest) return;
  const std::string text = std::to_string(m_chest->GetInstantUnlockHardCost());
  for (const eng::Ref<eng::Text>& t : instantUnlockCostValueTexts)
    if (t) t->SetText(text);
}

// Refreshes only what the last redraw made relevant: CLOSED needs the time, CLOSED_CANT_START_OPEN
// the price, OPENING both, and OPENING_FINISHED neither. The state itself is not worked out again
// here; that is left to the events.
void ChestInfoPanel::Update() {
  if (eng::Time::frameCount() % kRefreshFramePeriod != 0) return;
  if (guiState == GUIState::CLOSED || guiState == GUIState::OPENING) UpdateTimeTexts();
  if (guiState == GUIState::CLOSED_CANT_START_OPEN || guiState == GUIState::OPENING) UpdateCostTexts();
}

// The common start of the four button handlers. `slotId` is written only on success, so a caller
// may use it only when the returned pointer is not null; the chest's state is not examined.
ChestsController* ChestInfoPanel::Controller(const char* handler, int& slotId) const {
  eng::Log::Info(handler);
  GDManager* gd = m_gdManager.get();
  ChestsController* chests = gd ? gd->chestsController() : nullptr;
  if (!m_chest || !m_chest->chestProxy || !chests) {
    eng::Log::Error(std::string(handler) + ": no chest shown");
    return nullptr;
  }
  slotId = m_chest->chestProxy->slotId;
  return chests;
}

void ChestInfoPanel::OnStartUnlockButtonClick() {
  int slot = 0;
  if (ChestsController* c = Controller("OnStartUnlockButtonClick", slot)) c->StartOpeningChestRequest(slot);
}

void ChestInfoPanel::OnInstantUnlockButtonClick() {
  int slot = 0;
  // `false` asks for the unlock paid in hard currency, the same request the slot widget's price
  // button sends.
  if (ChestsController* c = Controller("OnInstantUnlockButtonClick", slot)) c->InstantOpenChestRequest(slot, false);
}

void ChestInfoPanel::OnOpenNowForHardCurrencyButtonClick() {
  int slot = 0;
  if (ChestsController* c = Controller("OnOpenNowForHasrdCurrencyButtonClick", slot)) c->InstantOpenChestRequest(slot, false);
}

// Collects a chest whose unlock has ended, so it uses the finishing request and involves no price.
void ChestInfoPanel::OnOpenNowButtonClick() {
  int slot = 0;
  if (ChestsController* c = Controller("OnOpenNowButtonClick", slot)) c->FinishChestOpeningRequest(slot);
}

// --- ShopChestInfoPanel ---------------------------------------------------------------------------

void ShopChestInfoPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

// Takes a type id because a chest on sale has no instance or slot yet. An unknown id logs an error
// and leaves the picture, names and card counts as they were, but the item is stored and its price
// written all the same.
void ShopChestInfoPanel::SetupScript(int chestTypeId, const ShopItem& item) {
  const DB* db = m_dbManager.get();
  chestTypeMeta = db ? db->GetChestTypeById(chestTypeId) : nullptr;
  // Kept for the buy button, which is tapped after this call has returned.
  shopItem = item;
  if (!chestTypeMeta) eng::Log::Error("Cant find chest meta with id = " + std::to_string(chestTypeId));
  if (chestTypeMeta) {
    LoadIcon(chestTypeMeta->iconPath, chestIconImage.get());
    if (chestNameValueText) chestNameValueText->SetText(chestTypeMeta->GetLocalizedName());
    if (leagueValueText) leagueValueText->SetText(chestTypeMeta->GetChestLeagueName());
    LootCardsView{lootCardsTotalValueTextLocParam.get(), lootCardsRareValueTextLocParam.get(),
                  lootCardsEpicValueTextLocParam.get(), lootCardsRareParent, lootCardsEpicParent,
                  lootCardsEpicRareDetailsParent}
        .Draw(*chestTypeMeta);
  }
  if (shopItemCostText) shopItemCostText->SetText(std::to_string(shopItem.costHard));
}

// Only the item's id is sent; the price shown on the panel plays no part in the request.
void ShopChestInfoPanel::OnBuyChestButtonClick() {
  eng::Log::Info("OnBuyChestButtonClick");
  GDManager* gd = m_gdManager.get();
  if (ShopItemsController* shop = gd ? gd->shopItemsController() : nullptr) shop->PurchaseItem(shopItem.id);
}

}  // namespace game

KV_COMPONENT(game::ChestInfoPanel, "ChestInfoPanel");
KV_COMPONENT(game::ShopChestInfoPanel, "ShopChestInfoPanel");
