// In-app products: the store set up at the first garage entry and retried until it answers, the
// products kept from its answer with their prices, the refusals with their texts, the 30 s rule of
// special offers, and a purchase that goes through handed to the server with its receipt, confirmed
// to the store only once the server answered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/desktop_store.h"
#include "engine/platform/scripted_store.h"
#include "game/core/states/states.h"
#include "game/progress/garage_stand_in.h"
#include "game/progress/iap_manager.h"
#include "game/progress/local_store_catalogue.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

/// What the local store sells: the sample dictionary's products except the car offer.
eng::LocalStoreSettings Catalogue(const std::filesystem::path& dir) {
  // The settings hold by value everything the store sells, so each test that uses them starts from
  // the same list.
  eng::LocalStoreSettings s;
  // Two entries matter for the filter tests. The huge pack is sold here but disabled in the
  // dictionary, so when it is missing from the manager's list, the manager dropped it. The car
  // offer is the reverse case: known to the dictionary, not sold here.
  s.catalogue = {{"korvessa.gems.small", "80 gems", "", "$0.99", 0.99, "USD"},
                 {"korvessa.gems.medium", "500 gems", "", "$4.99", 4.99, "USD"},
                 {"korvessa.gems.large", "1200 gems", "", "$9.99", 9.99, "USD"},
                 {"korvessa.gems.huge", "6500 gems", "", "$49.99", 49.99, "USD"},  // disabled in the dictionary
                 {"korvessa.offer.starter", "Starter pack", "", "$1.99", 1.99, "USD"},
                 {"korvessa.club.weekly", "Club", "", "$2.49", 2.49, "USD"},
                 {"korvessa.pass.vip", "Premium pass", "", "$6.99", 6.99, "USD"}};
  s.ownedPath = (dir / "owned.txt").string();
  return s;
}

// The fixture gives one manager scripted neighbours and drives it by hand. Nothing moves between
// calls to Frame, so a test can check what happened right after a request and again after the
// store's answer. The results of set-up gather in finishes, and most other effects are read from
// the log.
class IAPManagerTest : public ProgressTest {
 protected:
  IAPManagerTest() {
    iap = world.CreateGameObject("IAPManager")->AddComponent<IAPManager>();
    // The services go in before the first frame, because a manager that starts inside the garage
    // asks the store in that frame.
    iap->SetServices({&protocol, &db, &garage, &analytics, &store});
    // One entry per finished set-up attempt, in order: false for a failure, true for a success.
    iap->onInitializationFinish.Add(eng::HandlerKey::Of("test"), [this](bool ok) { finishes.push_back(ok); });
  }
  /// One frame of 0.1 s and the store's answers.
  void Frame() {
    // The world steps before the store is pumped, so a request made during the step gets its
    // answer within the same Frame.
    world.StepFrame(0.1f, 0.1f);
    store.Pump();
  }
  /// The app enters a state: the garage one or another.
  void EnterState(bool garageState) {
    // The flag is set before the event goes out, so a handler that looks at the garage sees the
    // new state. The event itself carries a null state, which leaves this flag as the only
    // difference between a garage and a ride.
    garage.inGarage = garageState;
    States::onEnterToNewState().Invoke(nullptr);
    Frame();
  }
  // Ids come in the manager's own order and the tests compare whole vectors, so a changed order
  // fails them too.
  std::vector<std::string> AvailableIds() const {
    std::vector<std::string> ids;
    for (const auto& p : iap->GetAllAvailableIAPs()) ids.push_back(p.id);
    return ids;
  }
  // The small pack is enabled and logged once per set-up attempt, so its log line counts the
  // attempts, failed ones included.
  int Registrations() const { return log.Count("Adding iap to initialize: korvessa.gems.small"); }
  /// Starts the manager in the garage and lets the store answer.
  void StartInGarage() {
    // A failed ASSERT in this helper leaves only the helper; the calling test runs on.
    EnterState(true);
    Frame();
    ASSERT_TRUE(IAPManager::IsInitialized());
  }

  GarageScreensStandIn garage;
  // The base fixture is built before the members, so dir can be used here.
  eng::ScriptedStore store{Catalogue(dir)};
  // The component sits on a game object in world; the fixture only points to it.
  IAPManager* iap = nullptr;
  std::vector<bool> finishes;
};

TEST_F(IAPManagerTest, TheStoreStartsAtTheFirstGarageEntryAndIsRetriedUntilItAnswers) {
  // The script covers one attempt: the first set-up fails and the next, unscripted, succeeds.
  store.ScriptInitializeFailure(eng::StoreInitFailure::AppNotKnown, "no app");
  Frame();  // Start outside the garage: nothing asked
  EnterState(false);
  EXPECT_EQ(Registrations(), 0);
  EXPECT_FALSE(IAPManager::IsInitialized());

  EnterState(true);  // the failed first set-up
  // Products are registered before the store answers, so even the failed attempt counts.
  EXPECT_EQ(Registrations(), 1);
  EXPECT_EQ(finishes, std::vector<bool>{false});
  EXPECT_EQ(log.Count("IAPManager.OnInitializeFailed error=AppNotKnown message=no app", eng::LogType::Error), 1);
  EXPECT_TRUE(AvailableIds().empty());

  EnterState(false);  // a ride: no retry there
  EnterState(true);   // the next garage entry succeeds
  EXPECT_EQ(Registrations(), 2);
  EXPECT_EQ(finishes, (std::vector<bool>{false, true}));
  EXPECT_TRUE(IAPManager::IsInitialized());
  // Once the store has answered, further garage entries neither register nor report again: both
  // counts stay at 2.
  EnterState(true);
  EnterState(true);
  EXPECT_EQ(Registrations(), 2);
  EXPECT_EQ(finishes.size(), 2u);

  // Only enabled products are registered; the car offer is not sold by this store.
  EXPECT_EQ(log.Count("Adding iap to initialize: korvessa.gems.huge"), 0);
  // One warning after two attempts, because the failed one brought no products to check.
  EXPECT_EQ(log.Count("Product=korvessa.offer.saltire availableToPurchase = false!", eng::LogType::Warning), 1);
  EXPECT_EQ(AvailableIds(), (std::vector<std::string>{"korvessa.gems.small", "korvessa.gems.medium",
                                                      "korvessa.gems.large", "korvessa.offer.starter",
                                                      "korvessa.club.weekly", "korvessa.pass.vip"}));
  // The store's price has to appear both in the manager's list and in the dictionary's entry, so
  // readers of either show the same text.
  EXPECT_EQ(iap->GetAllAvailableIAPs()[1].price, "$4.99");
  EXPECT_EQ(db.GetIAPProductById("korvessa.gems.medium")->price, "$4.99");
  ASSERT_NE(iap->GetSubscriptionIAP(), nullptr);
  EXPECT_EQ(iap->GetSubscriptionIAP()->id, "korvessa.club.weekly");
  ASSERT_NE(iap->GetBattlePassVIP(), nullptr);
  EXPECT_EQ(iap->GetBattlePassVIP()->id, "korvessa.pass.vip");
  // An offer whose product the store does not sell gives null, which callers must expect.
  EXPECT_EQ(iap->GetIAPForSpecialOffer(2), nullptr);
}

TEST_F(IAPManagerTest, AStartInTheGarageSetsTheStoreUpAtOnceAndAFailureThereIsRetried) {
  store.ScriptInitializeFailure(eng::StoreInitFailure::PurchasingUnavailable);
  garage.inGarage = true;
  // The first frame starts the manager and brings the failure. The second shows that time alone
  // triggers no retry; that takes a state entry.
  Frame();
  Frame();
  EXPECT_EQ(finishes, std::vector<bool>{false});
  EnterState(true);
  EXPECT_EQ(finishes, (std::vector<bool>{false, true}));
}

TEST_F(IAPManagerTest, TheStoresAnswerKeepsOnlySellableKnownEnabledProducts) {
  // Started outside the garage, the manager has not asked the store, so the answer below is the
  // first one it gets.
  Frame();
  auto product = [](std::string id, bool available) {
    eng::Product p;
    p.id = std::move(id);
    p.availableToPurchase = available;
    p.localizedPriceString = "1,99 €";
    return p;
  };
  // Each product meets a different check: sellable and enabled, not available, absent from the
  // dictionary, disabled in the dictionary. Only the first survives.
  iap->OnInitialized(store, {product("korvessa.gems.small", true), product("korvessa.gems.large", false),
                             product("korvessa.unknown", true), product("korvessa.gems.huge", true)});
  EXPECT_EQ(AvailableIds(), std::vector<std::string>{"korvessa.gems.small"});
  // The localized text is kept as it came, decimal comma and euro sign included; it is not built
  // from a number.
  EXPECT_EQ(iap->GetAllAvailableIAPs()[0].price, "1,99 €");
  EXPECT_EQ(log.Count("Product=korvessa.gems.large availableToPurchase = false!", eng::LogType::Warning), 1);
  EXPECT_EQ(log.Count("Cant find product with id=korvessa.unknown", eng::LogType::Warning), 1);
  EXPECT_EQ(log.Count("Iap=korvessa.gems.huge enabled = false!", eng::LogType::Warning), 1);
  // Dropping three of four products still counts as a successful set-up.
  EXPECT_EQ(finishes, std::vector<bool>{true});
}

TEST_F(IAPManagerTest, PurchasesAreRefusedLocallyWithTheirTexts) {
  Frame();
  iap->TryToBuyIAP("korvessa.gems.small");
  EXPECT_EQ(log.Count("BuyProductID FAIL. Not initialized."), 1);

  StartInGarage();
  // The first id is in the dictionary but not sold, the second is unknown everywhere. Both end in
  // the same text, hence the count of 2.
  for (const char* id : {"korvessa.offer.saltire", "korvessa.nothing"}) iap->TryToBuyIAP(id);
  EXPECT_EQ(log.Count("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
                      "purchase"),
            2);
  EXPECT_EQ(store.pendingPurchase(), nullptr);

  // The dictionary switches in-app products off: the message popup, no purchase.
  std::string text = SampleDictionaryText();
  const std::string on = "\"iapsEnabled\": true";
  // Without this check a reworded sample dictionary would make replace throw instead of failing
  // with a clear message.
  ASSERT_NE(text.find(on), std::string::npos);
  text.replace(text.find(on), on.size(), "\"iapsEnabled\": false");
  // The manager is already initialised and the small pack is on its list, so the refusal below
  // comes from the switch, read at the time of purchase.
  ASSERT_TRUE(db.FinishLoadDictionaries(text));
  iap->TryToBuyIAP("korvessa.gems.small");
  const std::vector<GarageScreensStandIn::Message> popup = {
      {"IAPs are disabled",
       "Sorry but all the purchases will be available only after game's release. Please wait for the end of beta "
       "testing."}};
  // Exactly one popup: the earlier refusals were only logged.
  EXPECT_EQ(garage.messages, popup);
  EXPECT_EQ(log.Count("Purchasing product asychronously"), 0);
  EXPECT_TRUE(analytics.iapsBought.empty());
}

TEST_F(IAPManagerTest, APurchaseGoesToTheServerWithItsReceiptAndIsConfirmedOnceAnswered) {
  StartInGarage();
  Login(Money(1'000, 100));
  std::vector<StorePurchaseAnswer> answers;
  iap->onStorePurchaseAnswered.Add(eng::HandlerKey::Of("test"),
                                   [&](const StorePurchaseAnswer& a) { answers.push_back(a); });
  sent.clear();
  store.ScriptPurchase(eng::ScriptedPurchase::Cancel);
  iap->TryToBuyIAP("korvessa.gems.medium");
  Frame();
  EXPECT_EQ(log.Count("Purchasing product asychronously: 'korvessa.gems.medium'"), 1);
  EXPECT_EQ(log.Count("OnPurchaseFailed: FAIL. Product: 'korvessa.gems.medium', PurchaseFailureReason: UserCancelled"),
            1);
  EXPECT_TRUE(analytics.iapsBought.empty());
  EXPECT_TRUE(sent.empty()) << "a cancelled purchase goes nowhere";

  // Two purchases go through: each goes to the server with the store's receipt, and none is
  // confirmed to the store or granted before its answer.
  iap->TryToBuyIAP("korvessa.gems.medium");
  Frame();
  iap->TryToBuyIAP("korvessa.gems.small");
  Frame();
  ASSERT_EQ(SentCount("store_receipt_request"), 2);
  ASSERT_EQ(analytics.iapsBought.size(), 2u);
  const std::pair<const char*, std::size_t> order[] = {{"korvessa.gems.medium", 0}, {"korvessa.gems.small", 1}};
  for (const auto& [id, k] : order) {
    const Protocol::StoreReceiptProxy request(sent[k].params);
    EXPECT_EQ(request.productId, id);
    ASSERT_TRUE(request.receipt);
    EXPECT_NE(request.receipt->find(analytics.iapsBought[k].transactionId), std::string::npos) << *request.receipt;
  }
  EXPECT_TRUE(store.confirmedTransactions().empty());
  EXPECT_EQ(iap->purchasesAwaitingServer(), 2u);
  EXPECT_EQ(user.hardMoney(), 100);  // the server grants, not the client

  // The first answer grants 500 gems: shown, then confirmed; the second is a refusal: logged and
  // confirmed (the server will never take that receipt), nothing shown.
  auto gems = std::make_shared<Protocol::PrizePartProxy>();
  gems->prize = std::make_shared<Protocol::PrizeProxy>();
  gems->addedMoney = Money(0, 500);
  Answer("store_receipt_response",
         Protocol::PrizeResultProxy(true, {gems}, Money(1'000, 600), std::make_shared<Protocol::BattlePassStatusProxy>()));
  ASSERT_EQ(store.confirmedTransactions().size(), 1u);
  EXPECT_EQ(store.confirmedTransactions()[0], analytics.iapsBought[0].transactionId);
  ASSERT_EQ(garage.storePurchasePrizes.size(), 1u);
  EXPECT_EQ(garage.storePurchasePrizes[0][0]->addedMoney->hard, 500);
  Answer("store_receipt_response",
         Protocol::PrizeResultProxy(false, {}, Money(1'000, 600), std::make_shared<Protocol::BattlePassStatusProxy>()));
  ASSERT_EQ(store.confirmedTransactions().size(), 2u);
  EXPECT_EQ(store.confirmedTransactions()[1], analytics.iapsBought[1].transactionId);
  EXPECT_EQ(garage.storePurchasePrizes.size(), 1u);
  EXPECT_EQ(log.Count("ProcessPurchase: the server refused the purchase of 'korvessa.gems.small'", eng::LogType::Error), 1);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].productId, "korvessa.gems.medium");
  EXPECT_TRUE(answers[0].result->success);
  EXPECT_EQ(answers[1].productId, "korvessa.gems.small");
  EXPECT_FALSE(answers[1].result->success);

  // An answer nobody waits for changes nothing.
  Answer("store_receipt_response",
         Protocol::PrizeResultProxy(true, {gems}, Money(1'000, 1'100), std::make_shared<Protocol::BattlePassStatusProxy>()));
  EXPECT_EQ(store.confirmedTransactions().size(), 2u);
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_EQ(log.Count("store_receipt_response without a purchase awaiting it"), 1);
}

TEST_F(IAPManagerTest, WithoutAServerAPurchaseIsNeitherGrantedNorConfirmed) {
  iap->SetServices({nullptr, &db, &garage, &analytics, &store});
  StartInGarage();
  iap->TryToBuyIAP("korvessa.gems.medium");
  Frame();
  EXPECT_EQ(analytics.iapsBought.size(), 1u);
  EXPECT_TRUE(store.confirmedTransactions().empty());
  EXPECT_EQ(log.Count("ProcessPurchase: no game server to hand the purchase of korvessa.gems.medium to; not confirmed",
                      eng::LogType::Error),
            1);
}

TEST_F(IAPManagerTest, ASpecialOfferIsBoughtOnlyWithMoreThanThirtySecondsLeft) {
  StartInGarage();
  struct Case {
    int dictId;
    std::int64_t timeLeftMs;
    bool bought;
    const char* error;  // the refusal logged, or none
  };
  // The limit is strict and in seconds: 30'000 ms is 30 and refused, 30'500 ms is 30.5 and bought.
  // A time of 0 is not "too late" but no running offer, so nothing is logged.
  const Case cases[] = {
      {1, 30'000, false, "Too late to buy this special offer. TimeLeft=30, id=1"},
      {1, 12'500, false, "Too late to buy this special offer. TimeLeft=12.5, id=1"},
      {1, 30'500, true, nullptr},
      {1, 0, false, nullptr},       // not running: ignored
      {0, 600'000, false, nullptr},  // no offer: ignored
      {2, 600'000, false, nullptr},  // running, but no product of this store sells it
  };
  for (const Case& c : cases) {
    sent.clear();
    log.Clear();
    // The manager asks the server first and decides on the answer. For the case without an offer,
    // id 5 is requested and the answer carries id 0.
    iap->TryBuySpecialOffer(c.dictId == 0 ? 5 : c.dictId);
    ASSERT_EQ(SentCount("get_special_offer_status_request"), 1) << c.timeLeftMs;
    Answer("get_special_offer_status_response", Protocol::SpecialOfferProxy(c.dictId, c.timeLeftMs));
    // Checked before the next Frame: the purchase starts as soon as the status answer arrives.
    EXPECT_EQ(log.Count("Purchasing product asychronously: 'korvessa.offer.starter'"), c.bought ? 1 : 0)
        << c.timeLeftMs;
    EXPECT_EQ(log.Count("Too late to buy this special offer", eng::LogType::Error), c.error ? 1 : 0) << c.timeLeftMs;
    if (c.error) {
      EXPECT_TRUE(log.Contains(c.error)) << c.timeLeftMs;
    }
    // Lets the store finish the purchase that went through before the next case begins.
    Frame();
  }
  EXPECT_EQ(analytics.iapsBought.size(), 1u);
}

TEST_F(IAPManagerTest, OffersTickEveryFrameAndFilterTheProductList) {
  StartInGarage();
  // The filtered list leaves out the club, the premium pass and any offer that is not running.
  auto ids = [this] {
    std::vector<std::string> out;
    for (const IAPProductMeta* p : iap->GetAvailableIAPsWithFilteredSpecialOffers()) out.push_back(p->id);
    return out;
  };
  const std::vector<std::string> packs = {"korvessa.gems.small", "korvessa.gems.medium", "korvessa.gems.large"};
  EXPECT_EQ(ids(), packs);
  int expired = 0;
  iap->specialOfferController.onSpecialOfferExpired.Add(eng::HandlerKey::Of("test"),
                                                        [&expired](std::shared_ptr<SpecialOfferInstance>) { ++expired; });
  iap->specialOfferController.AddSpecialOffer(std::make_shared<Protocol::SpecialOfferProxy>(1, 1'000));
  auto withOffer = packs;
  withOffer.push_back("korvessa.offer.starter");
  // No frame has passed since the offer was added, so the list follows the running offers at once.
  EXPECT_EQ(ids(), withOffer);
  // Nine frames of 0.1 s make 0.9 s of the offer's 1 s. Two more follow because the tenth may land
  // a rounding error short of the end; the count of 1 also shows that expiry is reported once.
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(expired, 0);
  Frame();
  Frame();
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(ids(), packs);
}

TEST_F(IAPManagerTest, TheLocalStoreOfThisMachineSellsEveryEnabledProductWithADialog) {
  auto settings = LocalStoreCatalogue();
  settings.ownedPath = (dir / "local_owned.txt").string();
  eng::DesktopStoreSettings desktop;
  desktop.store = settings;
  eng::DesktopStore local(desktop);
  iap->SetServices({&protocol, &db, &garage, &analytics, &local});
  garage.inGarage = true;
  Frame();
  local.Pump();
  ASSERT_TRUE(IAPManager::IsInitialized());
  std::vector<std::string> enabled;
  for (const IAPProductMeta* p : db.GetAllIAPProducts(true)) enabled.push_back(p->id);
  EXPECT_EQ(AvailableIds(), enabled);
  for (const auto& p : iap->GetAllAvailableIAPs()) EXPECT_EQ(p.price.front(), '$') << p.id;

  iap->TryToBuyIAP("korvessa.pass.vip");
  ASSERT_TRUE(local.dialog().visible);
  EXPECT_EQ(local.dialog().title, "Premium pass");
  EXPECT_EQ(local.dialog().price, "$6.99");
  local.Confirm();
  local.Pump();
  EXPECT_EQ(analytics.iapsBought.size(), 1u);
  EXPECT_EQ(SentCount("store_receipt_request"), 1);
  Answer("store_receipt_response",
         Protocol::PrizeResultProxy(true, {}, Money(0, 0), std::make_shared<Protocol::BattlePassStatusProxy>()));
  EXPECT_EQ(local.confirmedTransactions().size(), 1u);
}

}  // namespace
}  // namespace game::test
