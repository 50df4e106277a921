#pragma once
// One player's account as the server keeps it: the state the client reads (a complete
// UserStateProxy) and the server's own timers, as absolute times on the server clock (ms since the
// Unix epoch). The "... in" durations of the state are derived from the timers when the state is
// sent (StateForClient) and never stored.
//
// Stored as one typed object (engine/net codec): { "state": <UserStateProxy>, "srv": { ... } }.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/net/typed_object.h"
#include "server/payload_defaults.h"

namespace kvserver {

/// Money a watched video may still add after a finished ride or mission.
struct AdBonusTicket {
  std::int32_t soft = 0;
  std::int32_t hard = 0;
};

struct Account {
  std::int64_t id = 0;        ///< the server user id (also the login answer's user id)
  std::string login;          ///< the login name (the client's user id); never logged in clear
  Protocol::UserStateProxy state;
  std::int64_t nextFreeChestAt = 0;    ///< ms epoch; 0: at once
  std::int64_t nextDailyBonusAt = 0;   ///< ms epoch
  std::int32_t dailyBonusDay = 0;      ///< index of the next daily bonus
  std::map<std::int32_t, std::int64_t> chestUnlockAt;  ///< slot id → ms epoch the opening chest unlocks
  std::map<std::int32_t, std::int64_t> offerEndsAt;    ///< offer id → ms epoch it ends
  std::int64_t membershipEndsAt = 0;   ///< ms epoch; 0: never a member
  /// The membership was active when last looked at (its end is announced once, when it passes).
  bool membershipActive = false;
  /// The statuses of the regular quests that have moved (the client makes zero statuses for the rest).
  Protocol::ProxyList<Protocol::QuestStatusProxy> quests;
  std::int64_t dailyQuestsRefreshAt = 0;  ///< ms epoch the daily quests are rolled anew; 0: at once
  /// The day (UTC days since the epoch on the server clock) of `promoBought`.
  std::int64_t promoDay = 0;
  /// Promo cards bought on `promoDay`: car id → count.
  std::map<std::int32_t, std::int32_t> promoBought;
  /// Runtime only, never stored: the session has logged in and not yet asked for its state.
  bool freshLogin = false;
  std::int32_t pendingAdId = 0;        ///< the ad handed out by "initiate_adv_request"; 0: none
  bool tutorialDone = false;
  /// Runtime only, never stored: the video bonus of the last finished mission, grind ride and
  /// league duel of this session, each taken once by its "..._ad_bonus_request"; none before.
  std::optional<AdBonusTicket> missionAdBonus;
  std::optional<AdBonusTicket> grindAdBonus;
  std::optional<AdBonusTicket> duelAdBonus;

  /// The state with every derived duration filled in for `nowMs`.
  Protocol::UserStateProxy StateForClient(std::int64_t nowMs) const;

  eng::net::Bytes Encode() const;
  /// Throws eng::net::TypedError / Protocol::PayloadError for bytes that are not an account.
  static Account Decode(std::int64_t id, std::string login, std::span<const std::uint8_t> bytes);
};

/// ms left until `at` from `now`, never negative.
inline std::int64_t MsLeft(std::int64_t at, std::int64_t now) { return at > now ? at - now : 0; }

}  // namespace kvserver
