// Against the local game server (in process, loopback, its clock injected): the account controllers
// on the connection manager's protocol buy a car with enough and with too little money, upgrade a
// car with its cards, unlock a chest through its timer on both clocks and collect it, buy a coin
// pack and not a chest they cannot afford, take the daily bonus in the garage once it is due, and
// buy a special offer while the server runs it (paid through its store receipt), gems from the
// local store through their receipt (one whose answer is lost to a disconnect is sent again after
// the reconnect and paid once), and a promo card of the day's offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/progress/cards_controller.h"
#include "game/progress/cars_controller.h"
#include "game/progress/chests_controller.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/progress/customization_manager.h"
#include "game/progress/daily_bonus_controller.h"
#include "engine/platform/scripted_store.h"
#include "game/core/states/states.h"
#include "game/progress/garage_stand_in.h"
#include "game/progress/iap_manager.h"
#include "game/progress/shop_items_controller.h"
#include "game/progress/decals_manager.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/progress/local_server_test_support.h"

namespace game::test {
namespace {

class LocalServerProgressTest : public LocalServerAccountTest {
 public:
  /// `passwordless`: the account is the identity's without a password, as with every real identity
  /// provider, so that the reconnect's login (which carries none) reaches it.
  explicit LocalServerProgressTest(bool passwordless = false) : LocalServerAccountTest("kv-progress-e2e-") {
    if (passwordless) neighbours.identityPassword.clear();
    StartServer([&](kvserver::Account& a) {
      // The account this client logs in as: 20 000 soft, two cards of its car 1, and in the centre
      // slots a silver chest (slot 3, 10 800 s) and a starter chest (slot 4, 5 s).
      a.state.moneyState->soft = 20'000;
      a.state.cards.push_back(std::make_shared<Protocol::CardProxy>(1, 2));
      a.state.chests.push_back(Chest(3, 3));
      a.state.chests.push_back(Chest(4, 7));
      // The starter pack offer runs for another minute.
      a.offerEndsAt[1] = clock->NowMs() + 60'000;
    });

    Protocol& protocol = manager->protocol();
    cards = std::make_unique<CardsController>(protocol, user, analytics);
    cars = std::make_unique<CarsController>(
        CarsControllerServices{&protocol, &user, &customization, &decals, &screens, &analytics});
    chests = std::make_unique<ChestsController>(protocol, user, *cards, screens);
    cars->SetCardsController(cards.get());
    cards->SetCarsController(cars.get());
  }
  ~LocalServerProgressTest() override {
    chests.reset();
    cars.reset();
    cards.reset();
  }

  /// Logs in and spreads the account state over the controllers, as the game director does.
  void LoginAndSetUp() {
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
    ASSERT_EQ(neighbours.initialStates.size(), 1u);
    const auto state = neighbours.initialStates[0];
    cards->InitDictionaryInfo(db);
    cars->InitDictionaryInfo(db);
    chests->InitDictionaryInfo(db);
    user.SetupData(manager->protocol(), state);
    cards->SetCards(state->cards);
    cars->SetCars(state->cars);
    chests->SetNextFreeChestInSec(float(double(state->nextFreeChestIn) / 1000.0));
    chests->SetNextComboChestInSec(float(double(state->nextComboChestIn) / 1000.0));
    chests->SetChests(state->chests);
    chests->SetSlots(state->slots);
  }
  /// Pumps without moving real time until `done`, stepping the controllers.
  bool Until(const std::function<bool()>& done) {
    return PumpUntil([&] {
      cards->UpdateState();
      chests->UpdateState();
      return done();
    });
  }
  /// Moves the client's real time in frames of 0.1 s, stepping the controllers.
  void RunRealTime(double seconds) {
    for (int i = 0; i < int(seconds * 10 + 0.5); ++i) {
      world.StepFrame(0.1f, 0.1f);
      cards->UpdateState();
      chests->UpdateState();
    }
  }

  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  ProgressScreensStandIn screens{user};
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decals;
  std::unique_ptr<CardsController> cards;
  std::unique_ptr<CarsController> cars;
  std::unique_ptr<ChestsController> chests;
};

TEST_F(LocalServerProgressTest, BuysACarWithEnoughMoneyAndNotWithTooLittle) {
  LoginAndSetUp();
  ASSERT_EQ(user.softMoney(), 20'000);
  ASSERT_TRUE(cars->IsCarBought(1));

  cars->TryBuyCar(3, false);  // 40 000 soft: the client's check stops it
  ASSERT_EQ(screens.prompts.size(), 1u);
  EXPECT_EQ(screens.prompts[0].softShortfall, 20'000);
  cars->TryBuyCar(2, false);  // 15 000 soft
  ASSERT_TRUE(Until([&] { return cars->IsCarBought(2); }));
  EXPECT_EQ(user.softMoney(), 5'000);
  EXPECT_EQ(analytics.carsUnlocked, (std::vector<int>{2}));

  // The server is the authority: a request past the client's check is refused and changes nothing.
  bool answered = false;
  manager->protocol().buyCarRequest().Request(std::make_shared<Protocol::BuyRequestProxy>(3, false),
                                              {eng::HandlerKey::Of("answered"), [&](auto) { answered = true; }});
  ASSERT_TRUE(Until([&] { return answered; }));
  EXPECT_FALSE(cars->IsCarBought(3));
  EXPECT_EQ(user.softMoney(), 5'000);
  EXPECT_EQ(cars->cars().size(), 2u);
}

TEST_F(LocalServerProgressTest, UpgradesACarWithItsCards) {
  LoginAndSetUp();
  ASSERT_EQ(cards->GetCardsCountById(1), 2);
  ASSERT_TRUE(cars->IsCarLevelUpAvailable(1));
  int levelUps = 0;
  cars->onCarLevelUp.Add(eng::HandlerKey::Of("level-up"), [&](auto) { ++levelUps; });
  cars->TryUpgradeCar(1);  // 2 cards and 500 soft
  ASSERT_TRUE(Until([&] { return levelUps == 1; }));
  EXPECT_EQ(cars->GetCarData(1)->level, 2);
  EXPECT_EQ(cards->GetCardsCountById(1), 0);
  EXPECT_EQ(user.softMoney(), 19'500);
  EXPECT_FALSE(cars->IsCarLevelUpAvailable(1));  // 4 cards needed now
}

TEST_F(LocalServerProgressTest, UnlocksAChestThroughItsTimerAndCollectsIt) {
  LoginAndSetUp();
  ASSERT_EQ(chests->chests().size(), 2u);
  // The promo offer is asked for at login and answered with the server's reroll time.
  ASSERT_TRUE(Until([&] { return cards->promoCardsRerollTimeLeftSec() > 0.0f; }));

  chests->StartOpeningChestRequest(4);
  ASSERT_TRUE(Until([&] { return chests->FindChestBySlotId(4)->state == ChestInstance::ChestState::OPENING; }));
  EXPECT_EQ(chests->FindChestBySlotId(4)->TimeLeftToOpenSec, 5.0f);
  // One chest unlocks at a time: the server keeps the silver chest closed.
  chests->StartOpeningChestRequest(3);
  ASSERT_TRUE(Until([&] { return !manager->protocol().initiateChestOpeningRequest().isWaitingForResponce(); }));
  EXPECT_EQ(chests->FindChestBySlotId(3)->state, ChestInstance::ChestState::CLOSED);

  int finished = 0;
  chests->onChestOpeningFinished.Add(eng::HandlerKey::Of("finished"), [&](auto) { ++finished; });
  RunRealTime(4.8);
  EXPECT_EQ(finished, 0);
  clock->Advance(5'000);
  RunRealTime(0.4);
  ASSERT_EQ(finished, 1);
  const int softBefore = user.softMoney();
  chests->FinishChestOpeningRequest(4);
  ASSERT_TRUE(Until([&] { return !screens.openings.empty(); }));
  EXPECT_EQ(screens.openings[0].chestTypeId, 7);
  EXPECT_EQ(chests->FindChestBySlotId(4), nullptr);
  const auto& result = *screens.openings[0].result;
  int looted = 0;
  for (const auto& c : result.lootedCards) looted += c->count;
  int held = 0;
  for (const auto& c : cards->cards()) held += c->count;
  EXPECT_EQ(held, 2 + looted);
  EXPECT_EQ(user.softMoney(), softBefore + result.lootedMoney->soft);
}

TEST_F(LocalServerProgressTest, BuysACoinPackAndNotAChestItCannotAfford) {
  LoginAndSetUp();
  GarageScreensStandIn garage;
  garage.storeOpen = true;
  ShopItemsController shop{
      ShopItemsControllerServices{&manager->protocol(), &user, cards.get(), &screens, &garage, &analytics}};
  shop.InitDictionaryInfo(db);
  const int soft = user.softMoney();
  const int hard = user.hardMoney();
  shop.PurchaseItem(1);  // 20 hard for 5 000 soft
  ASSERT_TRUE(Until([&] { return !garage.shopRewards.empty(); }));
  EXPECT_EQ(user.softMoney(), soft + 5'000);
  EXPECT_EQ(user.hardMoney(), hard - 20);
  shop.PurchaseItem(5);  // 250 hard: refused before asking
  EXPECT_EQ(screens.prompts.size(), 1u);
  EXPECT_EQ(user.hardMoney(), hard - 20);
}

TEST_F(LocalServerProgressTest, TakesTheDailyBonusInTheGarageOnceItIsDue) {
  LoginAndSetUp();
  GarageScreensStandIn garage;
  GlobalTutorialSteps tutorial;
  tutorial.tutorialWasCompleted = true;
  DailyBonusController bonus{DailyBonusControllerServices{&manager->protocol(), &user, cars.get(), &customization,
                                                          &garage, &tutorial, {}}};
  bonus.InitDictionaryInfo(db);
  bonus.SetNextDailyBonusInMs(neighbours.initialStates[0]->nextDailyBonusIn);
  const int soft = user.softMoney();
  garage.GarageGUILoaded();
  ASSERT_TRUE(Until([&] { return !garage.dailyBonusPanels.empty(); }));
  EXPECT_TRUE(bonus.latGotDailyBonus()->success);
  EXPECT_GE(user.softMoney(), soft);
  garage.GarageGUILoaded();  // within the interval: not asked again
  RunRealTime(0.5);
  EXPECT_EQ(garage.dailyBonusPanels.size(), 1u);
}

TEST_F(LocalServerProgressTest, BuysASpecialOfferWhileTheServerRunsItAndItEndsOnceSold) {
  LoginAndSetUp();
  GarageScreensStandIn garage;
  garage.inGarage = true;
  eng::LocalStoreSettings catalogue;
  catalogue.catalogue = {{"korvessa.offer.starter", "Starter pack", "", "$1.99", 1.99, "USD"}};
  catalogue.ownedPath = (dir / "owned.txt").string();
  catalogue.receiptKey = kReceiptKey;
  eng::ScriptedStore store(catalogue);
  auto* iap = world.CreateGameObject("IAPManager")->AddComponent<IAPManager>();
  iap->SetServices({&manager->protocol(), &db, &garage, &analytics, &store});
  std::vector<StorePurchaseAnswer> answers;
  iap->onStorePurchaseAnswered.Add(eng::HandlerKey::Of("test"),
                                   [&](const StorePurchaseAnswer& a) { answers.push_back(a); });
  ASSERT_TRUE(Until([&] {
    store.Pump();
    return IAPManager::IsInitialized();
  }));
  eng::LogCapture log;
  const int soft = user.softMoney();
  iap->TryBuySpecialOffer(1);  // 60 s left on the server
  ASSERT_TRUE(Until([&] {
    store.Pump();
    return !answers.empty();
  }));
  EXPECT_EQ(analytics.iapsBought[0].iapId, "korvessa.offer.starter");
  EXPECT_EQ(store.confirmedTransactions().size(), 1u);
  // The server paid the offer's contents through the receipt: the starter pack's 20 000 soft,
  // 100 gems and its chest, opened.
  ASSERT_TRUE(answers[0].result->success);
  int offerSoft = 0, offerHard = 0, chests = 0;
  for (const auto& part : answers[0].result->prizes) {
    offerSoft += part->prize->type == PrizeType::SoftMoney ? part->prize->amount : 0;
    offerHard += part->prize->type == PrizeType::HardMoney ? part->prize->amount : 0;
    chests += part->prize->type == PrizeType::Chest ? 1 : 0;
  }
  EXPECT_EQ(offerSoft, 20'000);
  EXPECT_EQ(offerHard, 100);
  EXPECT_EQ(chests, 1);
  EXPECT_GE(answers[0].result->moneyState->soft, soft + 20'000);
  ASSERT_EQ(garage.storePurchasePrizes.size(), 1u);

  // Sold, the offer has ended on the server: a second try buys nothing, nor does an offer this
  // account does not hold.
  for (int offer : {1, 2}) {
    iap->TryBuySpecialOffer(offer);
    ASSERT_TRUE(Until([&] { return !manager->protocol().getSpecialOfferStatusRequest().isWaitingForResponce(); }));
  }
  Settle();
  EXPECT_EQ(analytics.iapsBought.size(), 1u);
  EXPECT_EQ(log.Count("Purchasing product asychronously"), 1);
}

TEST_F(LocalServerProgressTest, GemsBoughtInTheLocalStoreReachTheAccountThroughTheReceiptOnce) {
  LoginAndSetUp();
  GarageScreensStandIn garage;
  garage.inGarage = true;
  eng::LocalStoreSettings catalogue;
  catalogue.catalogue = {{"korvessa.gems.small", "80 gems", "", "$0.99", 0.99, "USD"}};
  catalogue.ownedPath = (dir / "owned.txt").string();
  catalogue.receiptKey = kReceiptKey;
  eng::ScriptedStore store(catalogue);
  auto* iap = world.CreateGameObject("IAPManager")->AddComponent<IAPManager>();
  iap->SetServices({&manager->protocol(), &db, &garage, &analytics, &store});
  std::vector<StorePurchaseAnswer> answers;
  iap->onStorePurchaseAnswered.Add(eng::HandlerKey::Of("test"),
                                   [&](const StorePurchaseAnswer& a) { answers.push_back(a); });
  ASSERT_TRUE(Until([&] {
    store.Pump();
    return IAPManager::IsInitialized();
  }));
  auto serverHard = [&] {
    std::shared_ptr<Protocol::UserStateProxy> got;
    manager->protocol().userStateRequest().Request(Protocol::EmptyProxy::instance(),
                                                   {eng::HandlerKey::Of("state"), [&](auto s) { got = s; }});
    EXPECT_TRUE(Until([&] { return got != nullptr; }));
    return got ? got->moneyState->hard : -1;
  };
  const int hard = serverHard();
  iap->TryToBuyIAP("korvessa.gems.small");
  ASSERT_TRUE(Until([&] {
    store.Pump();
    return !answers.empty();
  }));
  ASSERT_TRUE(answers[0].result->success);
  EXPECT_EQ(answers[0].result->moneyState->hard, hard + 80);
  EXPECT_EQ(serverHard(), hard + 80);
  ASSERT_EQ(garage.storePurchasePrizes.size(), 1u);
  ASSERT_EQ(garage.storePurchasePrizes[0].size(), 1u);
  EXPECT_EQ(garage.storePurchasePrizes[0][0]->addedMoney->hard, 80);
  EXPECT_EQ(store.confirmedTransactions().size(), 1u);

  // The same receipt again, and receipts the store did not issue, give nothing.
  const std::string issued = eng::LocalStore::ReceiptText(kReceiptKey, analytics.iapsBought[0].transactionId,
                                                           "korvessa.gems.small");
  const std::string forged[] = {
      issued,
      eng::LocalStore::ReceiptText("", "t-forged-1", "korvessa.gems.small"),
      eng::LocalStore::ReceiptText("a guessed key", "t-forged-2", "korvessa.gems.small"),
  };
  for (const std::string& receipt : forged) {
    SCOPED_TRACE(receipt);
    std::shared_ptr<Protocol::PrizeResultProxy> refused;
    manager->protocol().storeReceiptRequest().Request(
        std::make_shared<Protocol::StoreReceiptProxy>("korvessa.gems.small", receipt),
        {eng::HandlerKey::Of("forged"), [&](auto r) { refused = r; }});
    ASSERT_TRUE(Until([&] { return refused != nullptr; }));
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(refused->moneyState->hard, hard + 80);
  }
  EXPECT_EQ(serverHard(), hard + 80);
}

class LocalServerReconnectTest : public LocalServerProgressTest {
 public:
  LocalServerReconnectTest() : LocalServerProgressTest(true) {}
};

TEST_F(LocalServerReconnectTest, AStorePurchaseWhoseAnswerIsLostIsSentAgainAfterTheReconnectAndPaidOnce) {
  LoginAndSetUp();
  ASSERT_TRUE(PumpUntil([&] { return !manager->protocol().clientInitFinishedRequest().isWaitingForResponce(); }));
  GarageScreensStandIn garage;
  garage.inGarage = true;
  eng::LocalStoreSettings catalogue;
  catalogue.catalogue = {{"korvessa.gems.small", "80 gems", "", "$0.99", 0.99, "USD"}};
  catalogue.ownedPath = (dir / "owned.txt").string();
  catalogue.receiptKey = kReceiptKey;
  eng::ScriptedStore store(catalogue);
  auto* iap = world.CreateGameObject("IAPManager")->AddComponent<IAPManager>();
  iap->SetServices({&manager->protocol(), &db, &garage, &analytics, &store, nullptr,
                    &manager->onConnectAndLoginSuccess(), &manager->onReconnectAndLoginSuccess()});
  std::vector<StorePurchaseAnswer> answers;
  iap->onStorePurchaseAnswered.Add(eng::HandlerKey::Of("test"),
                                   [&](const StorePurchaseAnswer& a) { answers.push_back(a); });
  int reconnects = 0;
  manager->onReconnectAndLoginSuccess().Add(eng::HandlerKey::Of("t-reconnected"), [&](bool) { ++reconnects; });
  ASSERT_TRUE(Until([&] {
    store.Pump();
    return IAPManager::IsInitialized();
  }));
  auto serverHard = [&] {
    std::shared_ptr<Protocol::UserStateProxy> got;
    manager->protocol().userStateRequest().Request(Protocol::EmptyProxy::instance(),
                                                   {eng::HandlerKey::Of("state"), [&](auto s) { got = s; }});
    EXPECT_TRUE(Until([&] { return got != nullptr; }));
    return got ? got->moneyState->hard : -1;
  };
  auto dropTheConnectionAndReconnect = [&](const std::function<void()>& whileDown) {
    const int before = reconnects;
    manager->serverInstance()->KillConnection();
    ASSERT_TRUE(PumpUntil([&] { return !manager->isConnected(); }));
    if (whileDown) whileDown();
    Advance(1.05);  // the reconnect starts a second after the loss
    ASSERT_TRUE(Until([&] {
      store.Pump();
      return reconnects > before;
    }));
  };

  // The server paid the first purchase but its answer was lost with the connection; the second
  // purchase was made while the connection was down. Both are sent again after the reconnect:
  // the first is refused (its gems came with the new login's account state), the second is paid.
  int hard = serverHard();
  struct Case {
    const char* what;
    bool answerLost;
    bool paidByTheResend;
  };
  for (const Case c : {Case{"the answer lost", true, false}, Case{"bought while disconnected", false, true}}) {
    SCOPED_TRACE(c.what);
    answers.clear();
    const std::size_t confirmed = store.confirmedTransactions().size();
    if (c.answerLost) {
      game->SetFault("store_receipt_request", {.drop = true});
      iap->TryToBuyIAP("korvessa.gems.small");
      ASSERT_TRUE(Until([&] {
        store.Pump();
        return iap->purchasesAwaitingServer() == 1;
      }));
      EXPECT_EQ(serverHard(), hard + 80) << "applied on the server";
      game->ClearFaults();
      EXPECT_TRUE(answers.empty());
      dropTheConnectionAndReconnect(nullptr);
    } else {
      dropTheConnectionAndReconnect([&] {
        iap->TryToBuyIAP("korvessa.gems.small");
        ASSERT_TRUE(Until([&] {
          store.Pump();
          return iap->purchasesAwaitingServer() == 1;
        }));
        EXPECT_TRUE(answers.empty());
      });
    }
    ASSERT_TRUE(Until([&] { return !answers.empty(); }));
    Settle();
    ASSERT_EQ(answers.size(), 1u) << "answered once";
    EXPECT_EQ(answers[0].result->success, c.paidByTheResend);
    EXPECT_EQ(iap->purchasesAwaitingServer(), 0u);
    EXPECT_EQ(store.confirmedTransactions().size(), confirmed + 1) << "confirmed once the server answered";
    hard += 80;
    EXPECT_EQ(serverHard(), hard) << "paid once";
  }
  EXPECT_EQ(analytics.iapsBought.size(), 2u);
}

TEST_F(LocalServerProgressTest, APromoCardOfTheDaysOfferIsBoughtForGems) {
  LoginAndSetUp();
  std::vector<std::shared_ptr<Protocol::PromoCardProxy>> updated;
  cards->onPromoCardUpdated.Add(eng::HandlerKey::Of("test"), [&](auto card) { updated.push_back(card); });
  ASSERT_TRUE(Until([&] { return cards->promoCards().size() == 3u; }));  // asked for with the cards
  EXPECT_GT(cards->promoCardsRerollTimeLeftSec(), 0.0f);
  auto card = *std::min_element(cards->promoCards().begin(), cards->promoCards().end(),
                                [](const auto& x, const auto& y) { return x->costHard < y->costHard; });
  ASSERT_LE(card->costHard, user.hardMoney());
  const int hard = user.hardMoney();
  int held = 0;
  for (const auto& c : cards->cards()) held += c->carId == card->carId ? c->count : 0;
  cards->BuyPromoCard(card->carId);
  ASSERT_TRUE(Until([&] { return !updated.empty(); }));
  EXPECT_EQ(updated[0]->carId, card->carId);
  EXPECT_EQ(updated[0]->costHard, 2 * card->costHard);
  EXPECT_EQ(user.hardMoney(), hard - card->costHard);
  int now = 0;
  for (const auto& c : cards->cards()) now += c->carId == card->carId ? c->count : 0;
  EXPECT_EQ(now, held + 1);
}

}  // namespace
}  // namespace game::test
