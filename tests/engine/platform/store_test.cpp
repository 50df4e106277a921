#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/data/digest.h"
#include "engine/platform/desktop_store.h"
#include "engine/platform/scripted_store.h"
#include "platform_test_support.h"

namespace eng {
namespace {

// Writes every answer as one line of text.
struct Listener : StoreListener {
  std::vector<std::string> log;
  // Keeps the whole products, because receipts and transaction ids don't appear in the log.
  std::vector<Product> bought;
  void OnInitialized(const std::vector<Product>& products) override {
    std::string s = "initialized";
    // Products are joined in the order received, with the price or "n/a", as in "initialized
    // gems_100=$0.99 ... retired=n/a".
    for (const auto& p : products) s += " " + p.id + (p.availableToPurchase ? "=" + p.localizedPriceString : "=n/a");
    log.push_back(s);
  }
  void OnInitializeFailed(StoreInitFailure reason, const std::string&) override {
    log.push_back("initFailed " + std::string(EnumToString(reason)));
  }
  void ProcessPurchase(const Product& p) override {
    log.push_back("purchased " + p.id);
    bought.push_back(p);
  }
  void OnPurchaseFailed(const Product& p, PurchaseFailure reason) override {
    log.push_back("failed " + p.id + " " + std::string(EnumToString(reason)));
  }
};

LocalStoreSettings Catalogue(const test::TempDir& dir) {
  LocalStoreSettings s;
  s.catalogue = {{"gems_100", "100 gems", "A pile of gems", "$0.99", 0.99, "USD"},
                 {"vip", "Membership", "Monthly", "$4.99", 4.99, "USD"},
                 {"no_ads", "No ads", "", "$2.99", 2.99, "USD"}};
  // The file lives in the test's folder, so the folder has to outlast the stores that use it.
  s.ownedPath = dir.File("owned.txt");
  return s;
}

// One product of each type, plus "retired", which the catalogue lacks and which must therefore be
// listed as unavailable.
const std::vector<ProductDefinition> kProducts = {{"gems_100", ProductType::Consumable},
                                                  {"vip", ProductType::Subscription},
                                                  {"no_ads", ProductType::NonConsumable},
                                                  {"retired", ProductType::Consumable}};

TEST(ScriptedStore, PurchasesAnswerOnceAtTheNextPumpWithTheScriptedOutcome) {
  struct Case {
    const char* name;
    bool initialise;
    ScriptedPurchase outcome;
    // Matters for the Failure outcome; the cancel case passes Unknown and must still report
    // UserCancelled.
    PurchaseFailure reason;
    std::string product;
    std::string expected;
  };
  const Case cases[] = {
      {"success", true, ScriptedPurchase::Success, PurchaseFailure::Unknown, "gems_100", "purchased gems_100"},
      {"cancel", true, ScriptedPurchase::Cancel, PurchaseFailure::Unknown, "gems_100",
       "failed gems_100 UserCancelled"},
      {"failure", true, ScriptedPurchase::Failure, PurchaseFailure::PaymentDeclined, "vip",
       "failed vip PaymentDeclined"},
      {"not in the catalogue", true, ScriptedPurchase::Success, PurchaseFailure::Unknown, "retired",
       "failed retired ProductUnavailable"},
      {"unknown id", true, ScriptedPurchase::Success, PurchaseFailure::Unknown, "nope", "failed nope ProductUnavailable"},
      {"before initialisation", false, ScriptedPurchase::Success, PurchaseFailure::Unknown, "gems_100",
       "failed gems_100 PurchasingUnavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    ScriptedStore store(Catalogue(dir));
    Listener l;
    if (c.initialise) {
      store.Initialize(kProducts, &l);
      EXPECT_TRUE(l.log.empty()) << "answers wait for the pump";
      store.Pump();
      ASSERT_EQ(l.log.size(), 1u);
      EXPECT_EQ(l.log[0], "initialized gems_100=$0.99 vip=$4.99 no_ads=$2.99 retired=n/a");
      // Removes the initialisation line, so that what follows can be counted as the purchase's
      // answer alone.
      l.log.clear();
    } else {
      store.Initialize(kProducts, &l);  // answered only at a pump that never comes before the purchase
    }
    store.ScriptPurchase(c.outcome, c.reason);
    store.InitiatePurchase(c.product);
    if (c.initialise) {
      EXPECT_TRUE(l.log.empty());
    }
    store.Pump();
    // Without an earlier pump, the initialisation and the purchase are answered in the same one.
    // The purchase comes last, so the lines before it are dropped. It still fails, because it was
    // requested before initialisation had been answered.
    if (!c.initialise) l.log.erase(l.log.begin(), l.log.end() - 1);
    ASSERT_EQ(l.log.size(), 1u);
    EXPECT_EQ(l.log[0], c.expected);
    // Another pump must not deliver the same answer again.
    store.Pump();
    EXPECT_EQ(l.log.size(), 1u) << "exactly one answer";
  }
}

TEST(ScriptedStore, ReceiptsOwnershipAndRestore) {
  test::TempDir dir;
  {
    ScriptedStore store(Catalogue(dir));
    Listener l;
    store.Initialize(kProducts, &l);
    store.Pump();
    store.InitiatePurchase("no_ads");
    store.InitiatePurchase("gems_100");  // the script answered the first at once
    store.Pump();
    ASSERT_EQ(l.bought.size(), 2u);
    EXPECT_TRUE(l.bought[0].hasReceipt());
    EXPECT_NE(l.bought[0].receipt.find("\"TransactionID\":\"" + l.bought[0].transactionId + "\""), std::string::npos);
    EXPECT_NE(l.bought[0].transactionId, l.bought[1].transactionId);
    // A non-consumable is owned once.
    store.InitiatePurchase("no_ads");
    store.Pump();
    EXPECT_EQ(l.log.back(), "failed no_ads DuplicateTransaction");
    for (const Product& p : l.bought) store.ConfirmPendingPurchase(p);  // handed on, as the game does
  }
  // A later run restores the non-consumable with its original transaction, not the consumable.
  ScriptedStore store(Catalogue(dir));
  Listener l;
  store.Initialize(kProducts, &l);
  store.Pump();
  std::vector<std::string> order;
  store.RestorePurchases([&](bool ok) { l.log.push_back(ok ? "restored" : "restore failed"); });
  store.Pump();
  EXPECT_EQ(std::vector<std::string>(l.log.begin() + 1, l.log.end()),
            (std::vector<std::string>{"purchased no_ads", "restored"}));
  store.ScriptRestoreFailure();
  store.RestorePurchases([&](bool ok) { l.log.push_back(ok ? "restored" : "restore failed"); });
  store.Pump();
  EXPECT_EQ(l.log.back(), "restore failed");
}

TEST(ScriptedStore, AnUnconfirmedTransactionIsDeliveredAgainAtEachLaterInitialisationUntilConfirmed) {
  test::TempDir dir;
  std::vector<Product> first;
  {
    ScriptedStore store(Catalogue(dir));
    Listener l;
    store.Initialize(kProducts, &l);
    store.Pump();
    for (const char* id : {"gems_100", "no_ads", "vip"}) store.InitiatePurchase(id), store.Pump();
    ASSERT_EQ(l.bought.size(), 3u);
    for (const Product& p : l.bought) EXPECT_FALSE(p.redelivered);
    store.ConfirmPendingPurchase(l.bought[1]);
    first = l.bought;
  }  // the game quits with gems_100 and vip unconfirmed
  // Each later run: the products it registers, what it hands on again, and what it confirms.
  struct Run {
    const char* what;
    std::vector<ProductDefinition> registered;
    std::vector<std::size_t> delivered;  ///< indexes into `first`, in order
    std::vector<std::size_t> confirm;
  };
  const Run runs[] = {
      {"both open ones, oldest first", kProducts, {0, 2}, {0}},
      {"vip is not registered: kept, not delivered", {kProducts[0], kProducts[2]}, {}, {}},
      {"vip registered again", kProducts, {2}, {2}},
      {"nothing left open", kProducts, {}, {}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    ScriptedStore store(Catalogue(dir));
    Listener l;
    store.Initialize(r.registered, &l);
    EXPECT_TRUE(l.log.empty()) << "answers wait for the pump";
    store.Pump();
    ASSERT_EQ(l.log.size(), 1 + r.delivered.size());
    EXPECT_EQ(l.log[0].rfind("initialized", 0), 0u) << "after the initialisation";
    for (std::size_t i = 0; i < r.delivered.size(); ++i) {
      const Product& again = l.bought[i];
      const Product& before = first[r.delivered[i]];
      EXPECT_EQ(again.id, before.id);
      EXPECT_EQ(again.transactionId, before.transactionId);
      EXPECT_EQ(again.receipt, before.receipt);
      EXPECT_TRUE(again.redelivered);
    }
    for (std::size_t i : r.confirm) store.ConfirmPendingPurchase(first[i]);
  }
}

TEST(ScriptedStore, ReceiptsAreSignedUnderTheConfiguredKey) {
  test::TempDir dir;
  LocalStoreSettings settings = Catalogue(dir);
  settings.receiptKey = "k3y";
  ScriptedStore store(settings);
  Listener l;
  store.Initialize(kProducts, &l);
  store.Pump();
  store.InitiatePurchase("gems_100");
  store.Pump();
  ASSERT_EQ(l.bought.size(), 1u);
  const Product& p = l.bought[0];
  const std::string signature = HmacSha256Hex("k3y", "LocalStore\n" + p.transactionId + "\ngems_100");
  EXPECT_EQ(p.receipt, R"({"Store":"LocalStore","TransactionID":")" + p.transactionId +
                           R"(","Payload":"gems_100","Signature":")" + signature + R"("})");
  EXPECT_EQ(p.receipt, LocalStore::ReceiptText("k3y", p.transactionId, "gems_100"));
  // Without a key the receipt has no signature.
  EXPECT_EQ(LocalStore::ReceiptText("", "t", "gems_100").find("Signature"), std::string::npos);
}

TEST(ScriptedStore, InitialisationFailures) {
  test::TempDir dir;
  ScriptedStore store(Catalogue(dir));
  Listener l;
  store.ScriptInitializeFailure(StoreInitFailure::AppNotKnown);
  store.Initialize(kProducts, &l);
  // Two attempts wait for one pump and are answered in order. The scripted failure is spent on the
  // first; the second fails by itself, since its one product is not in the catalogue.
  store.Initialize({{"retired", ProductType::Consumable}}, &l);
  store.Pump();
  EXPECT_EQ(l.log, (std::vector<std::string>{"initFailed AppNotKnown", "initFailed NoProductsAvailable"}));
  EXPECT_FALSE(store.initialized());
}

TEST(DesktopStore, TheDialogWaitsForThePlayer) {
  test::TempDir dir;
  DesktopStoreSettings s;
  s.store = Catalogue(dir);
  DesktopStore store(s);
  Listener l;
  store.Initialize(kProducts, &l);
  store.Pump();
  store.InitiatePurchase("vip");
  // The dialog is up as soon as the purchase is requested, before any pump.
  const PurchaseDialog& d = store.dialog();
  EXPECT_TRUE(d.visible);
  EXPECT_EQ(d.title, "Membership");
  EXPECT_EQ(d.price, "$4.99");
  EXPECT_EQ(d.message, "Test purchase: no money is charged.");
  EXPECT_EQ(d.confirmLabel, "Buy");
  EXPECT_EQ(d.cancelLabel, "Cancel");
  // The second purchase is refused while the first stays open, so the cancel below still applies
  // to "vip".
  store.InitiatePurchase("gems_100");  // while the dialog is up
  store.Pump();
  EXPECT_EQ(l.log.back(), "failed gems_100 ExistingPurchasePending");
  // Cancelling hides the dialog at once, but the listener is told at the next pump.
  store.Cancel();
  EXPECT_FALSE(store.dialog().visible);
  store.Pump();
  EXPECT_EQ(l.log.back(), "failed vip UserCancelled");
  store.InitiatePurchase("vip");
  store.Confirm();
  store.Pump();
  EXPECT_EQ(l.log.back(), "purchased vip");

  DesktopStoreSettings off;
  off.available = false;
  DesktopStore closed(off);
  // The listener is shared with the first store, so just the last line is checked. An unavailable
  // store still answers through the pump, with a failure instead of silence.
  closed.Initialize(kProducts, &l);
  closed.Pump();
  EXPECT_EQ(l.log.back(), "initFailed PurchasingUnavailable");
}

}  // namespace
}  // namespace eng
