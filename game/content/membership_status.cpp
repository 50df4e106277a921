/*
 * Holds one replaceable membership callback and forwards questions to it, keeping "no callback"
 * apart from "no".
 */
#include "game/content/membership_status.h"

#include <utility>
#include "engine/core/services.h"

namespace game {
namespace {
MembershipStatus::Query& InstalledQuery() {
  static MembershipStatus::Query query;
  return query;
}
}  // namespace

void MembershipStatus::SetQuery(Query query) { InstalledQuery() = std::move(query); }

std::optional<bool> MembershipStatus::IsSubscriptionActive() {
  const Query& query = InstalledQuery();
  if (!query) return std::nullopt;
  return query();
}

}  // namespace game

// Hooks into the Game reset stage, removing the callback so that answers become unknown again.
KV_JOIN_RESET("membership query", eng::ResetOrder::Game, [] { game::MembershipStatus::SetQuery({}); });
