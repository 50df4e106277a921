#include "game/content/chests_db_helper.h"

#include <algorithm>
#include <string_view>

#include "engine/core/log.h"
#include "game/content/json_data_holder.h"

namespace game {
namespace {

/// The id of the first slot type holding the chest type; the fallback (logged) when none does.
int FirstSlotTypeHolding(const JSONDataHolder& holder, int chestType, int fallback, std::string_view error) {
  for (const SlotTypeMeta& slot : holder.slotTypes) {
    if (std::find(slot.chestTypes.begin(), slot.chestTypes.end(), chestType) != slot.chestTypes.end())
      return slot.id;
  }
  eng::Log::Error(error);
  return fallback;
}

}  // namespace

void ChestsDBHelper::UpdateSlotTypesInfo(const JSONDataHolder& holder) {
  freeSlotTypeId_ = FirstSlotTypeHolding(holder, 1, 1, "Cant find FreeSlotType!11");
  comboSlotTypeId_ = FirstSlotTypeHolding(holder, 2, 2, "Cant find ComboSlotType!11");
  centerSlotTypeId_ = FirstSlotTypeHolding(holder, 3, 3, "Cant find CenterSlotType!11");
}

}  // namespace game
