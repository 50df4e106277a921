#include "server/account.h"

#include "engine/net/codec.h"

namespace kvserver {

namespace {

// Typed objects are keyed by strings, so a map with integer keys is stored as an array of k and v
// pairs, in ascending key order.
eng::net::TypedArray WriteTimes(const std::map<std::int32_t, std::int64_t>& times) {
  eng::net::TypedArray a;
  for (const auto& [k, v] : times) {
    eng::net::TypedObject o;
    o.PutInt("k", k).PutLong("v", v);
    a.Add(std::move(o));
  }
  return a;
}

// If a key occurs twice, the later entry wins.
std::map<std::int32_t, std::int64_t> ReadTimes(const eng::net::TypedArray& a) {
  std::map<std::int32_t, std::int64_t> m;
  for (const auto& o : a) m[o.GetInt("k")] = o.GetLong("v");
  return m;
}

}  // namespace

Protocol::UserStateProxy Account::StateForClient(std::int64_t nowMs) const {
  // A deep copy through the writer, so that the caller may change it freely.
  Protocol::UserStateProxy s(game::payload_io::Write(state));
  s.id = id;
  // Every car of the account is the account's own (the first cars are made before the account has
  // its id): the client asks for a car's decals by this owner.
  for (auto& car : s.cars)
    if (car) car->playerId = id;
  // With a timer at 5000 and now at 2000 the client gets 3000; once the time has passed it gets 0.
  // The timers and nowMs must come from the same clock.
  s.nextFreeChestIn = MsLeft(nextFreeChestAt, nowMs);
  s.nextDailyBonusIn = MsLeft(nextDailyBonusAt, nowMs);
  for (auto& chest : s.chests) {
    auto it = chestUnlockAt.find(chest->slotId);
    // Both conditions are needed: a chest that is not opening, or has no timer, keeps the time
    // left that its state already holds.
    if (chest->isOpening && it != chestUnlockAt.end()) chest->timeLeftToOpen = MsLeft(it->second, nowMs);
  }
  for (auto& offer : s.specialOffers) {
    auto it = offerEndsAt.find(offer->dictId);
    if (it != offerEndsAt.end()) offer->timeLeft = MsLeft(it->second, nowMs);
  }
  s.dailyQuestsRefreshIn = MsLeft(dailyQuestsRefreshAt, nowMs);
  // The strict comparison agrees with MsLeft: at the exact end the membership is inactive and the
  // time left is 0.
  s.subscriptionStatus->isActive = membershipEndsAt > nowMs;
  s.subscriptionStatus->endsIn = MsLeft(membershipEndsAt, nowMs);
  // A separate copy, so a change to one money state in the answer does not show up in the other.
  // Both the subscription status and the money state must be set by now, as they are used without
  // a check.
  s.subscriptionStatus->moneyState = std::make_shared<Protocol::MoneyStateProxy>(game::payload_io::Write(*s.moneyState));
  return s;
}

eng::net::Bytes Account::Encode() const {
  Protocol::UserStateProxy copy(game::payload_io::Write(state));
  FillNones(copy);
  eng::net::TypedObject srv;
  srv.PutLong("nextFreeChestAt", nextFreeChestAt)
      .PutLong("nextDailyBonusAt", nextDailyBonusAt)
      .PutInt("dailyBonusDay", dailyBonusDay)
      .PutArray("chestUnlockAt", WriteTimes(chestUnlockAt))
      .PutArray("offerEndsAt", WriteTimes(offerEndsAt))
      .PutLong("membershipEndsAt", membershipEndsAt)
      .PutInt("pendingAdId", pendingAdId)
      .PutBool("tutorialDone", tutorialDone)
      .PutBool("membershipActive", membershipActive)
      .PutLong("dailyQuestsRefreshAt", dailyQuestsRefreshAt)
      .PutLong("promoDay", promoDay);
  eng::net::TypedArray promoArray;
  for (const auto& [car, count] : promoBought) {
    eng::net::TypedObject o;
    o.PutInt("k", car).PutInt("v", count);
    promoArray.Add(std::move(o));
  }
  srv.PutArray("promoBought", std::move(promoArray));
  eng::net::TypedArray questArray;
  for (const auto& q : quests) questArray.Add(game::payload_io::Write(*q));
  srv.PutArray("quests", std::move(questArray));
  eng::net::TypedObject all;
  all.PutObject("state", game::payload_io::Write(copy)).PutObject("srv", std::move(srv));
  return eng::net::EncodeObject(all);
}

Account Account::Decode(std::int64_t id, std::string login, std::span<const std::uint8_t> bytes) {
  eng::net::TypedObject all = eng::net::DecodeObject(bytes);
  Account a;
  a.id = id;
  a.login = std::move(login);
  a.state = Protocol::UserStateProxy(all.GetObject("state"));
  FillNones(a.state);
  const eng::net::TypedObject& srv = all.GetObject("srv");
  a.nextFreeChestAt = srv.GetLong("nextFreeChestAt");
  a.nextDailyBonusAt = srv.GetLong("nextDailyBonusAt");
  a.dailyBonusDay = srv.GetInt("dailyBonusDay");
  a.chestUnlockAt = ReadTimes(srv.GetArray("chestUnlockAt"));
  a.offerEndsAt = ReadTimes(srv.GetArray("offerEndsAt"));
  a.membershipEndsAt = srv.GetLong("membershipEndsAt");
  a.pendingAdId = srv.GetInt("pendingAdId");
  a.tutorialDone = srv.GetBool("tutorialDone");
  // Keys added later: an older account file has none of them.
  a.membershipActive = srv.TryGetBool("membershipActive").value_or(false);
  a.dailyQuestsRefreshAt = srv.TryGetLong("dailyQuestsRefreshAt").value_or(0);
  a.promoDay = srv.TryGetLong("promoDay").value_or(0);
  if (const auto* bought = srv.TryGetArray("promoBought"))
    for (const auto& o : *bought) a.promoBought[o.GetInt("k")] = o.GetInt("v");
  if (const auto* qs = srv.TryGetArray("quests"))
    for (const auto& o : *qs) {
      auto q = std::make_shared<Protocol::QuestStatusProxy>(o);
      FillNones(*q);
      a.quests.push_back(std::move(q));
    }
  return a;
}

}  // namespace kvserver
