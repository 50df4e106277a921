/*
 * Implements both neighbour interfaces without any screen or analytics backend. Calls append to
 * public vectors in the order they arrive, and a test reads those vectors afterwards. The money
 * checks also run the caller's callback before they return, so code waiting for the answer
 * continues within the same call. Nothing clears the vectors, so records add up over the object's
 * life.
 */
#pragma once
// Stand-ins for the neighbours of progress_neighbours.h, for tests and for the chest-opening screen
// until it exists. `ProgressScreensStandIn` makes the real wallet check against a
// UserDataController and records each not-enough-money prompt and each chest-opening screen it was
// asked to show; `RecordingProgressAnalytics` records the events. Main thread only.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/store_service.h"
#include "game/content/chest_type_meta.h"
#include "game/content/iap_product_meta.h"
#include "game/progress/progress_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

// Reads the wallet but never changes it; deducting the cost is left to the callbacks' side.
class ProgressScreensStandIn final : public IProgressScreens {
 public:
  /// One not-enough-money prompt: the shortfall in each currency (0 where enough).
  struct NotEnoughMoneyPrompt {
    int softShortfall = 0;
    int hardShortfall = 0;
    bool operator==(const NotEnoughMoneyPrompt&) const = default;
  };
  /// One chest-opening screen.
  struct OpeningChest {
    int chestTypeId = 0;
    // Filled by ShowOpeningChest, which leaves prizePart null; ShowOpeningChestPrize does the
    // reverse and also leaves additionalMoney null.
    std::shared_ptr<Protocol::ChestOpeningResultProxy> result;
    std::shared_ptr<Protocol::PrizePartProxy> prizePart;
    std::vector<int> newCarIds;
    std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney;
  };

  // Keeps a reference, so the wallet must outlive this object.
  explicit ProgressScreensStandIn(const UserDataController& wallet) : wallet_(wallet) {}

  void TryToSpendMoney(int cost, bool isSoftMoney, Action onEnoughMoney, Action onNotEnoughMoney) override {
    const int held = isSoftMoney ? wallet_.softMoney() : wallet_.hardMoney();
    // Holding exactly the cost is enough. With 30 soft held and a cost of 100, the prompt is {70,
    // 0}.
    if (held < cost) {
      prompts.push_back(isSoftMoney ? NotEnoughMoneyPrompt{cost - held, 0} : NotEnoughMoneyPrompt{0, cost - held});
      // The prompt is recorded first, so the callback can already find it in the list. An empty
      // callback is skipped.
      if (onNotEnoughMoney) onNotEnoughMoney();
      return;
    }
    if (onEnoughMoney) onEnoughMoney();
  }
  void TryToSpendMoneyV2(int softCost, int hardCost, Action onEnoughMoney, Action onNotEnoughMoney) override {
    // Clamping at 0 keeps a surplus from showing as a negative shortfall: costs of 100 soft and 5
    // hard against 40 and 9 held give {60, 0}.
    const int softShort = std::max(softCost - wallet_.softMoney(), 0);
    const int hardShort = std::max(hardCost - wallet_.hardMoney(), 0);
    if (softShort > 0 || hardShort > 0) {
      prompts.push_back({softShort, hardShort});
      if (onNotEnoughMoney) onNotEnoughMoney();
      return;
    }
    if (onEnoughMoney) onEnoughMoney();
  }
  void ShowOpeningChest(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::ChestOpeningResultProxy> result,
                        std::vector<int> newCarIds, std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney) override {
    // Only the id of the chest type is kept, so the record does not depend on how long chestType
    // lives.
    openings.push_back({chestType.id, std::move(result), nullptr, std::move(newCarIds), std::move(additionalMoney)});
  }
  void ShowOpeningChestPrize(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::PrizePartProxy> part,
                             std::vector<int> newCarIds) override {
    openings.push_back({chestType.id, nullptr, std::move(part), std::move(newCarIds), nullptr});
  }

  std::vector<NotEnoughMoneyPrompt> prompts;
  std::vector<OpeningChest> openings;

 private:
  const UserDataController& wallet_;
};

class RecordingProgressAnalytics final : public IProgressAnalytics {
 public:
  void SendBuyPromoCard(const Protocol::CardProxy& changedCard) override { promoCardsBought.push_back(changedCard.carId); }
  void SendCarWasUnlocked(int carDictId) override { carsUnlocked.push_back(carDictId); }
  void SendBuyShopItem(int shopItemId) override { shopItemsBought.push_back(shopItemId); }
  void SendBuyIAP(const IAPProductMeta& iapMeta, const eng::Product& product) override {
    // Pairs the id from the game's product data with the transaction id from the store's product.
    iapsBought.push_back({iapMeta.id, product.transactionId});
  }

  struct IAPBought {
    std::string iapId;
    std::string transactionId;
    bool operator==(const IAPBought&) const = default;
  };
  // Holds the car ids of the bought cards; the card counts are not recorded.
  std::vector<int> promoCardsBought;
  std::vector<IAPBought> iapsBought;
  std::vector<int> carsUnlocked;
  std::vector<int> shopItemsBought;
};

}  // namespace game
