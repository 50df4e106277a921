#pragma once
// What the account controllers need of code that other parts of the game own, as small interfaces:
// the screens (the money check with its not-enough-money prompt, the chest-opening screen) and
// analytics. The screen framework's GuiProgressScreens and AnalyticsHelperProgressAnalytics implement
// them for the game; the recording stand-ins for tests, and for the chest-opening screen until it
// exists, are in progress_stand_ins.h. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "game/online/protocol/protocol.h"

namespace eng {
struct Product;
}

namespace game {

struct ChestTypeMeta;
struct IAPProductMeta;
class UserDataController;

/// The screens the account controllers call.
class IProgressScreens {
 public:
  using Action = std::function<void()>;
  virtual ~IProgressScreens() = default;

  /// Checks the wallet for `cost` of soft (isSoftMoney) or hard currency: short, shows the
  /// not-enough-money prompt with the shortfall and calls onNotEnoughMoney; otherwise calls
  /// onEnoughMoney. Nothing is deducted.
  virtual void TryToSpendMoney(int cost, bool isSoftMoney, Action onEnoughMoney, Action onNotEnoughMoney) = 0;
  /// The same for both currencies at once; the prompt shows both shortfalls (0 where enough).
  virtual void TryToSpendMoneyV2(int softCost, int hardCost, Action onEnoughMoney, Action onNotEnoughMoney) = 0;

  /// Shows the chest-opening sequence for a chest of `chestType` with the result's loot, the cars that
  /// became available and extra money on top (none: no extra).
  virtual void ShowOpeningChest(const ChestTypeMeta& chestType,
                                std::shared_ptr<Protocol::ChestOpeningResultProxy> result,
                                std::vector<int> newCarIds,
                                std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney) = 0;
  /// The same for a chest won as a prize part (its cards and added money).
  virtual void ShowOpeningChestPrize(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::PrizePartProxy> part,
                                     std::vector<int> newCarIds) = 0;
};

/// The analytics events of the account controllers.
class IProgressAnalytics {
 public:
  virtual ~IProgressAnalytics() = default;
  /// A promo card was bought; `changedCard` is the car's card count after the purchase.
  virtual void SendBuyPromoCard(const Protocol::CardProxy& changedCard) = 0;
  /// A car came into the player's garage from the server.
  virtual void SendCarWasUnlocked(int carDictId) = 0;
  /// A shop item's purchase was applied.
  virtual void SendBuyShopItem(int shopItemId) = 0;
  /// The store reported a purchase of `iapMeta` (the store's product with its price and transaction).
  virtual void SendBuyIAP(const IAPProductMeta& iapMeta, const eng::Product& product) = 0;
};

}  // namespace game
