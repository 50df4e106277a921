/*
 * Turns a purchase into a wallet check, a server request and a later answer that changes the
 * player's state. PurchaseItem only starts the chain: the send step is handed to the money check
 * as a callback. The answer carries an item id, which is looked up again in the local copy of the
 * shop items, and the item's type decides which reward path runs.
 */
#include "game/progress/shop_items_controller.h"

#include "engine/core/log.h"
#include "game/content/db.h"
#include "game/progress/cards_controller.h"
#include "game/progress/garage_neighbours.h"
#include "game/progress/payload_text.h"
#include "game/progress/progress_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

ShopItemsController::ShopItemsController(ShopItemsControllerServices services) : services_(std::move(services)) {}

// The subscription holds this object's address, so it must be removed before the object is
// destroyed.
ShopItemsController::~ShopItemsController() {
  services_.protocol->purchaseRequest().onGetResponce().Remove(this, &ShopItemsController::PurchaseRequest_onGetResponce);
}

void ShopItemsController::InitDictionaryInfo(DB& db) {
  db_ = &db;
  const auto* items = db.GetAllShopItems();
  // The items are copied, and a dictionary without a list gives an empty shop. Pointers returned
  // by Find point into this copy and are no longer valid once it is replaced.
  shopItems_ = items ? *items : std::vector<ShopItem>{};
  auto answers = services_.protocol->purchaseRequest().onGetResponce();
  answers.Remove(this, &ShopItemsController::PurchaseRequest_onGetResponce);
  answers.Add(this, &ShopItemsController::PurchaseRequest_onGetResponce);
}

const ShopItem* ShopItemsController::Find(int shopItemId) const {
  for (const auto& item : shopItems_)
    if (item.id == shopItemId) return &item;
  return nullptr;
}

void ShopItemsController::PurchaseItem(int shopItemId) {
  const ShopItem* item = Find(shopItemId);
  if (!item) {
    eng::Log::Error("Cant find shopItem with id=" + std::to_string(shopItemId));
    return;
  }
  Protocol* protocol = services_.protocol;
  // The callback holds the protocol and the id by value, not the item pointer, so it does not
  // depend on shopItems_ staying unchanged until the money check calls it.
  auto send = [protocol, shopItemId] {
    protocol->purchaseRequest().Request(std::make_shared<Protocol::IdProxy>(shopItemId));
  };
  if (services_.garage && services_.garage->IsStorePanelActive())
    services_.screens->TryToSpendMoney(item->costHard, false, send, nullptr);
  else
    services_.screens->TryToSpendMoneyV2(0, item->costHard, send, nullptr);
}

// An answer that is missing, refused or for an unknown item stops before any wallet change and
// before the purchase is reported to analytics.
void ShopItemsController::PurchaseRequest_onGetResponce(std::shared_ptr<Protocol::PurchaseResultProxy> answer) {
  eng::Log::Info("PurchaseRequest_onGetResponce proxy=" + PayloadText(answer.get()));
  if (!answer) return;
  if (!answer->success) {
    eng::Log::Info("PurchaseRequest_onGetResponce success = false!");
    return;
  }
  const ShopItem* item = Find(answer->shopItemId);
  if (!item) return;
  if (item->type == PurchaseType::CHEST) {
    const auto& loot = answer->chestLoot;
    if (loot) {
      // Asked before AddCards, so the new cars are worked out against the cards held before this
      // loot.
      std::vector<int> newCarIds = services_.cards->GetNewAvailableCarIdsFromLootedCards(loot->lootedCards);
      services_.user->SetMoneyState(loot->moneyState);
      services_.cards->AddCards(loot->lootedCards);
      // The record is needed only for the opening screen. By this point the wallet and cards are
      // applied, so an unknown chest id costs the player the screen, not the loot.
      const ChestTypeMeta* type = db_ ? db_->GetChestTypeById(loot->openedChestDictId) : nullptr;
      if (type)
        services_.screens->ShowOpeningChest(*type, loot, std::move(newCarIds), nullptr);
      else
        eng::Log::Error("Cant find chest meta with id = " + std::to_string(loot->openedChestDictId));
    }
  } else {
    services_.user->SetMoneyState(answer->moneyState);
    if (services_.garage) services_.garage->ShowShopRewardPanel(item->purchasedSoftCurrency);
  }
  if (services_.analytics) services_.analytics->SendBuyShopItem(item->id);
}

}  // namespace game
