/*
 * Resolves a chest type's display texts and its opening time, looking up the league and the
 * membership percent in the shared DB at call time; without a DB, the league name is empty and the
 * opening time stays unshortened.
 */
#include "game/content/chest_type_meta.h"

#include "engine/data/number_format.h"
#include "game/content/db.h"
#include "game/content/membership_status.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"

namespace game {

std::string ChestTypeMeta::GetLocalizedName() const { return LocalizationManager::GetLocale(name); }

std::string ChestTypeMeta::GetChestLeagueName() const {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  const LeagueMeta* league = db ? db->GetLeagueById(lootCardsLeague) : nullptr;
  return league ? league->GetLocalizedName() : std::string();
}

int ChestTypeMeta::GetUnlockTimeSecSuscriptionDepends() const {
  const std::optional<bool> membership = MembershipStatus::IsSubscriptionActive();
  // An unknown membership state counts as inactive, so the full time applies.
  if (!membership || !*membership) return unlockTimeSec;
  DB* db = DI::DependencyInjector::Resolve<DB>();
  if (!db || !db->dataHolder()) return unlockTimeSec;
  const CommonSettings* settings = db->GetCommonSettings();
  if (!settings) return unlockTimeSec;
  const float coef = ExtensionsCommon::IntPercentToFloatCoef(settings->subscriptionChestOpenTimePercent);
  const float shortened = float(unlockTimeSec) * coef;
  // At 50 percent, 45 s becomes 22.5 and rounds to 22, while 47 s becomes 23.5 and rounds to 24.
  return int(eng::RoundHalfToEven(shortened));
}

}  // namespace game
