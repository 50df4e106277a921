#pragma once
// The server's account rules: one row per command that changes or reads an account, in one table
// (RulesTable). Each rule reads the request payload, checks it against the account and the game
// dictionary, and either applies it and answers with the result, or answers with a refusal (the
// result payload with success false, or the unchanged record) and changes nothing.
//
// A rule runs on the server's network thread with the account of the session; `changed` tells the
// server to commit the account before the answer is sent. Rules never log user ids.
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/typed_object.h"
#include "game/content/db.h"
#include "server/account.h"
#include "server/account_store.h"
#include "server/server_settings.h"

namespace kvserver {

struct RuleContext {
  Account& account;
  const game::DB& db;
  const ServerSettings& settings;
  std::int64_t nowMs;  ///< the server clock
  std::mt19937_64& rng;
  /// The account file, for what rules read of other accounts (stored decals); none: nothing stored.
  AccountStore* store = nullptr;
};

struct RuleEvent {
  std::string command;
  eng::net::TypedObject params;
};

struct RuleOutcome {
  eng::net::TypedObject answer;
  /// The account changed: commit it before answering.
  bool changed = false;
  /// Server events for the same session, sent after the answer (never when the commit failed).
  std::vector<RuleEvent> events;
  /// A store transaction applied by this change: committed with it, and never applied again
  /// (the commit fails when it was). Empty: none.
  std::string storeTransaction;
  /// Decals of one of the account's cars, committed with the account in one transaction.
  std::optional<StoredDecals> decals;
};

using RuleFn = RuleOutcome (*)(RuleContext& ctx, const eng::net::TypedObject& request);

struct RuleRow {
  std::string_view command;  ///< the command sent by the client
  RuleFn apply;
  std::string_view rule;     ///< what the rule does, for the documentation and the log
};

/// Every account rule.
std::span<const RuleRow> RulesTable();
/// The row of `command`; none when the command has no account rule.
const RuleRow* FindRule(std::string_view command);

/// A new account: the wallet from the settings, every car unlocked by default at level 1, the chest
/// slots of the dictionary's slot types, the first icon, the first league, the daily bonus due now.
Account NewAccount(const game::DB& db, const ServerSettings& settings, std::int64_t nowMs);

/// Money, cards and items of a chest of `chestDictId` opened for `account` (applied to it); the
/// result payload, success true.
Protocol::ChestOpeningResultProxy OpenChest(RuleContext& ctx, std::int32_t chestDictId, std::int32_t slotId);

/// Adds money to the wallet, each amount clamped into 0..INT32_MAX; soft gains count to allTimeSoftMoney.
void GiveMoney(Account& account, std::int32_t soft, std::int32_t hard, std::int32_t cup = 0);
/// A new level-1 car of `vehicle` for the account, with its default look and the dictionary's
/// default decal slots and layers (not added).
std::shared_ptr<Protocol::CarProxy> NewCar(const game::DB& db, const Account& account, const game::VehicleMeta& vehicle);

}  // namespace kvserver
