#pragma once
// Store purchases, shaped like an app store's purchasing service: the game registers its products
// (id and kind), the store answers with the product list (localised prices, availability), the
// game starts a purchase and the store's own dialog follows; restore replays what the player
// already owns. Every purchase that goes through comes with a receipt.
//
// Threading: call on the main thread. Every answer reaches the listener on the main thread, at a
// later Pump (the frame loop pumps once per frame), never inside the call that caused it.
//
// Order promised:
//   Initialize:  OnInitialized(products) or OnInitializeFailed(reason, message), once per call
//   Purchase:    ProcessPurchase(product with receipt) or OnPurchaseFailed(product, reason), once;
//                the game confirms a processed purchase with ConfirmPendingPurchase once it has
//                handed it on; a store delivers an unconfirmed one again (at a later run's
//                initialisation, after OnInitialized, with `redelivered` set);
//                a purchase asked for while another waits for its answer fails at once with
//                ExistingPurchasePending; an unknown or unavailable product with ProductUnavailable;
//                before initialisation with PurchasingUnavailable
//   Restore:     ProcessPurchase for every owned non-consumable and subscription, in the order
//                they were bought, then the restore callback (true), or only the callback (false)
//                when the store cannot restore
#include <functional>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"

namespace eng {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };
KV_ENUM(ProductType, Consumable, NonConsumable, Subscription)

enum class StoreInitFailure { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
KV_ENUM(StoreInitFailure, PurchasingUnavailable, NoProductsAvailable, AppNotKnown)

enum class PurchaseFailure {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
KV_ENUM(PurchaseFailure, PurchasingUnavailable, ExistingPurchasePending, ProductUnavailable, SignatureInvalid,
        UserCancelled, PaymentDeclined, DuplicateTransaction, Unknown)

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

struct Product {
  std::string id;
  ProductType type = ProductType::Consumable;
  bool availableToPurchase = false;
  std::string title;
  std::string description;
  std::string localizedPriceString;  ///< as the store shows it, e.g. "0,99 €"
  double localizedPrice = 0;         ///< in isoCurrencyCode units
  std::string isoCurrencyCode;       ///< e.g. "EUR"
  /// Set on the product handed to ProcessPurchase: the store's transaction id and receipt text.
  std::string transactionId;
  std::string receipt;
  /// Set when the store hands a transaction again that an earlier ProcessPurchase (perhaps of an
  /// earlier run) delivered and the game never confirmed.
  bool redelivered = false;
  bool hasReceipt() const { return !receipt.empty(); }
};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized(const std::vector<Product>& products) = 0;
  virtual void OnInitializeFailed(StoreInitFailure reason, const std::string& message) = 0;
  /// A purchase (or a restored one) went through.
  virtual void ProcessPurchase(const Product& product) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailure reason) = 0;
};

class StoreService {
 public:
  virtual ~StoreService() = default;
  /// `listener` must outlive the service or be replaced by a later Initialize.
  virtual void Initialize(std::vector<ProductDefinition> products, StoreListener* listener) = 0;
  virtual bool initialized() const = 0;
  /// The product list of the last successful initialisation (registration order).
  virtual std::vector<Product> products() const = 0;
  virtual void InitiatePurchase(const std::string& productId) = 0;
  virtual void RestorePurchases(std::function<void(bool ok)> done) = 0;
  /// The game has handed on the purchase `product` (as given to ProcessPurchase) and the store may
  /// close its transaction.
  virtual void ConfirmPendingPurchase(const Product& product) = 0;
  /// Delivers the pending answers; main thread, once per frame.
  virtual int Pump() = 0;
};

}  // namespace eng
