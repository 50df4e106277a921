/*
 * Joins a server offer to its dictionary record and keeps the offer's own countdown, which moves
 * only when TickTimeLeft is called.
 */
#include "game/progress/special_offer_instance.h"

#include <cstdint>

#include "game/content/db.h"
#include "game/content/special_offer_meta.h"
#include "game/core/extensions_common.h"

namespace game {

SpecialOfferInstance::SpecialOfferInstance(std::shared_ptr<Protocol::SpecialOfferProxy> proxy, const DB* db)
    : specialOfferProxy(std::move(proxy)) {
  // Without a proxy the record stays null and the time 0, so isActive answers false.
  if (!specialOfferProxy) return;
  specialOfferMeta = db ? db->GetSpecialOfferById(specialOfferProxy->dictId) : nullptr;
  timeLeftSec = float(specialOfferProxy->timeLeft) * 0.001f;
}

bool SpecialOfferInstance::isActive() const {
  return specialOfferMeta && specialOfferMeta->enabledToUse && timeLeftSec > 0.0f;
}

// With 0.5 s left and a delta of 0.7 the time becomes -0.2 and the result is true; the next call
// stops at the first check.
bool SpecialOfferInstance::TickTimeLeft(float delta) {
  if (timeLeftSec <= 0.0f) return false;
  timeLeftSec -= delta;
  return timeLeftSec <= 0.0f;
}

// 93784 s gives 1 day, 2 hours and 3 minutes, shown as "1d. 2h. 3m."; the last 4 s are dropped.
// Under a minute, or after the end, it reads "0h. 0m.".
std::string SpecialOfferInstance::GetEndsInString() const {
  const std::int64_t total = timeLeftSec > 0.0f ? std::int64_t(timeLeftSec) : 0;
  const std::int64_t days = total / 86400;
  const std::int64_t hours = total % 86400 / 3600;
  const std::int64_t minutes = total % 3600 / 60;
  if (days < 1) return ExtensionsCommon::TryFormat("{0}h. {1}m.", hours, minutes);
  return ExtensionsCommon::TryFormat("{0}d. {1}h. {2}m.", days, hours, minutes);
}

}  // namespace game
