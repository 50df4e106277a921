#pragma once
// The account controllers' analytics (IProgressAnalytics) sent through AnalyticsHelper: a bought
// promo card as "BuyPromoCard", a car the server granted as "UnlockCar". The game director hands
// this to the controllers it owns. Main thread only.
#include "game/progress/progress_neighbours.h"

namespace game {

class ProgressAnalytics final : public IProgressAnalytics {
 public:
  void SendBuyPromoCard(const Protocol::CardProxy& changedCard) override;
  void SendCarWasUnlocked(int carDictId) override;
};

}  // namespace game
