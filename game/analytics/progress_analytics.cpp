/*
 * Passes the account controllers' reports on to AnalyticsHelper's static senders, taking just the
 * car id and count from a changed card.
 */
#include "game/analytics/progress_analytics.h"

#include "game/analytics/analytics_helper.h"
#include "game/online/protocol/account_payloads.h"

namespace game {

void ProgressAnalytics::SendBuyPromoCard(const Protocol::CardProxy& changedCard) {
  AnalyticsHelper::SendBuyPromoCard(changedCard.carId, changedCard.count);
}

void ProgressAnalytics::SendCarWasUnlocked(int carDictId) { AnalyticsHelper::SendCarWasUnlocked(carDictId); }

}  // namespace game
