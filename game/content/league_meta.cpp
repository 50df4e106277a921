/*
 * Builds a league's display texts by looking up localisation keys taken from its name, id or type.
 */
#include "game/content/league_meta.h"

#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"

namespace game {

std::string LeagueMeta::GetLocalizedName() const { return LocalizationManager::GetLocale(name); }

std::string LeagueMeta::GetLocalizedNameById() const {
  return ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("league_name_by_id"), std::to_string(id));
}

std::string LeagueMeta::GetLeagueTypeLocaleKey() const {
  // The key uses the enumerator's number, so renumbering LeagueType changes it: PRO gives
  // "league_type_2".
  return "league_type_" + std::to_string(eng::EnumToInt(leagueType));
}

std::string LeagueMeta::GetLeagueTypeLocalized() const {
  return LocalizationManager::GetLocale(GetLeagueTypeLocaleKey());
}

}  // namespace game
