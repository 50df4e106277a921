#include "game/progress/iap_manager.h"

#include <charconv>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/platform.h"
#include "game/content/db.h"
#include "game/core/states/states.h"
#include "game/physics/extensions.h"
#include "game/progress/garage_neighbours.h"
#include "game/progress/gd_manager.h"
#include "game/progress/progress_neighbours.h"

namespace game {
namespace {

/// The listener the store holds. It outlives every IAPManager and forwards to the one that asked
/// last, while that one exists; an answer for a manager that is gone is dropped with a log.
class StoreListenerProxy final : public eng::StoreListener {
 public:
  eng::Ref<IAPManager> target;
  // Set together with the target just before the store is asked, and cleared only along with it,
  // so a live target implies a store that OnInitialized can dereference.
  eng::StoreService* store = nullptr;

  void OnInitialized(const std::vector<eng::Product>& products) override {
    if (IAPManager* m = Target("OnInitialized")) m->OnInitialized(*store, products);
  }
  void OnInitializeFailed(eng::StoreInitFailure reason, const std::string& message) override {
    if (IAPManager* m = Target("OnInitializeFailed")) m->OnInitializeFailed(reason, message);
  }
  void ProcessPurchase(const eng::Product& product) override {
    if (IAPManager* m = Target("ProcessPurchase")) m->ProcessPurchase(product);
  }
  void OnPurchaseFailed(const eng::Product& product, eng::PurchaseFailure reason) override {
    if (IAPManager* m = Target("OnPurchaseFailed")) m->OnPurchaseFailed(product, reason);
  }

 private:
  // Each callback fetches its receiver here and must test it for null; the name passed in serves
  // the warning text only.
  IAPManager* Target(const char* what) const {
    IAPManager* m = target.get();
    if (!m) eng::Log::Warning(std::string("IAPManager: store answer ") + what + " without a purchase manager");
    return m;
  }
};

// The two members are set at different moments of OnInitialized, the controller before the product
// loop and the flag after it. Between them IsInitialized is still false, although Initialize
// already declines to ask again.
struct Shared {
  /// The store's controller and extensions: present once the store answered with its products.
  eng::StoreService* m_StoreController = nullptr;
  bool m_StoreExtensionProvider = false;
};

Shared& shared() {
  static Shared s;
  return s;
}

StoreListenerProxy& listener() {
  static auto* proxy = new StoreListenerProxy;  // the store may still hold it at exit
  return *proxy;
}

// Gives the shortest text that reads back as the same float, for example 12.5 becomes "12.5".
// to_chars writes no terminating zero, so the string is built from the returned end pointer.
std::string FloatText(float value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Replaces the first occurrence of each mark, 3 being the length of "{0}". A mark that is absent
// is skipped, so callers with one value pass an empty second one.
std::string Format2(std::string text, const std::string& a, const std::string& b) {
  auto put = [&text](const char* mark, const std::string& v) {
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, 3, v);
  };
  put("{0}", a);
  put("{1}", b);
  return text;
}

constexpr const char* kIapsDisabledHeader = "IAPs are disabled";
constexpr const char* kIapsDisabledMessage =
    "Sorry but all the purchases will be available only after game's release. Please wait for the end of beta "
    "testing.";

}  // namespace

KV_JOIN_RESET("iap manager", eng::ResetOrder::Game, [] { IAPManager::ResetStaticState(); });

// The listener object itself stays, since the store may still hold its address; only its pointers
// are cleared. A store answer that arrives afterwards finds no target and ends in a warning.
void IAPManager::ResetStaticState() {
  shared() = Shared{};
  listener().target = nullptr;
  listener().store = nullptr;
}

bool IAPManager::IsInitialized() { return shared().m_StoreController && shared().m_StoreExtensionProvider; }

eng::StoreService& IAPManager::store() const {
  return services_.store ? *services_.store : eng::Platform::store();
}

void IAPManager::Start() {
  if (!services_.db) {
    eng::Log::Error("IAPManager: started without a dictionary; the store is not set up");
    return;
  }
  // The director makes its garage screens and analytics when it wakes, which may come after the
  // services were set: those left unset are its own.
  if (GDManager* gd = services_.director) {
    if (!services_.garage) services_.garage = gd->garageScreens();
    if (!services_.analytics) services_.analytics = gd->progressAnalytics();
  }
  specialOfferController.Initialize(*services_.db);
  if (Protocol* p = services_.protocol) {
    subscribed_ = p;
    p->storeReceiptRequest().onGetResponce().Remove(this, &IAPManager::OnStoreReceiptAnswer);
    p->storeReceiptRequest().onGetResponce().Add(this, &IAPManager::OnStoreReceiptAnswer);
    p->onDestroying.Remove(this, &IAPManager::OnProtocolDestroying);
    p->onDestroying.Add(this, &IAPManager::OnProtocolDestroying);
    if (auto* e = services_.onConnectAndLoginSuccess) {
      e->Remove(this, &IAPManager::SendAwaitedReceiptsAgain);
      e->Add(this, &IAPManager::SendAwaitedReceiptsAgain);
    }
    if (auto* e = services_.onReconnectAndLoginSuccess) {
      e->Remove(this, &IAPManager::OnLoggedInAgain);
      e->Add(this, &IAPManager::OnLoggedInAgain);
    }
  }
  if (services_.garage && services_.garage->IsGarageStateCurrent()) Initialize();
  // Also after a set-up started here: a failed one is retried at the next garage entry.
  if (!IsInitialized()) {
    States::onEnterToNewState().Remove(this, &IAPManager::OnEnterToNewState);
    States::onEnterToNewState().Add(this, &IAPManager::OnEnterToNewState);
  }
}

// Unsubscribes itself at the first state change after a successful set-up, which may have been
// completed by another manager, because the state it tests is shared.
void IAPManager::OnEnterToNewState(BaseState*) {
  if (IsInitialized()) {
    States::onEnterToNewState().Remove(this, &IAPManager::OnEnterToNewState);
    return;
  }
  if (services_.garage && services_.garage->IsGarageStateCurrent()) Initialize();
}

void IAPManager::Update() { specialOfferController.ProcessSpecialOffers(); }

void IAPManager::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_->storeReceiptRequest().onGetResponce().Remove(this, &IAPManager::OnStoreReceiptAnswer);
  subscribed_->onDestroying.Remove(this, &IAPManager::OnProtocolDestroying);
  if (auto* e = services_.onConnectAndLoginSuccess) e->Remove(this, &IAPManager::SendAwaitedReceiptsAgain);
  if (auto* e = services_.onReconnectAndLoginSuccess) e->Remove(this, &IAPManager::OnLoggedInAgain);
  subscribed_ = nullptr;
}

void IAPManager::OnProtocolDestroying() {
  Unsubscribe();
  services_.protocol = nullptr;
  services_.onConnectAndLoginSuccess = nullptr;
  services_.onReconnectAndLoginSuccess = nullptr;
}

void IAPManager::OnLoggedInAgain(bool) { SendAwaitedReceiptsAgain(); }

void IAPManager::SendAwaitedReceiptsAgain() {
  if (awaitingServer_.empty() || !subscribed_) return;
  eng::Log::Info("IAPManager: sending " + std::to_string(awaitingServer_.size()) +
                 " store receipt(s) again after a new login");
  for (const eng::Product& product : awaitingServer_) SendReceipt(product);
}

void IAPManager::SendReceipt(const eng::Product& product) {
  subscribed_->storeReceiptRequest().Request(std::make_shared<Protocol::StoreReceiptProxy>(product.id, product.receipt));
}

void IAPManager::OnDestroy() {
  Unsubscribe();
  States::onEnterToNewState().Remove(this, &IAPManager::OnEnterToNewState);
  if (listener().target.get() == this) listener().target = nullptr;
}

void IAPManager::Initialize() {
  if (shared().m_StoreController) return;
  StartCoroutine(InitializePurchasing());
}

// The conditions are tested again because this routine is public and can be started without
// Initialize.
eng::Routine IAPManager::InitializePurchasing() {
  if (IsInitialized() || !services_.db) co_return;
  std::vector<eng::ProductDefinition> definitions;
  for (const IAPProductMeta* meta : services_.db->GetAllIAPProducts(true)) {
    eng::Log::Info("Adding iap to initialize: " + meta->id);
    // The cast goes by number, so the dictionary's and the engine's product types must keep the
    // same values in the same order; changing one alone would register products under the wrong
    // type.
    definitions.push_back({meta->id, static_cast<eng::ProductType>(static_cast<int>(meta->type))});
  }
  try {
    eng::StoreService& s = store();
    // The listener is filled in before the store gets it, so that no answer can find it without a
    // target. If the store throws, the exception is logged, onInitializationFinish is not raised
    // from here, and the state stays uninitialised, which leaves the garage retry in place.
    listener().target = eng::Ref<IAPManager>(this);
    listener().store = &s;
    s.Initialize(std::move(definitions), &listener());
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void IAPManager::OnInitialized(eng::StoreService& controller, const std::vector<eng::Product>& products) {
  eng::Log::Info("OnInitialized: PASS");
  // Starting from an empty list keeps a repeated answer from adding products twice. It also
  // invalidates the product pointers handed out earlier by the getters, which point into this
  // vector.
  m_availableProducts.clear();
  shared().m_StoreController = &controller;
  for (const eng::Product& product : products) {
    eng::Log::Info("Store iap: " + product.id);
    if (!product.availableToPurchase) {
      eng::Log::Warning(Format2("Product={0} availableToPurchase = false!", product.id, ""));
      continue;
    }
    const IAPProductMeta* meta = services_.db ? services_.db->GetIAPProductById(product.id) : nullptr;
    if (!meta) {
      eng::Log::Warning("Cant find product with id=" + product.id);
      continue;
    }
    if (!meta->enabled) {
      eng::Log::Warning(Format2("Iap={0} enabled = false!", meta->id, ""));
      continue;
    }
    // The price goes into the dictionary's own entry first and the entry is then copied, so both
    // carry the store's text. In the opposite order the kept copy would lack it.
    meta->price = product.localizedPriceString;
    m_availableProducts.push_back(*meta);
  }
  // Set before the event so that its listeners receive true. An answer with no usable product
  // still counts as initialised, with an empty list.
  shared().m_StoreExtensionProvider = true;
  Extensions::SafeCall(onInitializationFinish, IsInitialized());
}

// The event carries the shared state rather than a fixed false, so it reports true if an earlier
// set-up had succeeded.
void IAPManager::OnInitializeFailed(eng::StoreInitFailure reason) {
  eng::Log::Info("IAPManager.OnInitializeFailed error=" + std::string(eng::EnumToString(reason)));
  Extensions::SafeCall(onInitializationFinish, IsInitialized());
}

void IAPManager::OnInitializeFailed(eng::StoreInitFailure reason, const std::string& message) {
  eng::Log::Error(
      Format2("IAPManager.OnInitializeFailed error={0} message={1}", std::string(eng::EnumToString(reason)), message));
  // Our store reports every failure in this form: the screens still learn that the set-up failed.
  Extensions::SafeCall(onInitializationFinish, IsInitialized());
}

// Missing common settings count as switched on; only an explicit off blocks the purchase. With no
// garage service the refusal shows nothing.
void IAPManager::TryToBuyIAP(const std::string& productId) {
  const CommonSettings* settings = services_.db ? services_.db->GetCommonSettings() : nullptr;
  if (!settings || settings->iapsEnabled) {
    BuyProductID(productId);
    return;
  }
  if (services_.garage) services_.garage->ShowMessagePopup(kIapsDisabledHeader, kIapsDisabledMessage);
}

void IAPManager::BuyProductID(const std::string& productId) {
  if (!IsInitialized()) {
    eng::Log::Info("BuyProductID FAIL. Not initialized.");
    return;
  }
  eng::StoreService& controller = *shared().m_StoreController;
  bool sold = false;
  // Looks in the store's current product list, not in m_availableProducts, so the dictionary's
  // enabled flag plays no part in this check.
  for (const eng::Product& p : controller.products()) sold = sold || (p.id == productId && p.availableToPurchase);
  if (!sold) {
    eng::Log::Info(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
    return;
  }
  eng::Log::Info("Purchasing product asychronously: '" + productId + "'");
  controller.InitiatePurchase(productId);
}

void IAPManager::ProcessPurchase(const eng::Product& product) {
  eng::Log::Info("ProcessPurchase: PASS. Product: '" + product.id + "' transaction: " + product.transactionId);
  const IAPProductMeta* meta = nullptr;
  for (const auto& m : m_availableProducts)
    if (m.id == product.id) meta = &m;
  if (!meta && services_.db) meta = services_.db->GetIAPProductById(product.id);
  if (!meta)
    eng::Log::Warning("ProcessPurchase: no dictionary product " + product.id);
  else if (services_.analytics && !product.redelivered)  // reported when first delivered
    services_.analytics->SendBuyIAP(*meta, product);
  // The server grants what a purchase gives: the client hands it the purchase with its receipt and
  // confirms the purchase to the store once the server answered.
  if (!subscribed_) {
    eng::Log::Error("ProcessPurchase: no game server to hand the purchase of " + product.id + " to; not confirmed");
    return;
  }
  // A store may hand an unconfirmed purchase again; it is awaited once.
  for (const eng::Product& awaited : awaitingServer_)
    if (!product.transactionId.empty() && awaited.transactionId == product.transactionId) {
      eng::Log::Info("ProcessPurchase: transaction " + product.transactionId + " already awaits the server");
      return;
    }
  awaitingServer_.push_back(product);
  SendReceipt(product);
}

void IAPManager::OnStoreReceiptAnswer(std::shared_ptr<Protocol::PrizeResultProxy> answer) {
  if (awaitingServer_.empty()) {
    eng::Log::Warning("store_receipt_response without a purchase awaiting it; ignored");
    return;
  }
  eng::Product product = std::move(awaitingServer_.front());
  awaitingServer_.pop_front();
  if (!answer || !answer->success) {
    eng::Log::Error("ProcessPurchase: the server refused the purchase of '" + product.id +
                    "' transaction: " + product.transactionId);
  } else {
    if (services_.director) services_.director->ApplyPrizeFromServer(answer);
    if (services_.garage) services_.garage->ShowStorePurchasePrizes(answer->prizes);
  }
  if (shared().m_StoreController) shared().m_StoreController->ConfirmPendingPurchase(product);
  Extensions::SafeCall(onStorePurchaseAnswered, StorePurchaseAnswer{product.id, answer});
}

void IAPManager::OnPurchaseFailed(const eng::Product& product, eng::PurchaseFailure reason) {
  eng::Log::Info(Format2("OnPurchaseFailed: FAIL. Product: '{0}', PurchaseFailureReason: {1}", product.id,
                         std::string(eng::EnumToString(reason))));
}

// Only sends the question; the purchase goes on in OnSpecialOfferStatus when the reply arrives.
void IAPManager::TryBuySpecialOffer(int specialOfferId) {
  if (!services_.protocol) {
    eng::Log::Error("IAPManager.TryBuySpecialOffer: no request channel");
    return;
  }
  services_.protocol->getSpecialOfferStatusRequest().Request(std::make_shared<Protocol::IdProxy>(specialOfferId),
                                                             {this, &IAPManager::OnSpecialOfferStatus});
}

void IAPManager::OnSpecialOfferStatus(std::shared_ptr<Protocol::SpecialOfferProxy> answer) {
  // A missing reply, a non-positive id or no time left ends the attempt silently. From here on the
  // id in the reply is used, not the one that was asked for.
  if (!answer || answer->dictId <= 0 || answer->timeLeft <= 0) return;
  // Compared in whole ms: in single precision 30000 x 0.001 comes out above 30 and would let an
  // offer with exactly 30 s left through.
  const float secondsLeft = static_cast<float>(static_cast<double>(answer->timeLeft) / 1000.0);
  // The limit itself is refused: 30000 ms stops here, 30001 ms goes on to the product lookup. The
  // converted seconds serve the log text only, so 12500 ms is reported as 12.5.
  if (answer->timeLeft <= 30'000) {
    eng::Log::Error(Format2("Too late to buy this special offer. TimeLeft={0}, id={1}", FloatText(secondsLeft),
                            std::to_string(answer->dictId)));
    return;
  }
  const IAPProductMeta* product = GetIAPForSpecialOffer(answer->dictId);
  if (!product) {
    eng::Log::Warning("TryBuySpecialOffer: no product sells special offer " + std::to_string(answer->dictId));
    return;
  }
  TryToBuyIAP(product->id);
}

// The matcher is a plain function pointer, so the lambdas passed in cannot capture; a value they
// need, such as the offer id, travels in arg. The result points into m_availableProducts and is
// valid until the next OnInitialized.
const IAPProductMeta* IAPManager::FirstAvailable(bool (*match)(const IAPProductMeta&, int), int arg) const {
  for (const auto& p : m_availableProducts)
    if (match(p, arg)) return &p;
  return nullptr;
}

const IAPProductMeta* IAPManager::GetIAPForSpecialOffer(int specialOfferId) const {
  return FirstAvailable(
      [](const IAPProductMeta& p, int id) {
        return p.iapType == InappType::SpecialOffer && p.purchasedSpecialOfferDictId == id;
      },
      specialOfferId);
}

const IAPProductMeta* IAPManager::GetSubscriptionIAP() const {
  // Tests the store product type, unlike the neighbouring lookups, which test iapType; the 0 is an
  // unused argument.
  return FirstAvailable(
      [](const IAPProductMeta& p, int) { return p.type == ProductType::Subscription && p.mainSubscriptionItem; }, 0);
}

const IAPProductMeta* IAPManager::GetBattlePassVIP() const {
  return FirstAvailable([](const IAPProductMeta& p, int) { return p.iapType == InappType::BattlePassVIP; }, 0);
}

// Offers are tested at the moment of the call, so the result should be fetched anew rather than
// kept while offers run out. With a currency pack, a battle pass and an inactive offer available,
// it holds only the pack.
std::vector<const IAPProductMeta*> IAPManager::GetAvailableIAPsWithFilteredSpecialOffers() const {
  std::vector<const IAPProductMeta*> out;
  for (const auto& p : m_availableProducts) {
    if (p.iapType == InappType::HardCurrency ||
        (p.iapType == InappType::SpecialOffer && specialOfferController.IsSpecialOfferForIAPActive(p)))
      out.push_back(&p);
  }
  return out;
}

}  // namespace game
