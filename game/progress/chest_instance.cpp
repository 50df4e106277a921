/*
 * Derives one of three states and a countdown in seconds from a server chest record, and prices
 * and formats the wait from them. The constructor and StartOpening both end in UpdateChestState,
 * so a new record takes effect at once. DecreaseLeftTime lowers the countdown but leaves the state
 * alone, so its caller has to test IsReadyToFinishOpening and call SetOpeningFinished.
 */
#include "game/progress/chest_instance.h"

#include "game/content/chest_type_meta.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/core/utils_common.h"

namespace game {

ChestInstance::ChestInstance(std::shared_ptr<Protocol::ChestProxy> chest, const DB* db)
    : chestProxy(std::move(chest)) {
  // Reads the member, because the parameter has been moved from and is null by now.
  chestTypeMeta = db && chestProxy ? db->GetChestTypeById(chestProxy->dictId) : nullptr;
  UpdateChestState();
}

void ChestInstance::UpdateChestState() {
  state = ChestState::CLOSED;
  if (!chestProxy || !chestProxy->isOpening) return;
  if (chestProxy->timeLeftToOpen >= 1) {
    TimeLeftToOpenSec = float(double(chestProxy->timeLeftToOpen) / 1000.0);
    state = ChestState::OPENING;
  } else {
    TimeLeftToOpenSec = 0.0f;
    state = ChestState::OPENING_FINISHED;
  }
}

void ChestInstance::StartOpening(std::shared_ptr<Protocol::ChestProxy> chest) {
  chestProxy = std::move(chest);
  UpdateChestState();
}

void ChestInstance::DecreaseLeftTime(float delta) {
  if (state == ChestState::OPENING && TimeLeftToOpenSec > 0.0f) TimeLeftToOpenSec -= delta;
}

int ChestInstance::GetInstantUnlockHardCost() const {
  if (!chestTypeMeta) return 0;
  const int full = chestTypeMeta->instantUnlockHardCost;
  if (state != ChestState::OPENING) return full;
  // A type without an unlock time has no share to compute: the full price.
  if (chestTypeMeta->unlockTimeSec <= 0) return full;
  // With a full price of 100, an unlock time of 3600 s and 890 s left, the share is 24.7 and the
  // cost 25. The clamp below covers a countdown that has passed below 0, and the minimum of 1 then
  // still applies until the state leaves OPENING.
  const float share = TimeLeftToOpenSec * float(full) / float(chestTypeMeta->unlockTimeSec);
  const int cost = UtilsCommon::FloatToMaxInt(std::max(share, 0.0f));
  return std::max(cost, 1);
}

std::string ChestInstance::GetUnlockTimerString() const {
  if (state == ChestState::OPENING) return UtilsCommon::SecondsToFormattedString(TimeLeftToOpenSec, true);
  const int seconds = chestTypeMeta ? chestTypeMeta->GetUnlockTimeSecSuscriptionDepends() : 0;
  return UtilsCommon::SecondsToFormattedString(float(seconds), true);
}

std::string ChestInstance::GetChestLeagueName() const {
  return chestTypeMeta ? chestTypeMeta->GetChestLeagueName() : std::string();
}

std::string ChestInstance::ToString() const {
  return "ChestInstance" + ExtensionsCommon::TryFormat(" slotId={0}, dictId={1}, state={2}",
                                                       chestProxy ? chestProxy->slotId : 0,
                                                       chestProxy ? chestProxy->dictId : 0,
                                                       std::string(eng::EnumToString(state)));
}

}  // namespace game
