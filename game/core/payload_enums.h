#pragma once
// Enumerations that travel as int keys of the protocol's payloads and that the game dictionary's
// records share (so they sit below both). Values outside the named ones are kept as received and
// written back unchanged.
#include <cstdint>

#include "engine/core/enum_table.h"

namespace game {

/// Kind of an online ride: `gameMode` of battles, rooms and room lists.
enum class BattleModeType : std::int32_t {
  Unused = 0,
  LeagueDuel = 1,
  GhostRecording = 2,
  Freeride = 3,
  Grind = 4,
};
KV_ENUM(BattleModeType, Unused, LeagueDuel, GhostRecording, Freeride, Grind)

/// How a battle keeps the cars in step: tick-exact history, jitter buffer, or no opponents at all.
enum class NetworkMode : std::int32_t { Default = 0, Realtime = 1, Disabled = 2 };
KV_ENUM(NetworkMode, Default, Realtime, Disabled)

/// Kind of a player-to-player message.
enum class UserMessageType : std::int32_t {
  Unused = 0,
  DictPhrase = 1,        ///< a phrase of the dictionary
  RerideInvite = 2,      ///< an invitation to ride again
  FreeText = 3,
  FriendRideInvite = 4,
  InviteResponse = 5,    ///< an answer to an invitation
};
KV_ENUM(UserMessageType, Unused, DictPhrase, RerideInvite, FreeText, FriendRideInvite, InviteResponse)

/// The answer carried by an InviteResponse message.
enum class InviteResponseType : std::int32_t {
  Unused = 0,
  Accept = 1,
  DeclineTimeout = 2,
  DeclineManual = 3,
  DeclineBusy = 4,
};
KV_ENUM(InviteResponseType, Unused, Accept, DeclineTimeout, DeclineManual, DeclineBusy)

/// What a shop item sells (also the `type` of the dictionary's shop items).
enum class PurchaseType : std::int32_t { UNKNOWN = 0, SOFT_MONEY = 1, CHEST = 2 };
KV_ENUM(PurchaseType, UNKNOWN, SOFT_MONEY, CHEST)

/// What a prize grants (also the `type` of the dictionary's prizes).
enum class PrizeType : std::int32_t { SoftMoney = 0, HardMoney = 1, Chest = 2, Car = 3, BattlePassExp = 4 };
KV_ENUM(PrizeType, SoftMoney, HardMoney, Chest, Car, BattlePassExp)

}  // namespace game
