/*
 * Gathers the declared names in a function-local list, created on first use so that static
 * initialisers in other source files can add to it in any order; repeated names are kept.
 */
#include "game/core/panel_names.h"

namespace game {
namespace {

std::vector<PanelNameUse>& uses() {
  static std::vector<PanelNameUse> list;  // filled at static initialisation, constant afterwards
  return list;
}

}  // namespace

int PanelNames::Declare(std::string_view user, std::span<const std::string_view> names) {
  for (std::string_view n : names) uses().push_back({std::string(user), std::string(n)});
  return int(names.size());
}

const std::vector<PanelNameUse>& PanelNames::declared() { return uses(); }

}  // namespace game
