#pragma once
// The account controllers' analytics events sent through the game's AnalyticsHelper ("BuyPromoCard"
// with the car and its card count after the purchase, "UnlockCar", the shop item and the in-app product bought). Main thread only.
#include "game/analytics/analytics_helper.h"
#include "game/progress/progress_neighbours.h"

namespace game {

class AnalyticsHelperProgressAnalytics final : public IProgressAnalytics {
 public:
  void SendBuyPromoCard(const Protocol::CardProxy& changedCard) override {
    AnalyticsHelper::SendBuyPromoCard(changedCard.carId, changedCard.count);
  }
  void SendCarWasUnlocked(int carDictId) override { AnalyticsHelper::SendCarWasUnlocked(carDictId); }
  void SendBuyShopItem(int shopItemId) override { AnalyticsHelper::SendBuyShopItem(shopItemId); }
  void SendBuyIAP(const IAPProductMeta& iapMeta, const eng::Product& product) override {
    AnalyticsHelper::SendBuyIAP(iapMeta, product);
  }
};

}  // namespace game
