#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/files.h"
#include "game/content/db.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::TypedObject;

class CommandsTest : public ServerFixture {
 protected:
  // The base SetUp has to come first, because the login takes its connection settings from the
  // server it leaves running.
  void SetUp() override {
    ServerFixture::SetUp();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), "driver-1")) << d_.error;
  }
  Driver d_;
};

// Takes the payload by value and moves it on, so a temporary can be written straight into a step
// table or a request.
template <class P>
TypedObject Body(P payload) {
  return WritePayload(std::move(payload));
}

/// Sends the default payload of a row and checks the answer reads as the row's payload; 1 when it
/// was answered so.
template <class Sent, class Received>
int CheckRow(Driver& d, const char* sent, const char* answer) {
  // A row without an answer command is not sent and counts 0; the expected total in the test
  // leaves such rows out too.
  if (!answer) return 0;
  SCOPED_TRACE(sent);
  TypedObject body;
  // A row whose sent type is EmptyProxy carries no payload, so its body stays the empty object.
  if constexpr (!std::is_same_v<Sent, Protocol::EmptyProxy>) body = WritePayload(Sent{});
  auto got = d.Request(sent, body, answer);
  // EXPECT and an explicit return, because the fatal ASSERT macros only work in functions that
  // return void and this one returns a count.
  EXPECT_TRUE(got.has_value()) << "no answer";
  if (!got) return 0;
  if constexpr (std::is_same_v<Received, Protocol::EmptyProxy>) {
    EXPECT_EQ(got->size(), 0u);
  } else {
    // Only the form is tested: the client's class must be able to build itself from the answer,
    // whatever values it holds.
    EXPECT_NO_THROW(Received{*got});
  }
  return 1;
}

// Every command the client sends, with the default payload of its row, is answered under the row's
// answer command with a payload that the client's own payload class reads.
TEST_F(CommandsTest, EveryRequestOfTheCommandTableIsAnsweredInTheClientsForm) {
  int answered = 0;
// The table macro expands each request row into one CheckRow call with the row's types and command
// names, while event rows expand to nothing because no request asks for them.
#define KV_CHECK_ROW(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  answered += CheckRow<Protocol::Sent, Protocol::Received>(d_, sent, received);
#define KV_SKIP_EVENT(lower, Stem, received, Received)
  KV_PROTOCOL_COMMAND_TABLE(KV_CHECK_ROW, KV_SKIP_EVENT)
#undef KV_CHECK_ROW
#undef KV_SKIP_EVENT
  int expected = 0;
  // Counts the same rows through the run-time table. A request left unanswered adds 0 to answered,
  // so it also shows up as a difference here.
  for (const auto& row : Protocol::commandTable()) expected += (!row.isEvent && !row.commandReceived.empty()) ? 1 : 0;
  EXPECT_EQ(answered, expected);
  // Default payloads name nothing the account has: nothing was taken (bonuses that need no id, like
  // the daily bonus, were granted).
  Protocol::UserStateProxy state = d_.State();
  EXPECT_GE(state.moneyState->soft, settings_.startSoft);
  EXPECT_GE(state.moneyState->hard, settings_.startHard);
  EXPECT_EQ(state.cars.size(), 1u);
}

TEST_F(CommandsTest, CarsAndShopItemsAreSoldOnlyForTheirPrice) {
  // Steps on one account, starting with 1000 soft and 50 hard.
  struct Step {
    std::string what;
    std::string command, answer;
    TypedObject body;
    bool success;
    std::int32_t soft, hard;
  };
  auto car = [](int id, bool hard) { return Body(Protocol::BuyRequestProxy(id, hard)); };
  auto item = [](int id) { return Body(Protocol::IdProxy(id)); };
  // Shop item 1 turns 1000 soft and 50 hard into 6000 and 30, then into 11000 and 10. The third
  // try needs 20 hard with 10 left and is refused. A refused row repeats the balance above it,
  // since a refusal may take nothing.
  const Step steps[] = {
      {"car 2 costs 15000 soft", "buy_car_request", "buy_car_response", car(2, false), false, 1000, 50},
      {"shop item 1: 5000 soft for 20 hard", "purchase_request", "purchase_response", item(1), true, 6000, 30},
      {"shop item 999 is unknown", "purchase_request", "purchase_response", item(999), false, 6000, 30},
      {"shop item 4, a chest for 120 hard", "purchase_request", "purchase_response", item(4), false, 6000, 30},
      {"shop item 2: 25000 soft for 90 hard", "purchase_request", "purchase_response", item(2), false, 6000, 30},
      {"shop item 1 again", "purchase_request", "purchase_response", item(1), true, 11000, 10},
      {"shop item 1 again", "purchase_request", "purchase_response", item(1), false, 11000, 10},
      {"car 999 is unknown", "buy_car_request", "buy_car_response", car(999, false), false, 11000, 10},
      {"car 1 is owned", "buy_car_request", "buy_car_response", car(1, false), false, 11000, 10},
      {"car 6 comes with the membership only", "buy_car_request", "buy_car_response", car(6, false), false, 11000, 10},
      {"car 4 is priced in hard only", "buy_car_request", "buy_car_response", car(4, false), false, 11000, 10},
      {"car 4 costs 350 hard", "buy_car_request", "buy_car_response", car(4, true), false, 11000, 10},
      {"car 5 needs 1200 cups", "buy_car_request", "buy_car_response", car(5, false), false, 11000, 10},
      {"car 2 has no hard price", "buy_car_request", "buy_car_response", car(2, true), false, 11000, 10},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    auto got = d_.Request(s.command, s.body, s.answer);
    ASSERT_TRUE(got);
    // The table mixes two commands, so the loop reads by name the fields both answers have instead
    // of building one payload class.
    bool success = got->GetBool("success");
    EXPECT_EQ(success, s.success);
    const auto& wallet = got->GetObject("moneyState");
    EXPECT_EQ(wallet.GetInt("soft"), s.soft);
    EXPECT_EQ(wallet.GetInt("hard"), s.hard);
    // Asks for the state separately, so a wallet that is right in the answer but was not changed
    // in the account is caught.
    Protocol::UserStateProxy state = d_.State();
    EXPECT_EQ(state.moneyState->soft, s.soft);
    EXPECT_EQ(state.moneyState->hard, s.hard);
  }
  // Every car row above was refused, so the account still has only the car it started with.
  EXPECT_EQ(d_.State().cars.size(), 1u);
}

class RichAccountTest : public ServerFixture {
 protected:
  // The starting money must be in settings_ before StartServer, so the settings are filled in here
  // and the base SetUp is not called. The amounts cover car 2 at 15000 soft and car 4 at 350 hard.
  void SetUp() override {
    settings_ = TestSettings(dir_.path());
    settings_.startSoft = 20000;
    settings_.startHard = 400;
    StartServer();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), "driver-2")) << d_.error;
  }
  Driver d_;
};

// Several items in one purchase, on one account (20000 soft, 400 hard, car 1 owned): each item by
// the one-item rules in the currency asked, all or nothing.
TEST_F(RichAccountTest, SeveralItemsAreBoughtTogetherOrNotAtAll) {
  struct Step {
    std::string what;
    std::vector<std::tuple<int, int, bool>> items;  // (item, car, pay hard)
    bool success;
    std::int32_t soft, hard;
    // Items in the state after the step. The account starts with none, so the count grows by two
    // with each successful row.
    std::size_t owned;
  };
  // Items 103 and 302 cost 4000 soft together, and 108 and 4 cost 65 hard. Item 2 appears in
  // several refused rows and can still be bought near the end, which shows that no refused
  // purchase left it behind. That purchase leaves 7000 soft, too little for the 8000 of the last
  // row.
  const Step steps[] = {
      {"two soft items", {{103, 1, false}, {302, 1, false}}, true, 16000, 400, 2},
      {"two hard items", {{108, 1, true}, {4, 1, true}}, true, 16000, 335, 4},
      {"one of them owned already", {{2, 1, false}, {103, 1, false}}, false, 16000, 335, 4},
      {"a hard-only item asked in soft", {{1, 1, false}, {4, 1, false}}, false, 16000, 335, 4},
      {"the same item twice", {{2, 1, false}, {2, 1, false}}, false, 16000, 335, 4},
      {"a car not owned", {{2, 2, false}}, false, 16000, 335, 4},
      {"an unknown item", {{2, 1, false}, {999, 1, false}}, false, 16000, 335, 4},
      {"nothing", {}, false, 16000, 335, 4},
      {"9000 soft of 16000", {{3, 1, false}, {2, 1, false}}, true, 7000, 335, 6},
      {"8000 soft of 7000", {{202, 1, false}, {203, 1, false}}, false, 7000, 335, 6},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    Protocol::ProxyList<Protocol::BuyCustomizationProxy> toBuy;
    // The tuple lists item, car and currency, while the payload takes the currency flag first and
    // wraps item and car in an inner object.
    for (const auto& [item, car, hard] : s.items)
      toBuy.push_back(std::make_shared<Protocol::BuyCustomizationProxy>(
          hard, std::make_shared<Protocol::CustomizationProxy>(item, car)));
    auto got = d_.Ask<Protocol::BuyCustomizationArrayResultProxy>(
        "buy_cusarr_request", Body(Protocol::BuyCustomizationArrayProxy(toBuy)), "buy_cusarr_response");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->success, s.success);
    // A refused purchase lists no items at all, not even those that would have been accepted
    // alone.
    EXPECT_EQ(got->customization.size(), s.success ? s.items.size() : 0u);
    EXPECT_EQ(got->moneyState->soft, s.soft);
    EXPECT_EQ(got->moneyState->hard, s.hard);
    Protocol::UserStateProxy state = d_.State();
    EXPECT_EQ(state.moneyState->soft, s.soft);
    EXPECT_EQ(state.moneyState->hard, s.hard);
    EXPECT_EQ(state.customizations.size(), s.owned);
  }
}

// One item bought alone follows the same price rule as several: an item priced only in hard
// currency asked for in soft is refused, not given for nothing.
TEST_F(RichAccountTest, OneItemIsBoughtOnlyInACurrencyItIsPricedIn) {
  struct Step {
    const char* what;
    int item;
    bool payHard, success;
    // The refused row comes first: with both balances untouched, the same rims can still be bought
    // next for 40 hard, so the refusal did not hand them over. The paint then takes 2500 soft.
    std::int32_t soft, hard;
  } steps[] = {
      {"hard-only rims asked in soft", 4, false, false, 20000, 400},
      {"hard-only rims in hard", 4, true, true, 20000, 360},
      {"a soft paint in soft", 103, false, true, 17500, 360},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    auto got = d_.Ask<Protocol::BuyCustomizationResultProxy>(
        "buy_customization_request",
        Body(Protocol::BuyCustomizationProxy(s.payHard, std::make_shared<Protocol::CustomizationProxy>(s.item, 1))),
        "buy_customization_response");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->success, s.success);
    const Protocol::UserStateProxy state = d_.State();
    EXPECT_EQ(state.moneyState->soft, s.soft);
    EXPECT_EQ(state.moneyState->hard, s.hard);
  }
}

// The client asks for a car's decals by the car's owner: the first cars of a new account and a car
// bought later both name the account.
TEST_F(RichAccountTest, EveryCarOfTheStateNamesTheAccountAsItsOwner) {
  // This only proves that an answer came; the count of two cars below shows that the purchase went
  // through.
  ASSERT_TRUE(d_.Ask<Protocol::BuyCarResultProxy>("buy_car_request", Body(Protocol::BuyRequestProxy(2, false)),
                                                  "buy_car_response"));
  const Protocol::UserStateProxy state = d_.State();
  ASSERT_EQ(state.cars.size(), 2u);
  // Without this, an account id of 0 would match cars whose owner was never filled in, and the
  // loop would prove nothing.
  EXPECT_NE(state.id, 0);
  for (const auto& car : state.cars) EXPECT_EQ(car->playerId, state.id) << car->dictId;
}

// Cars name the decal slots and layers they have (the dictionary's 1 slot and 10 layers by
// default), so the client's prices and limits are the server's: the next slot costs entry 1 of
// the slot prices (15 hard), as the client reads it from slotsCount.
TEST_F(RichAccountTest, CarsCarryTheirDecalSlotsAndLayersAndTheNextSlotCostsWhatTheClientShows) {
  ASSERT_TRUE(d_.Ask<Protocol::BuyCarResultProxy>("buy_car_request", Body(Protocol::BuyRequestProxy(2, false)),
                                                  "buy_car_response"));
  Protocol::UserStateProxy state = d_.State();
  ASSERT_EQ(state.cars.size(), 2u);
  for (const auto& car : state.cars) {
    EXPECT_EQ(car->slotsCount, 1) << car->dictId;
    EXPECT_EQ(car->layersCount, 10) << car->dictId;
  }
  auto slot = d_.Ask<Protocol::UpgradeCarResultProxy>("buydecslot_req", Body(Protocol::BuyRequestProxy(1, true)), "buydecslot_resp");
  ASSERT_TRUE(slot);
  ASSERT_TRUE(slot->success);
  EXPECT_EQ(slot->changedCar->slotsCount, 2);
  EXPECT_EQ(slot->moneyState->hard, 400 - 15);
  auto pack = d_.Ask<Protocol::UpgradeCarResultProxy>("buydeclay_req", Body(Protocol::BuyRequestProxy(1, false)), "buydeclay_resp");
  ASSERT_TRUE(pack);
  ASSERT_TRUE(pack->success);
  EXPECT_EQ(pack->changedCar->layersCount, 15);
}

TEST_F(RichAccountTest, BuyingACarTakesItsPriceAndAddsItOnce) {
  auto bought = d_.Ask<Protocol::BuyCarResultProxy>("buy_car_request", Body(Protocol::BuyRequestProxy(2, false)), "buy_car_response");
  ASSERT_TRUE(bought);
  EXPECT_TRUE(bought->success);
  EXPECT_EQ(bought->newCar->dictId, 2);
  EXPECT_EQ(bought->newCar->level, 1);
  // Ride height and cambers not set: the car rides on its own tuning until the player changes them.
  EXPECT_EQ(bought->newCar->frontSuspensionRange, -1);
  EXPECT_EQ(bought->newCar->rearSuspensionRange, -1);
  EXPECT_EQ(bought->newCar->frontAxelCamber, -1);
  EXPECT_EQ(bought->newCar->rearAxelCamber, -1);
  // 20000 - 15000 soft. The purchase in hard below takes 350 of 400 and must leave these 5000
  // alone.
  EXPECT_EQ(bought->moneyState->soft, 5000);
  auto hard = d_.Ask<Protocol::BuyCarResultProxy>("buy_car_request", Body(Protocol::BuyRequestProxy(4, true)), "buy_car_response");
  ASSERT_TRUE(hard);
  EXPECT_TRUE(hard->success);
  EXPECT_EQ(hard->moneyState->hard, 50);
  auto again = d_.Ask<Protocol::BuyCarResultProxy>("buy_car_request", Body(Protocol::BuyRequestProxy(2, false)), "buy_car_response");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->success);
  Protocol::UserStateProxy state = d_.State();
  std::vector<int> ids;
  for (const auto& c : state.cars) ids.push_back(c->dictId);
  // Compared as an ordered list: the starting car, then the purchases in the order made. A
  // repeated purchase that went through would show as a second 2.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(state.moneyState->soft, 5000);
  EXPECT_EQ(state.moneyState->hard, 50);
}

// The look of car 1 (stock rims 1, graphite 102, white smoke 201, silver wheels 301) changed as the
// garage sends it: every part filled, -1 for the smoke and for parts the record never set.
TEST_F(RichAccountTest, ALookChangeTakesOwnedOrFreePartsAndMinusOneKeepsAPart) {
  // Red paint 103 has to be owned before the first case may put it on the car.
  auto buy = d_.Ask<Protocol::BuyCustomizationResultProxy>(
      "buy_customization_request", Body(Protocol::BuyCustomizationProxy(false, std::make_shared<Protocol::CustomizationProxy>(103, 1))),
      "buy_customization_response");
  ASSERT_TRUE(buy);
  EXPECT_TRUE(buy->success);
  struct Case {
    const char* what;
    // In the order car, front rims, rear rims, body, front wheels, rear wheels, smoke.
    Protocol::ChangeCustomizationProxy change;
    bool success;
    std::int32_t front, rear, body, frontWheel, rearWheel, smoke;  // the car afterwards
  } cases[] = {
      {"the bought red, smoke -1", {1, 1, 1, 103, 301, 301, -1}, true, 1, 1, 103, 301, 301, 201},
      {"rims 4 (hard) not bought, on the rear", {1, 1, 4, 103, 301, 301, -1}, false, 1, 1, 103, 301, 301, 201},
      {"rims 2 not bought", {1, 2, 2, -1, -1, -1, -1}, false, 1, 1, 103, 301, 301, 201},
      {"every part -1", {1, -1, -1, -1, -1, -1, -1}, true, 1, 1, 103, 301, 301, 201},
      {"free white, the rest kept", {1, -1, -1, 101, -1, -1, -1}, true, 1, 1, 101, 301, 301, 201},
  };
  // The cases build on one another. The first sets the body to 103, which the two refused changes
  // and the all -1 change leave in place; the last sets 101, which was never bought. Rims 1,
  // wheels 301 and smoke 201 stay as they were from the start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto car = d_.Ask<Protocol::CarProxy>("change_customization_request", Body(c.change), "change_customization_response");
    ASSERT_TRUE(car);
    EXPECT_EQ(car->dictId, 1);
    Protocol::UserStateProxy state = d_.State();
    // The account has only car 1, so the first car is the one changed. The reference points into
    // state, which therefore has to be a local that outlives it.
    const auto& saved = *state.cars.front();
    EXPECT_EQ(std::tie(saved.frontRimDictId, saved.rearRimDictId, saved.bodyColorDictId, saved.frontWheelColorId,
                       saved.rearWheelColorId, saved.smokeDictId),
              std::tie(c.front, c.rear, c.body, c.frontWheel, c.rearWheel, c.smoke));
    EXPECT_EQ(car->bodyColorDictId, c.body) << "the answer is the car as stored";
  }
}

class ChestTest : public ServerFixture {
 protected:
  // An account whose centre slot 3 holds a silver chest (type 3, 10800 s to unlock).
  void SetUp() override {
    ServerFixture::SetUp();
    // NewAccount needs a loaded dictionary, so the test reads the file named in the settings into
    // a DB of its own.
    game::DB db;
    std::ifstream file(settings_.dictionaryFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(db.FinishLoadDictionaries(text));
    Account a = NewAccount(db, settings_, clock_->NowMs());
    auto chest = std::make_shared<Protocol::ChestProxy>();
    // The slot and the chest type are both 3 here but are separate numbers: the opening requests
    // name the slot, and openedChestDictId reports the type.
    chest->slotId = 3;
    chest->dictId = 3;
    a.state.chests.push_back(chest);
    // Opens the account file next to the running server. The account must be stored before the
    // login below, since logging in under a name not yet stored starts a plain new account without
    // this chest.
    AccountStore store(dir_.path() / "accounts.sqlite");
    ASSERT_TRUE(store.Create("chest-owner", "", a));
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), "chest-owner")) << d_.error;
  }
  // Gives nothing when no answer was read. A refusal is still an answer, with success false, so
  // the two cases stay apart.
  std::optional<Protocol::ChestOpeningResultProxy> Finish(int slot) {
    return d_.Ask<Protocol::ChestOpeningResultProxy>("finish_chest_opening_request", Body(Protocol::IdProxy(slot)),
                                                     "finish_chest_opening_response");
  }
  Driver d_;
};

class StoredCarTest : public ServerFixture {
 protected:
  void SetUp() override {
    settings_ = TestSettings(dir_.path());
    StartServer();
  }
  Driver d_;
};

// Records stored without decal counts (0) get the dictionary's defaults, packs bought included,
// at the next login; a record that names its counts keeps them.
TEST_F(StoredCarTest, ARecordWithoutDecalCountsGetsTheDefaultsAtLogin) {
  game::DB db;
  std::ifstream file(settings_.dictionaryFile);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(db.FinishLoadDictionaries(text));
  Account a = NewAccount(db, settings_, clock_->NowMs());
  ASSERT_FALSE(a.state.cars.empty());
  a.state.cars[0]->slotsCount = 0;
  a.state.cars[0]->layersCount = 0;
  a.state.cars[0]->layerPacksSoft = 1;
  auto named = std::make_shared<Protocol::CarProxy>(*a.state.cars[0]);
  named->dictId = 2;
  named->slotsCount = 3;
  named->layersCount = 20;
  named->layerPacksSoft = 2;
  a.state.cars.push_back(named);
  {
    AccountStore store(dir_.path() / "accounts.sqlite");
    ASSERT_TRUE(store.Create("old-driver", "", a));
  }
  ASSERT_TRUE(d_.Login(server_->connectionSettings(), "old-driver")) << d_.error;
  const Protocol::UserStateProxy state = d_.State();
  ASSERT_EQ(state.cars.size(), 2u);
  EXPECT_EQ(state.cars[0]->slotsCount, 1);
  EXPECT_EQ(state.cars[0]->layersCount, 15);
  EXPECT_EQ(state.cars[1]->slotsCount, 3);
  EXPECT_EQ(state.cars[1]->layersCount, 20);
}

TEST_F(ChestTest, AChestOpensOnlyWhenItsTimerHasRunOnTheServerClock) {
  // Kept as the baseline for the money check at the end, which expects exactly the looted soft on
  // top of it.
  Protocol::UserStateProxy before = d_.State();
  ASSERT_EQ(before.chests.size(), 1u);
  EXPECT_FALSE(Finish(3)->success);  // not started

  auto started = d_.Ask<Protocol::ChestProxy>("initiate_chest_opening_request", Body(Protocol::IdProxy(3)),
                                              "initiate_chest_opening_response");
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->isOpening);
  EXPECT_EQ(started->dictId, 3);
  EXPECT_EQ(started->timeLeftToOpen, 10800 * 1000);
  // Stops one millisecond short of 10 800 000, so the refusal here and the success after one more
  // millisecond pin the limit: the chest opens as soon as the time left reaches 0.
  clock_->Advance(10800 * 1000 - 1);
  EXPECT_EQ(d_.State().chests.at(0)->timeLeftToOpen, 1);
  auto early = Finish(3);
  EXPECT_FALSE(early->success);
  // A refused opening names no chest type, so the client cannot take it for a real one.
  EXPECT_EQ(early->openedChestDictId, 0);
  clock_->Advance(1);
  auto opened = Finish(3);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->success);
  EXPECT_EQ(opened->openedChestDictId, 3);
  EXPECT_EQ(opened->openedChestSlotId, 3);
  // An entry can stand for several cards of one kind, so the counts are added up instead of
  // counting entries.
  int looted = 0;
  for (const auto& c : opened->lootedCards) looted += c->count;
  EXPECT_EQ(looted, 4 + 1);  // lootCards + lootCardsRare of the silver chest
  EXPECT_GT(opened->lootedMoney->soft, 0);

  Protocol::UserStateProxy after = d_.State();
  EXPECT_TRUE(after.chests.empty());
  EXPECT_EQ(after.moneyState->soft, before.moneyState->soft + opened->lootedMoney->soft);
  // The account had no cards before, so its total must equal the loot exactly; more would mean the
  // loot was credited twice.
  int cards = 0;
  for (const auto& c : after.cards) cards += c->count;
  EXPECT_EQ(cards, looted);
  EXPECT_FALSE(Finish(3)->success);  // the slot is empty now
}

TEST_F(ChestTest, AWatchedVideoOpensAnUnlockingChestFreeOnceWithoutAnAdTicket) {
  // Sends the same request for slot 3 in three situations: before the unlock has started, while it
  // runs, and after the chest is gone. Only the second may succeed.
  auto byVideo = [&] {
    return d_.Ask<Protocol::ChestOpeningResultProxy>("instantly_open_chest_new_request",
                                                     Body(Protocol::InstantlyOpenChestProxy(3, true)),
                                                     "instantly_open_chest_new_response");
  };
  EXPECT_FALSE(byVideo()->success) << "a chest whose unlock has not started";
  // Starts the unlock and leaves the clock alone, so the success below cannot come from a timer
  // that has run out.
  ASSERT_TRUE(d_.Ask<Protocol::ChestProxy>("initiate_chest_opening_request", Body(Protocol::IdProxy(3)),
                                           "initiate_chest_opening_response"));
  auto opened = byVideo();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->success);
  EXPECT_EQ(opened->openedChestDictId, 3);
  // Any price taken in hard would put the balance below the starting amount.
  EXPECT_GE(opened->moneyState->hard, settings_.startHard) << "free";
  EXPECT_FALSE(byVideo()->success) << "the chest has left its slot";
  EXPECT_TRUE(d_.State().chests.empty());
}

TEST_F(ChestTest, InstantOpeningIsPaidInHardAndTheFreeChestWaitsForItsTimer) {
  auto paid = d_.Ask<Protocol::ChestOpeningResultProxy>("instantly_open_chest_request", Body(Protocol::IdProxy(3)),
                                                        "instantly_open_chest_response");
  ASSERT_TRUE(paid);
  EXPECT_TRUE(paid->success);
  // The chest's unlock was never started, and paying opens it all the same. With 50 hard at the
  // start, 38 are left.
  EXPECT_EQ(paid->moneyState->hard, settings_.startHard - 12);

  auto free1 = d_.Ask<Protocol::FreeChestAcquireProxy>("acquire_free_chest_request", {}, "acquire_free_chest_response");
  ASSERT_TRUE(free1);
  EXPECT_TRUE(free1->success);
  ASSERT_EQ(free1->newChests.size(), 1u);
  EXPECT_EQ(free1->newChests[0]->slotId, 1);
  // The setting is in seconds and the answer in milliseconds; widening before the multiplication
  // keeps a long interval from overflowing an int.
  EXPECT_EQ(free1->nextFreeChestIn, std::int64_t(settings_.freeChestIntervalS) * 1000);
  EXPECT_TRUE(Finish(1)->success);  // a free chest needs no unlock time
  // The free chest has already been opened and its slot emptied, so this refusal comes from the
  // running interval and not from a full slot.
  auto free2 = d_.Ask<Protocol::FreeChestAcquireProxy>("acquire_free_chest_request", {}, "acquire_free_chest_response");
  EXPECT_FALSE(free2->success);
  // Advances by exactly the interval, so the request lands on the first millisecond at which a
  // free chest is due again.
  clock_->Advance(std::int64_t(settings_.freeChestIntervalS) * 1000);
  EXPECT_TRUE(d_.Ask<Protocol::FreeChestAcquireProxy>("acquire_free_chest_request", {}, "acquire_free_chest_response")->success);
}

TEST_F(CommandsTest, DailyBonusPaysEachDayOnceAfterTheInterval) {
  auto bonus = [&] { return *d_.Ask<Protocol::DailyBonusResultProxy>("daily_bonus_request", {}, "daily_bonus_response"); };
  // The LL suffix makes the product 64-bit, matching the type of the clock steps built from it.
  const std::int64_t interval = 72000LL * 1000;  // minDailyBonusIntervalS of the dictionary
  struct Step {
    // Time added since the row before, not since the start: interval - 1 and then 1 add up to one
    // whole interval after the first bonus.
    std::int64_t advanceMs;
    bool success;
    int dayNum;
    std::int32_t soft, hard;
  };
  // Soft goes from 1000 to 1500 and then 2500, and the third bonus raises hard from 50 to 55.
  // Refused tries in between neither pay nor move the day on, and they do not restart the wait.
  const Step steps[] = {
      {0, true, 0, 1500, 50},          // day 0: 500 soft
      {0, false, 0, 1500, 50},         // at once again: refused
      {interval - 1, false, 0, 1500, 50},
      {1, true, 1, 2500, 50},          // day 1: 1000 soft
      {interval, true, 2, 2500, 55},   // day 2: 5 hard
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dayNum);
    clock_->Advance(s.advanceMs);
    auto b = bonus();
    EXPECT_EQ(b.success, s.success);
    // The day number counts only in a paid answer; in refused rows it merely labels the trace.
    if (s.success) {
      EXPECT_EQ(b.dayNum, s.dayNum);
    }
    EXPECT_EQ(b.moneyState->soft, s.soft);
    EXPECT_EQ(b.moneyState->hard, s.hard);
    EXPECT_EQ(d_.State().moneyState->soft, s.soft);
  }
  // The last bonus was paid with no time passing since, so the whole interval is still ahead.
  EXPECT_EQ(d_.State().nextDailyBonusIn, interval);
}


TEST_F(CommandsTest, PromoCardsAreTheDaysDrawAtRisingPricesAndDecalAnswersNameTheCarAskedAbout) {
  // 1 700 000 000 000 ms is 22:13:20 UTC: midnight is 6 400 s away.
  auto list = [&] {
    return *d_.Ask<Protocol::PromoCardsListProxy>("list_promo_cards_request", {}, "list_promo_cards_response");
  };
  auto buy = [&](int carId) {
    return *d_.Ask<Protocol::BuyPromoCardResultProxy>("buy_promo_card_request", Body(Protocol::IdProxy(carId)),
                                                      "buy_promo_card_response");
  };
  // The shipped cards: cars 1 and 2 common (10 gems), 3 and 4 rare (25), 5 epic (60); 6 and 34 are
  // membership cars and never offered.
  const std::map<int, int> base = {{1, 10}, {2, 10}, {3, 25}, {4, 25}, {5, 60}};
  auto offer = list();
  EXPECT_EQ(offer.promoRerollIn, 6'400'000);
  ASSERT_EQ(offer.promoCards.size(), 3u);
  std::set<int> cars;
  for (const auto& c : offer.promoCards) {
    ASSERT_TRUE(base.count(c->carId)) << c->carId;
    EXPECT_EQ(c->costHard, base.at(c->carId));
    cars.insert(c->carId);
  }
  EXPECT_EQ(cars.size(), 3u) << "three different cars";
  auto again = list();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(again.promoCards[i]->carId, offer.promoCards[i]->carId);

  // The cheapest card: bought, its next one costs twice as much the same day.
  auto cheapest = *std::min_element(offer.promoCards.begin(), offer.promoCards.end(),
                                    [](const auto& x, const auto& y) { return x->costHard < y->costHard; });
  const int price = cheapest->costHard;
  const int hard = d_.State().moneyState->hard;  // 50 for a new account
  ASSERT_GE(hard, price);
  auto bought = buy(cheapest->carId);
  ASSERT_TRUE(bought.success);
  EXPECT_EQ(bought.changedCard->carId, cheapest->carId);
  EXPECT_EQ(bought.changedCard->count, 1);
  EXPECT_EQ(bought.changedPromoCard->carId, cheapest->carId);
  EXPECT_EQ(bought.changedPromoCard->costHard, 2 * price);
  EXPECT_EQ(bought.moneyState->hard, hard - price);
  auto state = d_.State();
  EXPECT_EQ(state.moneyState->hard, hard - price);
  int held = 0;
  for (const auto& c : state.cards) held += c->carId == cheapest->carId ? c->count : 0;
  EXPECT_EQ(held, 1);
  for (const auto& c : list().promoCards)
    EXPECT_EQ(c->costHard, c->carId == cheapest->carId ? 2 * price : base.at(c->carId));

  // Refused unchanged: a car not on today's offer, a car with no card, and a card dearer than the
  // gems left.
  int absent = 0;
  for (const auto& [car, cost] : base) absent = cars.count(car) ? absent : car;
  for (int carId : {absent, 90, 0}) {
    SCOPED_TRACE(carId);
    auto refused = buy(carId);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.moneyState->hard, hard - price);
  }
  int left = hard - price;
  while (true) {
    auto next = buy(cheapest->carId);
    if (!next.success) {
      EXPECT_GT(next.changedPromoCard->costHard, left);
      EXPECT_EQ(next.moneyState->hard, left);
      break;
    }
    left = next.moneyState->hard;
  }
  EXPECT_EQ(d_.State().moneyState->hard, left);

  // The next day: a new draw at the base prices, the whole day to the next one.
  clock_->Advance(6'400'000);
  auto tomorrow = list();
  EXPECT_EQ(tomorrow.promoRerollIn, 24LL * 3600 * 1000);
  ASSERT_EQ(tomorrow.promoCards.size(), 3u);
  for (const auto& c : tomorrow.promoCards) EXPECT_EQ(c->costHard, base.at(c->carId));
  clock_->Advance(1);
  EXPECT_EQ(list().promoRerollIn, 24LL * 3600 * 1000 - 1);

  auto decals = d_.Ask<Protocol::FullDecalDataProxy>("gdecal_req", Body(Protocol::DecalRequestProxy(123, 4)), "gdecal_resp");
  ASSERT_TRUE(decals);
  EXPECT_EQ(decals->userId, 123);
  EXPECT_EQ(decals->carId, 4);
  EXPECT_EQ(decals->decalVersion, 0);
  EXPECT_FALSE(decals->data.has_value());
}

}  // namespace
}  // namespace kvserver::test
