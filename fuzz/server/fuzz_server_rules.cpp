// Fuzzes the server's account rules with request payloads from the network. The first input byte
// picks the rule (the row of the rules table); the rest is one encoded typed object, the request.
// Every rule must answer without crashing; a rule that reports no change must leave the account
// exactly as it was (a refusal is never applied), and the wallet never goes negative.
//
// Seeds in fuzz/corpus/server_rules/: a rule index byte and a request object. The account holds
// chests, an ad handed out, daily quests, a completed quest and battle-pass experience.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>

#include "engine/net/codec.h"
#include "server/game_rules.h"
#include "server/quest_book.h"

namespace {

struct World {
  game::DB db;
  kvserver::ServerSettings settings;
  eng::net::Bytes account;
  World() {
    std::ifstream f(KV_SOURCE_DIR "/assets/Dictionary/dictionaries_korvessa.json");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!db.FinishLoadDictionaries(text)) std::abort();
    db.dataHolder()->battlePass->initialize();
    settings.startSoft = 100000;
    settings.startHard = 1000;
    kvserver::Account a = kvserver::NewAccount(db, settings, 1'700'000'000'000);
    for (int slot : {3, 4}) {
      auto chest = std::make_shared<kvserver::Protocol::ChestProxy>();
      chest->slotId = slot;
      chest->dictId = slot;
      a.state.chests.push_back(chest);
    }
    a.pendingAdId = 77;
    // Daily quests, a completed rating quest and battle-pass experience into the ad levels, so
    // that the claims have something to pay.
    std::mt19937_64 rng(1);
    kvserver::RollDailyQuestsIfDue(a, db, rng, 1'700'000'000'000);
    kvserver::AdvanceQuests(a, db, game::QuestCounterType::RateGame, 1);
    kvserver::AddPassExperience(a, db, 5'300);
    account = a.Encode();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size < 1) return 0;
  auto rules = kvserver::RulesTable();
  const auto& rule = rules[data[0] % rules.size()];
  eng::net::TypedObject request;
  try {
    request = eng::net::DecodeObject(std::span(data + 1, size - 1));
  } catch (const std::exception&) {
    return 0;
  }
  kvserver::Account account = kvserver::Account::Decode(1, "fuzz", world.account);
  std::mt19937_64 rng(1);
  const std::int64_t now = 1'700'000'000'000 + static_cast<std::int64_t>(size % 7) * 3'600'000;
  kvserver::RuleContext ctx{account, world.db, world.settings, now, rng};
  kvserver::RuleOutcome out = rule.apply(ctx, request);
  if (!out.changed && account.Encode() != world.account) std::abort();
  if (account.state.moneyState->soft < 0 || account.state.moneyState->hard < 0) std::abort();
  (void)eng::net::EncodeObject(out.answer);
  for (const auto& e : out.events) (void)eng::net::EncodeObject(e.params);
  return 0;
}
