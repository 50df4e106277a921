#pragma once
// Whether the player's membership is active, for the dictionary records whose values depend on it.
// The game director installs the query while it lives (it answers from its wallet controller);
// without one the membership counts as unknown and the records use their plain values.
#include <functional>
#include <optional>

namespace game {

class MembershipStatus {
 public:
  using Query = std::function<bool()>;

  /// Installs the query; an empty one removes it.
  static void SetQuery(Query query);
  /// The query's answer; none while no query is installed.
  static std::optional<bool> IsSubscriptionActive();
};

}  // namespace game
