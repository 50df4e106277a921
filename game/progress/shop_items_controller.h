#pragma once
// `ShopItemsController`: the shop items bought with hard currency (coin packs and chests). A
// purchase is checked against the wallet (the one-currency check while the store screen is open,
// the two-currency one elsewhere), then asked of the server with "purchase_request"; the server
// decides, and the permanent answer handler applies its wallet and shows the loot: a chest item
// adds the looted cards and opens the chest-opening screen, a coin pack shows the earned-reward
// popup. Nothing is granted before the answer.
//
// The answer handler is removed before it is added, so each dictionary load leaves one.
// Main thread only. Owned by the game director; tests make it directly.
#include <memory>
#include <vector>

#include "game/content/shop_item.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;
class CardsController;
class IGarageScreens;
class IProgressAnalytics;
class IProgressScreens;
class UserDataController;

struct ShopItemsControllerServices {
  Protocol* protocol = nullptr;
  UserDataController* user = nullptr;
  CardsController* cards = nullptr;
  IProgressScreens* screens = nullptr;
  IGarageScreens* garage = nullptr;
  IProgressAnalytics* analytics = nullptr;
};

class ShopItemsController {
 public:
  explicit ShopItemsController(ShopItemsControllerServices services);
  ~ShopItemsController();
  ShopItemsController(const ShopItemsController&) = delete;
  ShopItemsController& operator=(const ShopItemsController&) = delete;

  /// Takes the dictionary's shop items and subscribes the answer handler (removed first).
  void InitDictionaryInfo(DB& db);
  /// Checks the wallet for the item's hard cost and, when it suffices, sends "purchase_request".
  void PurchaseItem(int shopItemId);

  const std::vector<ShopItem>& shopItems() const { return shopItems_; }

 private:
  const ShopItem* Find(int shopItemId) const;
  void PurchaseRequest_onGetResponce(std::shared_ptr<Protocol::PurchaseResultProxy> answer);

  ShopItemsControllerServices services_;
  DB* db_ = nullptr;
  std::vector<ShopItem> shopItems_;
};

}  // namespace game
