#pragma once
// `IAPManager`: the in-app products sold for real money through the platform's store service
// (hard-currency packs, special offers, the membership subscription, the premium battle pass), and
// the owner of the special offers' countdown. A scene component: its Start sets the store up, its
// Update ticks the offers on the real-time frame delta.
//
// Store set-up: the store is first asked for the products when the player reaches the garage (at
// Start when the garage state is current, otherwise at the next garage entry) and again at every
// later garage entry until one initialisation succeeded. The dictionary's enabled products are
// registered by id and store product type; of the store's answer only products that are available
// for purchase, known to the dictionary and enabled are kept (`availableProducts`, store order),
// each with the store's localised price text. `onInitializationFinish` reports every answer, true
// or false. The store counts as initialised once it answered with its product list; that state is
// shared by every IAPManager for the rest of the run (static, in the one services reset).
//
// Buying: `TryToBuyIAP` refuses with the "IAPs are disabled" message popup when the dictionary
// switches in-app products off; `BuyProductID` refuses (a log line) before initialisation and for a
// product the store does not sell, otherwise the store's own purchase dialog follows. A special
// offer is bought only after the server confirms it still runs with more than 30 s left
// ("get_special_offer_status_request"). A purchase the store reports as done is logged, reported to
// analytics and handed to the server with its receipt ("store_receipt_request"); nothing is granted
// on the client: the server is the authority on the account. Its answer ("store_receipt_response",
// a PrizeResultProxy) is applied through the game director (wallet, cars, cards, customisations,
// battle pass), what it gave is shown (the earned-reward popup, then each chest's opening), and only
// then is the purchase confirmed to the store; a refusal is logged and confirmed too (the server
// will never take that receipt). Answers come in the order the purchases were sent. A purchase
// stays awaited until its answer comes: when the connection is lost before that (or the purchase
// was made while it was down), every awaited receipt is sent again, in order, once the game has
// logged in again (reconnect or new login). The server applies a receipt once and refuses it after,
// so one whose first answer was lost is refused the second time, and the account state the
// new login brought already holds what it gave. A purchase still unconfirmed when the game quits
// stays open in the store, which hands it again after its next initialisation (`redelivered`): its
// receipt is sent then (paid if the server never saw it, refused if it did), it is not reported to
// analytics a second time, and the store closes it with the confirmation. Every answer
// raises `onStorePurchaseAnswered` with the product and the answer, after it was applied: the
// screens that sell memberships, offers and the battle pass redraw from it. A failed purchase is
// logged and changes nothing.
//
// What the platform stand-ins deliver on this machine (engine/platform): the store is the local
// store (eng::LocalStore with the catalogue of local_store_catalogue.h: titles and price texts;
// products missing from it are not available for purchase). A purchase is answered through the
// desktop store's dialog (drawn by the screens' StorePurchaseDialogPanel: "Buy" or "Cancel") or, in
// tests, by the scripted store; receipts are issued locally and no money changes
// hands. Ads are the desktop ads' countdown card or the scripted ads (AdsManager): a rewarded video
// rewards when its countdown ends, the no-fill and display-failure modes fail as a network would.
// There is no online-services start-up before the store here, so the set-up goes straight to the
// product registration.
//
// Threading: main thread only; the store answers on the main thread at the frame's platform pump.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/platform/store_service.h"
#include "game/content/iap_product_meta.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/special_offers_controller.h"

namespace game {

class BaseState;
class DB;
class GDManager;
class IGarageScreens;
class IProgressAnalytics;

struct IAPManagerServices {
  /// The request channel ("get_special_offer_status_request").
  Protocol* protocol = nullptr;
  /// The dictionary: products, special offers and the in-app switch of the common settings.
  const DB* db = nullptr;
  /// Whether the garage state is current; the message popup of a refusal; the reward of a purchase.
  /// None: the director's, taken at Start (it makes them when it wakes).
  IGarageScreens* garage = nullptr;
  /// None: the director's, taken at Start.
  IProgressAnalytics* analytics = nullptr;
  /// The store service; none: eng::Platform::store().
  eng::StoreService* store = nullptr;
  /// Applies the server's answer to a store purchase (GDManager::ApplyPrizeFromServer); none: the
  /// answer is only shown and reported.
  GDManager* director = nullptr;
  /// The connection's login and reconnect successes (ServerManager's): the receipts still awaiting
  /// an answer are sent again. They belong to the protocol's owner and are let go with the protocol.
  eng::Event<>* onConnectAndLoginSuccess = nullptr;
  eng::Event<bool>* onReconnectAndLoginSuccess = nullptr;
};

/// The server's answer to one store purchase: the store's product id and the answer (success false
/// for a refusal).
struct StorePurchaseAnswer {
  std::string productId;
  std::shared_ptr<Protocol::PrizeResultProxy> result;
};

class IAPManager : public eng::Component {
 public:
  /// The services; set before the first frame (Start reads them).
  void SetServices(IAPManagerServices services) { services_ = services; }
  const IAPManagerServices& services() const { return services_; }

  /// Starts the store set-up unless the store answered already.
  void Initialize();
  /// The set-up routine: registers the dictionary's enabled products with the store.
  eng::Routine InitializePurchasing();

  /// The in-app switch of the dictionary, then BuyProductID; switched off: the message popup.
  void TryToBuyIAP(const std::string& productId);
  /// Starts the store's purchase of a product it sells; otherwise a log line and nothing else.
  void BuyProductID(const std::string& productId);
  /// Asks the server whether the offer still runs, then buys its product when more than 30 s are left.
  void TryBuySpecialOffer(int specialOfferId);

  /// The first available SpecialOffer product of that offer; none when there is none.
  const IAPProductMeta* GetIAPForSpecialOffer(int specialOfferId) const;
  /// The first available subscription product marked as the main membership item.
  const IAPProductMeta* GetSubscriptionIAP() const;
  /// The first available premium battle-pass product.
  const IAPProductMeta* GetBattlePassVIP() const;
  const std::vector<IAPProductMeta>& GetAllAvailableIAPs() const { return m_availableProducts; }
  /// In catalogue order: every available HardCurrency product and every SpecialOffer product whose
  /// offer is held and active.
  std::vector<const IAPProductMeta*> GetAvailableIAPsWithFilteredSpecialOffers() const;
  /// The store answered with its products (shared by every IAPManager).
  static bool IsInitialized();

  SpecialOffersController specialOfferController;
  /// Raised at each store answer to the set-up, with whether the store is now initialised.
  eng::Event<bool> onInitializationFinish;
  /// Raised at each server answer to a store purchase, once it was applied and shown.
  eng::Event<const StorePurchaseAnswer&> onStorePurchaseAnswered;
  /// Purchases handed to the server whose answers are still awaited.
  std::size_t purchasesAwaitingServer() const { return awaitingServer_.size(); }

  // ---- store answers (the store listener) ----
  void OnInitialized(eng::StoreService& controller, const std::vector<eng::Product>& products);
  void OnInitializeFailed(eng::StoreInitFailure reason);
  void OnInitializeFailed(eng::StoreInitFailure reason, const std::string& message);
  void ProcessPurchase(const eng::Product& product);
  void OnPurchaseFailed(const eng::Product& product, eng::PurchaseFailure reason);

  /// Forgets the shared store state; joins the one services reset.
  static void ResetStaticState();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  eng::StoreService& store() const;
  void OnEnterToNewState(BaseState* state);
  void OnSpecialOfferStatus(std::shared_ptr<Protocol::SpecialOfferProxy> answer);
  void OnStoreReceiptAnswer(std::shared_ptr<Protocol::PrizeResultProxy> answer);
  void OnProtocolDestroying();
  /// Sends every awaited receipt again, oldest first.
  void SendAwaitedReceiptsAgain();
  void OnLoggedInAgain(bool canContinueBattle);
  void SendReceipt(const eng::Product& product);
  void Unsubscribe();
  const IAPProductMeta* FirstAvailable(bool (*match)(const IAPProductMeta&, int), int arg) const;

  IAPManagerServices services_;
  std::vector<IAPProductMeta> m_availableProducts;
  /// The protocol whose store receipt answers this manager listens to.
  Protocol* subscribed_ = nullptr;
  std::deque<eng::Product> awaitingServer_;
};

}  // namespace game
