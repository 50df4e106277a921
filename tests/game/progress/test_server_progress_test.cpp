// Over a real loopback connection to the engine's scriptable test server: a silent promo-card
// request times out and is not repeated, a delayed offer starts the countdown and the next request
// follows it; two decal requests for one car are both answered by the first reply.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/payload_defaults.h"
#include "tests/game/online/connection/connection_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using namespace std::chrono_literals;

class TestServerProgressTest : public ConnectionTest {
 public:
  TestServerProgressTest() {
    ServeUserState();
    neighbours.dictionaryLoadsAtOnce = true;
    EXPECT_TRUE(db.FinishLoadDictionaries(SampleDictionaryText()));
    Protocol& protocol = manager->protocol();
    cards = std::make_unique<CardsController>(protocol, user, analytics);
    cars = std::make_unique<CarsController>(
        CarsControllerServices{&protocol, &user, &customization, &decals, &screens, &analytics});
    cards->InitDictionaryInfo(db);
    manager->ConnectAndLogin(true);
    EXPECT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
  }
  ~TestServerProgressTest() override {
    cars.reset();
    cards.reset();
  }
  /// Real time moves by `seconds` in frames of 0.1 s; the network is given a moment each frame.
  void RunRealTime(double seconds) {
    for (int i = 0; i < int(seconds * 10 + 0.5); ++i) {
      world.StepFrame(0.1f, 0.1f);
      cards->UpdateState();
    }
  }

  DB db;
  UserDataController user;
  ProgressScreensStandIn screens{user};
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decals;
  std::unique_ptr<CardsController> cards;
  std::unique_ptr<CarsController> cars;
};

TEST_F(TestServerProgressTest, ASilentFirstOfferRequestIsNotRepeatedAndADelayedOfferStartsTheCountdown) {
  cards->SetCards({});  // the server stays silent
  ASSERT_TRUE(PumpUntil([&] { return SentCount("list_promo_cards_request") == 1; }));
  RunRealTime(7.5);
  EXPECT_FALSE(cards->isWaitingForPromoCardsUpdateResponce());
  RunRealTime(30);
  Settle();
  EXPECT_EQ(SentCount("list_promo_cards_request"), 1u);

  Protocol::PromoCardsListProxy offer(3'000, {std::make_shared<Protocol::PromoCardProxy>(2, 9)});
  server.SetReply("list_promo_cards_request",
                  eng::net::ScriptedReply::Canned(kvserver::WritePayload(offer), 20ms, "list_promo_cards_response"));
  cards->UpdatePromoCards();
  ASSERT_TRUE(PumpUntil([&] { return !cards->isWaitingForPromoCardsUpdateResponce(); }));
  ASSERT_EQ(cards->promoCards().size(), 1u);
  EXPECT_EQ(cards->promoCardsRerollTimeLeftSec(), 3.0f);
  RunRealTime(3.8);
  Settle();
  EXPECT_EQ(SentCount("list_promo_cards_request"), 2u);
  RunRealTime(0.5);
  ASSERT_TRUE(PumpUntil([&] { return SentCount("list_promo_cards_request") == 3; }));
}

TEST_F(TestServerProgressTest, TwoDecalRequestsForOneCarAreBothAnsweredByTheFirstReply) {
  cars->InitDictionaryInfo(db);
  DecalsData design;
  design.slots->resize(3);
  Protocol::FullDecalDataProxy reply(42, 2, 6, design.SerializeCompressed());
  server.SetReply("gdecal_req", eng::net::ScriptedReply::Canned(kvserver::WritePayload(reply), 30ms, "gdecal_resp"));
  std::vector<int> got;
  cars->LoadDecalsDataForCar(42, 2, [&](std::shared_ptr<DecalsData> d) { got.push_back(int(d->slotCount())); });
  cars->LoadDecalsDataForCar(42, 2, [&](std::shared_ptr<DecalsData> d) { got.push_back(10 + int(d->slotCount())); });
  ASSERT_TRUE(PumpUntil([&] { return SentCount("gdecal_req") == 2 && !got.empty(); }));
  Settle();  // the second reply arrives too and finds nothing queued
  EXPECT_EQ(got, (std::vector<int>{3, 13}));
  ASSERT_NE(decals.GetDecalsDataForCarLocal(42, 2), nullptr);
  EXPECT_EQ(decals.GetDecalsDataForCarLocal(42, 2)->decalVersion, 6);
}

}  // namespace
}  // namespace game::test
