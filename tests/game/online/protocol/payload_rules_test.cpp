// The reading and writing rules of payloads: strict kinds, absent keys, failures of the whole
// outermost payload, the car-state bytes, the list helpers, the field constructors of the payloads the
// game sends, and the one shared empty payload.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "game/online/protocol/protocol.h"
#include "tests/game/online/protocol/payload_test_support.h"

namespace {

using game::Protocol;
using payload_test::Bytes;
using payload_test::EditAt;
using payload_test::Filled;
using payload_test::TypedArray;
using payload_test::TypedKind;
using payload_test::TypedObject;

/// Reads `object` as a P and writes the result again; rethrows the reader's error.
template <class P>
TypedObject ReadAndRewrite(const TypedObject& object) {
  // The dereferenced object is copied into the return value before the temporary payload and its
  // shared pointer go away. If the constructor throws, nothing is written.
  return *P(object).toServerObject();
}

template <class P>
TypedObject FilledObject() {
  // The object comes from the payload's own writer, so the rows below need no hand-written list of
  // keys for each payload.
  return *Filled<P>().toServerObject();
}

// Two plain function pointers hide the payload type, so that rows about different payloads fit in
// one array and one loop can run them.
struct Payload {
  TypedObject (*filled)();
  TypedObject (*readAndRewrite)(const TypedObject&);
};
template <class P>
constexpr Payload Of() {
  // Naming Of<P>() in a row is what instantiates both functions for P; the addresses are
  // constants, so the table needs no set-up code.
  return {&FilledObject<P>, &ReadAndRewrite<P>};
}

// The Put edits replace the value under a key with one of another kind. AddUnknown differs from
// PutLong only in how the test treats it: its path must name a key the payload does not have, and
// the expected result is then the object without it.
enum class Edit { Remove, PutInt, PutLong, PutBool, PutString, PutObject, PutArray, PutEmptyArray, AddUnknown };

// The callback gets the object that directly holds the last key of the path. For "cars[1].dictId"
// that is the second car with the key "dictId", so one switch serves top-level and nested edits.
void Apply(TypedObject& object, std::string_view path, Edit edit) {
  EditAt(object, path, [edit](TypedObject& holder, std::string_view key) {
    switch (edit) {
      case Edit::Remove: holder.Remove(key); break;
      // The number 7 fits an int as well as a long, so a failed read can only be due to the kind
      // and not to the range.
      case Edit::PutInt: holder.PutInt(key, 7); break;
      case Edit::PutLong: holder.PutLong(key, 7); break;
      case Edit::PutBool: holder.PutBool(key, true); break;
      case Edit::PutString: holder.PutString(key, "7"); break;
      case Edit::PutObject: holder.PutObject(key, TypedObject()); break;
      // The array holds one empty object. Under an object key it is simply the wrong kind; under a
      // real list key such as "chests" the reader gets as far as element 0 and fails there on its
      // first missing object.
      case Edit::PutArray: holder.PutArray(key, TypedArray().Add(TypedObject())); break;
      case Edit::PutEmptyArray: holder.PutArray(key, TypedArray()); break;
      case Edit::AddUnknown: holder.PutLong(key, 99); break;
    }
  });
}

// One row is one edit of one payload with its full result. The error text is compared as a whole,
// which pins the outermost payload's name, the path, the kind asked for and the kind found.
struct RuleCase {
  const char* name;
  Payload payload;
  const char* path;
  Edit edit;
  /// Empty: the read succeeds. Otherwise the exact what() of the PayloadError.
  const char* error;
};

// A received object with all keys of its payload, filled with non-default values, changed at one path.
const RuleCase kRuleCases[] = {
    // Kinds are strict: no widening, narrowing or conversion.
    {"int under a long key", Of<Protocol::PingProxy>(), "t", Edit::PutInt,
     "Protocol.PingProxy: \"t\" read as long but holds int"},
    {"long under an int key", Of<Protocol::IdProxy>(), "id", Edit::PutLong,
     "Protocol.IdProxy: \"id\" read as int but holds long"},
    {"user info league must be a long", Of<Protocol::UserInfoProxy>(), "league", Edit::PutInt,
     "Protocol.UserInfoProxy: \"league\" read as long but holds int"},
    {"int under a bool key", Of<Protocol::ForceReconnectProxy>(), "immediate", Edit::PutInt,
     "Protocol.ForceReconnectProxy: \"immediate\" read as bool but holds int"},
    {"int under a float key", Of<Protocol::BattleResultProxy>(), "time", Edit::PutInt,
     "Protocol.BattleResultProxy: \"time\" read as float but holds int"},
    {"int under a string key", Of<Protocol::SuccessProxy>(), "error", Edit::PutInt,
     "Protocol.SuccessProxy: \"error\" read as string but holds int"},
    {"string under a bytes key", Of<Protocol::FullDecalDataProxy>(), "data", Edit::PutString,
     "Protocol.FullDecalDataProxy: \"data\" read as bytes but holds string"},
    {"quest id as an int instead of an object", Of<Protocol::QuestStatusProxy>(), "questDictId", Edit::PutInt,
     "Protocol.QuestStatusProxy: \"questDictId\" read as object but holds int"},
    {"object under a list key", Of<Protocol::UserStateProxy>(), "cars", Edit::PutObject,
     "Protocol.UserStateProxy: \"cars\" read as array but holds object"},
    {"list under an object key", Of<Protocol::PurchaseResultProxy>(), "chestLoot", Edit::PutArray,
     "Protocol.PurchaseResultProxy: \"chestLoot\" read as object but holds array"},
    // Absent objects and lists fail the whole payload, whatever `success` says.
    {"user state without its battle pass", Of<Protocol::UserStateProxy>(), "battlePassState", Edit::Remove,
     "Protocol.UserStateProxy: \"battlePassState\" read as object but is absent"},
    {"user state without its daily quests", Of<Protocol::UserStateProxy>(), "dailyQuests", Edit::Remove,
     "Protocol.UserStateProxy: \"dailyQuests\" read as array but is absent"},
    {"daily bonus without its car", Of<Protocol::DailyBonusResultProxy>(), "addedCar", Edit::Remove,
     "Protocol.DailyBonusResultProxy: \"addedCar\" read as object but is absent"},
    {"battle reward without its ad reward", Of<Protocol::BattleRewardProxy>(), "pendingAdReward", Edit::Remove,
     "Protocol.BattleRewardProxy: \"pendingAdReward\" read as object but is absent"},
    {"re-roll answer without its quests", Of<Protocol::DailyQuestsRefreshResProxy>(), "dailies", Edit::Remove,
     "Protocol.DailyQuestsRefreshResProxy: \"dailies\" read as object but is absent"},
    // A failure deep inside fails the outermost payload and names the way to it.
    {"bad key in a list element", Of<Protocol::UserStateProxy>(), "cars[1].dictId", Edit::PutLong,
     "Protocol.UserStateProxy: \"cars[1].dictId\" read as int but holds long"},
    {"bad key in a nested list element", Of<Protocol::UserStateProxy>(), "battlePassState.cumulativeBonus[0].type",
     Edit::PutString,
     "Protocol.UserStateProxy: \"battlePassState.cumulativeBonus[0].type\" read as int but holds string"},
    {"absent object in a nested object", Of<Protocol::DailyBonusResultProxy>(), "addedCar.newCar", Edit::Remove,
     "Protocol.DailyBonusResultProxy: \"addedCar.newCar\" read as object but is absent"},
    {"empty object as a list element", Of<Protocol::SeasonRewardProxy>(), "chests", Edit::PutArray,
     "Protocol.SeasonRewardProxy: \"chests[0].moneyState\" read as object but is absent"},
    // Absent scalars read as their kind's default; extra keys change nothing; empty lists stay empty.
    {"absent bool", Of<Protocol::UserStateProxy>(), "hasMadeFbLike", Edit::Remove, ""},
    {"absent int", Of<Protocol::UserStateProxy>(), "rating", Edit::Remove, ""},
    {"absent long", Of<Protocol::UserStateProxy>(), "nextFreeChestIn", Edit::Remove, ""},
    {"absent string", Of<Protocol::UserStateProxy>(), "name", Edit::Remove, ""},
    {"absent float", Of<Protocol::Vector3Proxy>(), "y", Edit::Remove, ""},
    {"absent bytes", Of<Protocol::FullDecalDataProxy>(), "data", Edit::Remove, ""},
    {"absent int in a list element", Of<Protocol::UserStateProxy>(), "cars[0].level", Edit::Remove, ""},
    {"unknown key", Of<Protocol::MoneyStateProxy>(), "bonus", Edit::AddUnknown, ""},
    {"unknown key in a nested object", Of<Protocol::UserStateProxy>(), "moneyState.bonus", Edit::AddUnknown, ""},
    {"empty list", Of<Protocol::BuyCustomizationArrayResultProxy>(), "customization", Edit::PutEmptyArray, ""},
};

// Each row starts from a filled object, makes one edit and reads the result. A failing row must
// throw the exact text; a succeeding row is written again and compared with what the edit should
// leave behind.
TEST(PayloadRulesTest, StrictKindsAbsentKeysAndWholePayloadFailures) {
  // Opened before the loop, so the check at the end covers failing reads as well as successful
  // ones.
  eng::LogCapture log;
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(c.name);
    // Kept untouched beside the edited copy, because the expected result of a removed or unknown
    // key is built from it.
    const TypedObject original = c.payload.filled();
    TypedObject received = original;
    Apply(received, c.path, c.edit);
    // Guards the table itself: an edit that changed nothing would let a row that expects success
    // pass without testing its rule.
    ASSERT_NE(received, original);
    if (*c.error) {
      try {
        c.payload.readAndRewrite(received);
        ADD_FAILURE() << "read did not fail";
      } catch (const Protocol::PayloadError& e) {
        // Only PayloadError is caught, so any other exception type from a reader fails the test
        // instead of passing for the expected one.
        EXPECT_STREQ(e.what(), c.error);
      }
      continue;
    }
    TypedObject rewritten;
    ASSERT_NO_THROW(rewritten = c.payload.readAndRewrite(received));
    // What the read payload writes: the received keys, except that an absent scalar comes back as its
    // default in its place, and an unknown key is dropped.
    TypedObject expected = received;
    if (c.edit == Edit::Remove) {
      // The removed key is gone from the received object, so its kind has to be looked up in the
      // original. Removing "rating", for example, finds an int there and expects the int default
      // under that key in the output.
      expected = original;
      EditAt(expected, c.path, [](TypedObject& holder, std::string_view key) {
        payload_test::PutDefault(holder, key, *holder.KindOf(key));
      });
    } else if (c.edit == Edit::AddUnknown) {
      // The original never had the extra key, so it is exactly what a reader that drops unknown
      // keys writes back. Edits not named in these branches, such as the empty list, must come
      // back as received.
      expected = original;
    }
    EXPECT_EQ(rewritten, expected) << rewritten.Dump();
  }
  // Payload code never logs; failures are for the caller to report.
  EXPECT_TRUE(log.entries().empty());
}

// Builds about the smallest user state that can be read: its lists and nested objects have to be
// present, since an absent one fails the payload, while nearly all scalars are left out.
TEST(PayloadRulesTest, AbsentScalarsGiveDefaultFields) {
  TypedObject received;
  received.PutArray("specialOffers", {}).PutArray("slots", {}).PutArray("chests", {}).PutArray("cards", {});
  received.PutArray("cars", {}).PutArray("customizations", {}).PutArray("dailyQuests", {});
  // This nested payload is filled, in contrast to the others, so that the last check can show that
  // real nested data gets through next to the defaults.
  received.PutObject("subscriptionStatus", FilledObject<Protocol::SubscriptionStatusProxy>());
  // One scalar is given and "hard" is left out, so the checks below can tell a value that was read
  // from a default within the same object.
  received.PutObject("moneyState", TypedObject().PutInt("soft", -1));
  // An empty object is enough here, while the battle pass on the next line needs its list: the
  // rule for absent keys holds inside nested payloads too.
  received.PutObject("serverSeasonState", TypedObject());
  received.PutObject("battlePassState", TypedObject().PutArray("cumulativeBonus", {}));
  const Protocol::UserStateProxy state(received);
  EXPECT_EQ(state.id, 0);
  // An absent string becomes an empty optional rather than an empty text, unlike the numbers,
  // which become 0 and can no longer be told from a 0 that was sent.
  EXPECT_FALSE(state.name.has_value());
  EXPECT_FALSE(state.hasMadeFbLike);
  EXPECT_EQ(state.nextDailyBonusIn, 0);
  EXPECT_EQ(state.moneyState->soft, -1);  // read as written; only the wallet ignores -1
  EXPECT_EQ(state.moneyState->hard, 0);
  EXPECT_TRUE(state.cars.empty());
  ASSERT_NE(state.battlePassState, nullptr);
  EXPECT_TRUE(state.battlePassState->cumulativeBonus.empty());
  EXPECT_EQ(state.subscriptionStatus->addedCars.size(), 2u);
}

// ---- car-state bytes ----

TypedObject PlayerState(bool netfail, std::optional<std::size_t> bytes) {
  // No value for bytes leaves the "data" key out altogether, whereas 0 writes an empty buffer. The
  // reader reports the two differently, so the cases need both.
  TypedObject state;
  state.PutInt("pNum", 1).PutInt("lag", 3).PutBool("netfail", netfail);
  if (bytes) state.PutBytes("data", Bytes(*bytes, 0xab));
  return state;
}

// A player state needs at least 57 bytes of car state unless its net-failure flag is set. The rows
// step around that limit and then repeat the short and the absent buffer with the flag on.
TEST(PayloadRulesTest, CarStateBytesMustHoldAWholeState) {
  struct Case {
    const char* name;
    bool netfail;
    std::optional<std::size_t> bytes;
    const char* error;  // empty: read
  };
  // 57 is the smallest accepted size and 64 shows that extra bytes are allowed. 56 and 0 fail with
  // the size found, absent bytes fail as none, and with the flag set even 3 bytes are read.
  const Case cases[] = {
      {"whole state", false, 57, ""},
      {"longer buffer", false, 64, ""},
      {"one byte short", false, 56, "Protocol.WorldStateArrayProxy: \"a[0].a[1].data\" holds 56 bytes; a car "
                                    "state needs 57"},
      {"empty buffer", false, 0, "Protocol.WorldStateArrayProxy: \"a[0].a[1].data\" holds 0 bytes; a car "
                                 "state needs 57"},
      {"absent bytes", false, std::nullopt,
       "Protocol.WorldStateArrayProxy: \"a[0].a[1].data\" is none; a car state needs 57 bytes"},
      {"net failure without bytes", true, std::nullopt, ""},
      {"net failure with short bytes", true, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One batch: a good tick, then a tick whose second player state is the case.
    TypedArray players;
    players.Add(PlayerState(false, 57)).Add(PlayerState(c.netfail, c.bytes));
    TypedArray ticks;
    ticks.Add(TypedObject().PutInt("t", 4).PutArray("a", TypedArray().Add(PlayerState(false, 57))));
    ticks.Add(TypedObject().PutInt("t", 5).PutArray("a", players));
    TypedArray ordered;
    // The tick under test is put first although its number is higher (5 before 4). That is why the
    // errors say a[0].a[1], the first tick and its second player, and it shows that the reader
    // does not sort by tick.
    ordered.Add(ticks.At(1)).Add(ticks.At(0));
    const TypedObject batch = TypedObject().PutArray("a", ordered);
    if (*c.error) {
      try {
        // The variable needs its name: the type followed by just (batch) would be parsed as the
        // declaration of a new variable called batch, and nothing would be read.
        Protocol::WorldStateArrayProxy read(batch);
        ADD_FAILURE() << "read did not fail";
      } catch (const Protocol::PayloadError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
      continue;
    }
    const Protocol::WorldStateArrayProxy read(batch);
    ASSERT_EQ(read.a.size(), 2u);
    EXPECT_EQ(read.a[0]->t, 5);  // array order, whatever the ticks
    const Protocol::PlayerStateProxy& state = *read.a[0]->a[1];
    EXPECT_EQ(state.netfail, c.netfail);
    // Under a net failure the absent buffer stays absent and is not turned into an empty one, so
    // later code can still tell the two apart.
    EXPECT_EQ(state.data.has_value(), c.bytes.has_value());
    if (c.bytes) {
      // The size comes back unchanged: the 64-byte buffer is not trimmed to 57 and the 3-byte one
      // is not padded.
      EXPECT_EQ(state.data->size(), *c.bytes);
    }
  }

  // The car states the game sends carry no net-failure flag: their bytes are always needed.
  const auto carStates = [](std::optional<std::size_t> bytes) {
    TypedObject state = TypedObject().PutInt("t", 9);
    if (bytes) state.PutBytes("d", Bytes(*bytes, 1));
    return TypedObject().PutArray("a", TypedArray().Add(state));
  };
  // The same limit from both sides: 57 bytes are read, while 56 and none throw. Only the error
  // type is checked here, as the wording is pinned by the table above.
  EXPECT_EQ(Protocol::CarStateArrayProxy(carStates(57)).a.at(0)->d->size(), 57u);
  EXPECT_THROW(Protocol::CarStateArrayProxy{carStates(56)}, Protocol::PayloadError);
  EXPECT_THROW(Protocol::CarStateArrayProxy{carStates(std::nullopt)}, Protocol::PayloadError);
}

// ---- list helpers and writing ----

TEST(PayloadRulesTest, ListsTravelAsArraysOfOneObjectPerElement) {
  const Protocol::IdArrayProxy ids(
      {std::make_shared<Protocol::IdProxy>(4), std::make_shared<Protocol::IdProxy>(7)});
  TypedObject expected;
  // Each id travels as an object with a single key and not as a bare number, and 4 stays before 7
  // as in the list that was passed in.
  expected.PutArray("ids", TypedArray().Add(TypedObject().PutInt("id", 4)).Add(TypedObject().PutInt("id", 7)));
  EXPECT_EQ(*ids.toServerObject(), expected);

  // serverToProxyList: one element constructor call per element, in array order.
  TypedArray array;
  // The order 3, 1, 2 is neither rising nor falling, so a helper that sorted or reversed the
  // elements would be noticed.
  for (int id : {3, 1, 2}) array.Add(TypedObject().PutInt("id", id));
  // Being static, the vector can be used in the lambda without a capture. It also outlives the
  // test body, so it is cleared for the case that the test is run repeatedly in one process.
  static std::vector<int> seen;
  seen.clear();
  const auto list = Protocol::serverToProxyList<Protocol::IdProxy>(array, [](const TypedObject& o) {
    seen.push_back(o.GetInt("id"));
    return std::make_shared<Protocol::IdProxy>(o);
  });
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2]->id, 2);
  EXPECT_TRUE(Protocol::serverToProxyList<Protocol::IdProxy>(TypedArray()).empty());
  // Writing the list again must give the array it was read from, which ties the two helpers
  // together as inverses for this payload.
  EXPECT_EQ(Protocol::proxyListToServer(list), array);

  // A bad element fails the whole list and is named by its index.
  array.Add(TypedObject().PutLong("id", 5));
  try {
    // Here no element constructor is passed, so the default one is used. Three good elements come
    // before the bad one, hence index 3. The helper has no payload around it, so the path starts
    // with the bracket and the error names the element's type.
    Protocol::serverToProxyList<Protocol::IdProxy>(array);
    ADD_FAILURE() << "read did not fail";
  } catch (const Protocol::PayloadError& e) {
    EXPECT_STREQ(e.what(), "Protocol.IdProxy: \"[3].id\" read as int but holds long");
    // payload() gives the bare type name, while what() puts "Protocol." in front of it; code that
    // compares names has to use the right form.
    EXPECT_EQ(e.payload(), "IdProxy");
    EXPECT_EQ(e.path(), "[3].id");
  }
}

TEST(PayloadRulesTest, NoneObjectsAndListElementsCannotBeWritten) {
  // The first purchase is complete and only the second lacks its customization, so the error must
  // carry index 1 and not just the name of the list.
  Protocol::BuyCustomizationArrayProxy purchase(
      {std::make_shared<Protocol::BuyCustomizationProxy>(
           true, std::make_shared<Protocol::CustomizationProxy>(12, 3)),
       std::make_shared<Protocol::BuyCustomizationProxy>(false, nullptr)});
  try {
    // Building the payload with a null object is allowed; the failure comes only when it is
    // written.
    purchase.toServerObject();
    ADD_FAILURE() << "write did not fail";
  } catch (const Protocol::PayloadError& e) {
    EXPECT_STREQ(e.what(),
                 "Protocol.BuyCustomizationArrayProxy: \"toBuy[1].customization\" is none; an object cannot be "
                 "written as none");
  }
  // Now the element itself is null instead of an object inside it. Both the payload's writer and
  // the list helper called directly have to refuse it.
  purchase.toBuy[1] = nullptr;
  EXPECT_THROW(purchase.toServerObject(), Protocol::PayloadError);
  EXPECT_THROW(Protocol::proxyListToServer(purchase.toBuy), Protocol::PayloadError);
}

// ---- field constructors of the payloads the game sends ----

TEST(PayloadRulesTest, FieldConstructorsTakeTheFieldsInTableOrder) {
  // The case keeps the written object and not the payload: the payloads are temporaries that are
  // gone once the table is built, and the shared pointer keeps their output alive.
  struct Case {
    const char* name;
    std::shared_ptr<const TypedObject> built;
    TypedObject expected;
  };
  // All eight values differ, so two swapped arguments would show up in the tutorial row: 3 belongs
  // under "driftZoneHits" and 2 under "lapsRidden".
  const auto card = std::make_shared<Protocol::BattleResultProxy>(1200, 4, 61.5f, 310, 40, 3, 2, 1800);
  // The expected objects are written by hand so that keys, kinds and enum numbers are fixed
  // independently of the payload code: RerideInvite is sent as 2, Freeride as 3 and Grind as 4.
  // The player ids of 8'000'000'001 and 8'000'000'002 do not fit in 32 bits, so a constructor or
  // writer that narrowed them to an int would change the value.
  const Case cases[] = {
      {"customisation change", Protocol::ChangeCustomizationProxy(11, 21, 22, 31, 41, 42, -1).toServerObject(),
       TypedObject()
           .PutInt("carId", 11)
           .PutInt("frontRimDictId", 21)
           .PutInt("rearRimDictId", 22)
           .PutInt("bodyColorDictId", 31)
           .PutInt("frontWheelColorId", 41)
           .PutInt("rearWheelColorId", 42)
           .PutInt("smokeDictId", -1)},
      {"suspension change", Protocol::ChangeSuspensionProxy(11, 150, 160, -20, -30).toServerObject(),
       TypedObject()
           .PutInt("carId", 11)
           .PutInt("frontSuspensionRange", 150)
           .PutInt("rearSuspensionRange", 160)
           .PutInt("frontAxelCamber", -20)
           .PutInt("rearAxelCamber", -30)},
      {"rematch invitation",
       Protocol::SendMessageProxy(game::UserMessageType::RerideInvite, game::InviteResponseType::Unused, 0,
                                  8'000'000'001, "test")
           .toServerObject(),
       TypedObject()
           .PutInt("type", 2)
           .PutInt("inviteResponse", 0)
           .PutInt("phraseDictId", 0)
           .PutLong("targetPlayerId", 8'000'000'001)
           .PutString("freeText", "test")},
      {"grind room",
       Protocol::CreateCustomBattleProxy(
           5, std::make_shared<Protocol::BattleSettingsProxy>(true, game::BattleModeType::Grind, "Alex",
                                                              std::string(), 2, true, 14))
           .toServerObject(),
       TypedObject().PutInt("carDictId", 5).PutObject("settings", TypedObject()
                                                                      .PutBool("nonPublic", true)
                                                                      .PutInt("gameMode", 4)
                                                                      .PutString("name", "Alex")
                                                                      .PutString("password", "")
                                                                      .PutInt("maxPlayers", 2)
                                                                      .PutBool("collisions", true)
                                                                      .PutInt("trackId", 14))},
      {"room list page",
       Protocol::ListCustomBattlesProxy(game::BattleModeType::Freeride, true, false, "dr", 3).toServerObject(),
       TypedObject()
           .PutInt("gameMode", 3)
           .PutBool("onlyNotFull", true)
           .PutBool("onlyNoPassword", false)
           .PutString("namePart", "dr")
           .PutInt("page", 3)},
      {"tutorial result", Protocol::TutorialBattleResultProxy(7, 5, card).toServerObject(),
       TypedObject().PutInt("trackId", 7).PutInt("carId", 5).PutObject("result", TypedObject()
                                                                                     .PutInt("dp", 1200)
                                                                                     .PutInt("comboPoints", 4)
                                                                                     .PutFloat("time", 61.5f)
                                                                                     .PutInt("lastDataId", 310)
                                                                                     .PutInt("driftTimeSec", 40)
                                                                                     .PutInt("driftZoneHits", 3)
                                                                                     .PutInt("lapsRidden", 2)
                                                                                     .PutInt("rodeDistanceMeters",
                                                                                             1800))},
      {"quest progress", Protocol::QuestProgressReqProxy(14, 1).toServerObject(),
       TypedObject().PutInt("counterType", 14).PutInt("addedProgress", 1)},
      {"decal request", Protocol::DecalRequestProxy(8'000'000'002, 6).toServerObject(),
       TypedObject().PutLong("userId", 8'000'000'002).PutInt("carId", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The objects are compared by content; on a mismatch the dump shows what was really built.
    EXPECT_EQ(*c.built, c.expected) << c.built->Dump();
  }
}

// ---- the empty payload ----

TEST(PayloadRulesTest, EmptyProxyIsOneSharedPayloadWithOneSharedObject) {
  // The checks below compare addresses, since equal contents would not prove that one object is
  // shared.
  const std::shared_ptr<Protocol::EmptyProxy>& instance = Protocol::EmptyProxy::instance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance.get(), Protocol::EmptyProxy::instance().get());
  // Held as the base type, as code that handles payloads in general would hold it, so the virtual
  // call has to lead to the same shared object.
  const std::shared_ptr<Protocol::BaseProxy> asBase = instance;
  const auto first = asBase->toServerObject();
  EXPECT_EQ(first.get(), asBase->toServerObject().get());
  EXPECT_EQ(first.get(), Protocol::EmptyProxy::emptyServerObject().get());
  // A separately made EmptyProxy also hands out the shared object, so sharing does not depend on
  // going through instance().
  EXPECT_EQ(first.get(), Protocol::EmptyProxy().toServerObject().get());
  EXPECT_TRUE(first->empty());
}

TEST(PayloadRulesTest, ToStringIsTheOneLineDumpOfTheWrittenObject) {
  const Protocol::MoneyStateProxy money(120, 5, 3);
  // Equality alone would also hold if both texts were empty or both had line breaks. The next two
  // checks rule that out by looking for a newline and for a key that must appear.
  EXPECT_EQ(money.ToString(), money.toServerObject()->DumpLine());
  EXPECT_EQ(money.ToString().find('\n'), std::string::npos) << "one log line";
  EXPECT_NE(money.ToString().find("soft"), std::string::npos);
}

}  // namespace
