#pragma once
// The store purchases without an app store: a local catalogue of prices, purchases answered on this
// machine, receipts issued here, and the owned non-consumables and subscriptions kept in a file so
// that restore can replay them. The desktop store and the scripted store differ only in who
// answers a purchase: the player through a dialog, or the test's script. Contract as in
// store_service.h.
//
// Receipts are compact JSON text: {"Store":"LocalStore","TransactionID":"<guid>","Payload":"<id>"},
// signed when the store has a receipt key: a last member "Signature" holds the 64 hex digits of
// HMAC-SHA256 under the key of "LocalStore\n<transaction id>\n<product id>". The key is the secret
// this store shares with the game server that checks its receipts (the way a real store's service
// signs its own); it comes from the deployment's configuration and is never logged.
// The owned-products file holds one "<product id>\t<transaction id>" line per owned product; it is
// this store's own file, read capped at 1 MiB, and lines it cannot use are skipped.
//
// Unfinished transactions: a purchase that went through stays open until the game confirms it
// (ConfirmPendingPurchase), and open transactions outlive the run. They are kept in the pending
// file (same line form as the owned-products file) from the moment the purchase goes through until
// its confirmation; each successful initialisation hands every open transaction of a product it
// sells to ProcessPurchase again (after OnInitialized, oldest first, `redelivered` set), so a
// purchase whose answer the game never saw (it quit, crashed or lost its server first) is
// delivered at the next start with the same transaction id and receipt.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/main_thread_queue.h"
#include "engine/platform/store_service.h"

namespace eng {

/// One product the local store knows how to sell.
struct CatalogueEntry {
  std::string id;
  std::string title;
  std::string description;
  std::string priceText;   ///< e.g. "$0.99"
  double price = 0;        ///< in currency units
  std::string currency;    ///< ISO code, e.g. "USD"
};

struct LocalStoreSettings {
  std::vector<CatalogueEntry> catalogue;
  /// The owned-products file; empty: "store_owned.txt" in the persistent data folder.
  std::string ownedPath;
  /// The unfinished transactions' file; empty: the owned-products file's path with ".pending" added.
  std::string pendingPath;
  /// The key the receipts are signed with; empty: receipts go unsigned (a server that checks
  /// signatures refuses them).
  std::string receiptKey;
};

class LocalStore : public StoreService {
 public:
  explicit LocalStore(LocalStoreSettings settings);

  void Initialize(std::vector<ProductDefinition> products, StoreListener* listener) override;
  bool initialized() const override { return initialized_; }
  std::vector<Product> products() const override { return products_; }
  void InitiatePurchase(const std::string& productId) override;
  void RestorePurchases(std::function<void(bool ok)> done) override;
  int Pump() override { return queue_.Pump(); }
  /// Closes the transaction: it leaves the pending file and is not delivered again.
  void ConfirmPendingPurchase(const Product& product) override;
  /// The transaction ids confirmed so far, in order.
  const std::vector<std::string>& confirmedTransactions() const { return confirmed_; }

  /// The receipt text of a transaction of the product, signed under `key` unless it is empty.
  static std::string ReceiptText(std::string_view key, const std::string& transactionId, const std::string& productId);
  /// The text the signature of a receipt covers.
  static std::string SignedText(std::string_view transactionId, std::string_view productId);

  /// The product whose purchase waits for its answer, if any.
  const Product* pendingPurchase() const { return pending_ ? &*pending_ : nullptr; }

 protected:
  /// A purchase waits for its answer: the subclass asks the player or its script, then calls
  /// Complete or Fail (now or later).
  virtual void Ask(const Product& product) = 0;
  /// Decides an initialisation; false with a reason and message for a failure.
  virtual bool Admit(StoreInitFailure& reason, std::string& message) {
    (void)reason, (void)message;
    return true;
  }
  /// Whether restore works here.
  virtual bool CanRestore() { return true; }
  /// Answers the pending purchase: it goes through, with a new transaction and receipt.
  void Complete();
  /// Answers the pending purchase with a failure.
  void Fail(PurchaseFailure reason);

 private:
  struct Owned {
    std::string productId;
    std::string transactionId;
  };
  std::vector<Owned> ReadOwned() const { return ReadLines(ownedPath()); }
  void AppendOwned(const Owned& o) const { AppendLine(ownedPath(), o, "ownership"); }
  static std::vector<Owned> ReadLines(const std::string& path);
  static void AppendLine(const std::string& path, const Owned& o, const char* what);
  /// Drops the pending line of a transaction; false when there was none.
  bool RemovePending(const std::string& transactionId) const;
  std::string ownedPath() const;
  std::string pendingPath() const;
  /// The open transactions of the products sold now, as ProcessPurchase receives them.
  std::vector<Product> OpenTransactions();
  Product* Find(const std::string& id);
  std::string Receipt(const std::string& transactionId, const std::string& productId) const {
    return ReceiptText(settings_.receiptKey, transactionId, productId);
  }

  LocalStoreSettings settings_;
  StoreListener* listener_ = nullptr;
  bool initialized_ = false;
  std::vector<Product> products_;
  std::optional<Product> pending_;
  std::vector<std::string> confirmed_;
  MainThreadQueue queue_;
};

}  // namespace eng
