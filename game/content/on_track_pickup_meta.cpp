/*
 * Builds the pickup message by switching on the type; only the amount or chest id belonging to
 * that type is read. Chest names come from the dictionary database, and failures are logged and
 * become an empty text.
 */
#include "game/content/on_track_pickup_meta.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"

namespace game {

std::string OnTrackPickupMeta::GetInRideInfo() const {
  try {
    switch (type) {
      case OnTrackPickupType::Chest: {
        DB* db = DI::DependencyInjector::Resolve<DB>();
        const ChestTypeMeta* chest = db ? db->GetChestTypeById(chestDictId) : nullptr;
        // Caught by the handler below, so an unknown chest id or an absent database ends as a log
        // entry and an empty message.
        if (!chest) throw std::runtime_error("Cant find chest type with id = " + std::to_string(chestDictId));
        return ExtensionsCommon::TryFormat("{0} {1} was picked up!", chest->GetLocalizedName(),
                                           chest->GetChestLeagueName());
      }
      case OnTrackPickupType::HardMoney:
        // Exactly 1 takes the singular wording; 0 and 5 both take the plural.
        if (hardMoneyAmount == 1) return ExtensionsCommon::TryFormat("{0} gem was picked up!", 1);
        return ExtensionsCommon::TryFormat("{0} gems were picked up!", hardMoneyAmount);
      case OnTrackPickupType::SoftMoney:
        return ExtensionsCommon::TryFormat("{0} coins were picked up!", softMoneyAmount);
      default:
        return {};
    }
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  } catch (...) {
    eng::Log::Exception(std::current_exception());
  }
  return {};
}

}  // namespace game
