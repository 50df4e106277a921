// Cards and promo cards through the protocol: counts set and added, the promo-card countdown on real
// time, the request 1 s after expiry, failures, the purchase reply.
#include <vector>

#include "engine/platform/analytics.h"
#include "engine/platform/platform.h"
#include "game/progress/analytics_helper_progress_analytics.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// Drives the cards controller from the server's side: a test feeds it replies with Answer, moves
// time on with Run, then checks the controller's state, the requests sent and the log. The
// fixture's constructor loads the dictionary and logs in, so each test starts from the same wallet
// and one owned car. Replies change shared objects such as the user's wallet, so the order of
// calls inside a test matters. The last test adds a second pair of controllers on the same
// protocol.
class CardsTest : public ProgressTest {
 protected:
  CardsTest() {
    InitDictionary();
    // Later checks lean on these values: 50 hard money must survive a refused purchase, and owned
    // car 1 must be left out of the new cars.
    Login(Money(100, 50), {Car(1)});
  }
  // Takes milliseconds, while the controller reports the time left in seconds. The list holds one
  // promo card, for car 2.
  static Protocol::PromoCardsListProxy List(std::int64_t rerollInMs) {
    Protocol::PromoCardsListProxy list;
    list.promoRerollIn = rerollInMs;
    list.promoCards.push_back(std::make_shared<Protocol::PromoCardProxy>(2, 7));
    return list;
  }
};

TEST_F(CardsTest, ThePromoOfferIsAskedAgainOneSecondAfterItsCountdown) {
  cards.SetCards({std::make_shared<Protocol::CardProxy>(1, 3)});
  ASSERT_EQ(SentCount("list_promo_cards_request"), 1);  // at login
  struct Case {
    std::int64_t rerollInMs;
    double quietSeconds;  // the countdown plus the 1 s delay, less a frame
  };
  // 90'000 ms gives 90 + 1 - 0.1 = 90.9 s. A negative time is not treated like 0: for -5 the
  // request is expected between 2.9 and 3.4 s, for 0 between 0.9 and 1.4 s.
  const Case cases[] = {{90'000, 90.9}, {-5, 2.9}, {0, 0.9}};
  int expected = 1;
  for (const auto& c : cases) {
    Answer("list_promo_cards_response", List(c.rerollInMs));
    EXPECT_FALSE(cards.isWaitingForPromoCardsUpdateResponce());
    ASSERT_EQ(cards.promoCards().size(), 1u);
    Run(c.quietSeconds);
    EXPECT_EQ(SentCount("list_promo_cards_request"), expected) << c.rerollInMs;
    // During the extra second the time left stays at exactly 0 instead of going below it.
    EXPECT_EQ(cards.promoCardsRerollTimeLeftSec(), 0.0f);
    Run(0.5);
    // The increment carries into the next pass, whose answer restarts the countdown.
    EXPECT_EQ(SentCount("list_promo_cards_request"), ++expected) << c.rerollInMs;
  }
}

TEST_F(CardsTest, AFailedRequestIsRetriedOnlyWhenTheCountdownHadStarted) {
  cards.SetCards({});
  // The first request times out (7 s): the countdown never started, so nothing more is asked.
  Run(30);
  EXPECT_EQ(SentCount("list_promo_cards_request"), 1);
  EXPECT_TRUE(log.Contains("ListPromoCardsRequest_onGetFailResponce"));
  EXPECT_FALSE(cards.isWaitingForPromoCardsUpdateResponce());
  // A negative time left marks a countdown that never started, unlike 0 for one that ran out.
  EXPECT_LT(cards.promoCardsRerollTimeLeftSec(), 0.0f);

  // With a countdown that ran out, a failing server is asked once per time-out plus 1 s.
  cards.UpdatePromoCards();
  Answer("list_promo_cards_response", List(1'000));
  // Request 2 came from UpdatePromoCards; request 3 follows the answer by 1 s of countdown plus 1
  // s of delay.
  Run(2.1);
  EXPECT_EQ(SentCount("list_promo_cards_request"), 3);
  // Request 3 left at about 2 s, times out at about 9 s and is repeated at about 10 s; the clock
  // now stands at 10.6 s.
  Run(8.5);
  EXPECT_EQ(SentCount("list_promo_cards_request"), 4);
}

TEST_F(CardsTest, ServerCountsAreSetAndLootedCountsAdded) {
  cards.SetCards({std::make_shared<Protocol::CardProxy>(1, 3)});
  cards.AddCards({std::make_shared<Protocol::CardProxy>(1, 2), std::make_shared<Protocol::CardProxy>(5, 1),
                  std::make_shared<Protocol::CardProxy>(5, 4)});
  EXPECT_EQ(cards.GetCardsCountById(1), 5);
  // The two records for id 5 in one call are summed, 1 + 4, and share one entry.
  EXPECT_EQ(cards.GetCardsCountById(5), 5);
  ASSERT_EQ(cards.cards().size(), 2u);
  EXPECT_EQ(cards.GetCardsCountById(9), 0);
  cards.UpdateCard(std::make_shared<Protocol::CardProxy>(1, 1));  // the server's count wins
  EXPECT_EQ(cards.GetCardsCountById(1), 1);
  cards.UpdateCard(nullptr);
  EXPECT_TRUE(log.Contains("UpdateCard cardProxy==null!"));

  // Cars announced as new: count above 0 and not owned, in looted order.
  const auto ids = cards.GetNewAvailableCarIdsFromLootedCards(
      {std::make_shared<Protocol::CardProxy>(3, 1), std::make_shared<Protocol::CardProxy>(1, 2),
       std::make_shared<Protocol::CardProxy>(4, 0), std::make_shared<Protocol::CardProxy>(2, 1)});
  // Id 1 drops out as owned, id 4 for its zero count.
  EXPECT_EQ(ids, (std::vector<int>{3, 2}));
}

TEST_F(CardsTest, APromoPurchaseAppliesOnlyASuccessfulReply) {
  cards.SetCards({std::make_shared<Protocol::CardProxy>(2, 1)});
  int updates = 0;
  cards.onPromoCardUpdated.Add(eng::HandlerKey::Of("u"), [&](auto) { ++updates; });
  cards.BuyPromoCard(2);
  ASSERT_EQ(SentCount("buy_promo_card_request"), 1);
  EXPECT_EQ(sent.back().params.TryGetInt("id").value_or(0), 2);
  // Both replies carry the same new values, so only the success flag can explain a different
  // outcome.
  auto reply = [](bool success) {
    return Protocol::BuyPromoCardResultProxy(success, std::make_shared<Protocol::CardProxy>(2, 4),
                                             std::make_shared<Protocol::PromoCardProxy>(2, 9), Money(100, 43));
  };
  Answer("buy_promo_card_response", reply(false));
  EXPECT_EQ(cards.GetCardsCountById(2), 1);
  EXPECT_EQ(user.hardMoney(), 50);
  EXPECT_EQ(updates, 0);
  Answer("buy_promo_card_response", reply(true));
  // The reply's count replaces the old one: 4, not 1 + 4.
  EXPECT_EQ(cards.GetCardsCountById(2), 4);
  EXPECT_EQ(user.hardMoney(), 43);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(analytics.promoCardsBought, (std::vector<int>{2}));
}

TEST_F(CardsTest, TheGamesAnalyticsHearOfPromoPurchasesAndUnlockedCars) {
  auto sink = std::make_shared<eng::RecordingAnalytics>();
  eng::Platform::SetAnalytics(sink);
  AnalyticsHelperProgressAnalytics gameAnalytics;
  // The fixture's own controllers report to a different analytics object, so the sink hears from
  // this pair alone.
  CardsController withAnalytics(protocol, user, gameAnalytics);
  withAnalytics.InitDictionaryInfo(db);
  CarsController carsWithAnalytics(CarsControllerServices{&protocol, &user, &customization, &decals, &screens, &gameAnalytics});
  carsWithAnalytics.InitDictionaryInfo(db);
  Answer("buy_promo_card_response",
         Protocol::BuyPromoCardResultProxy(true, std::make_shared<Protocol::CardProxy>(2, 4),
                                           std::make_shared<Protocol::PromoCardProxy>(2, 9), Money(100, 43)));
  Answer("buy_car_response", Protocol::BuyCarResultProxy(true, Car(5), {}, Money(100, 43)));
  const auto entries = sink->entries();
  auto param = [](const eng::RecordingAnalytics::Entry& e, const std::string& key) {
    for (const auto& [k, v] : e.params)
      if (k == key && std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
    return std::string("<none>");
  };
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "BuyPromoCard");
  EXPECT_EQ(param(entries[0], "carId"), "carId_2");
  EXPECT_EQ(entries[1].name, "UnlockCar");
  EXPECT_EQ(param(entries[1], "carId"), "carId_5");
}

}  // namespace
}  // namespace game::test
