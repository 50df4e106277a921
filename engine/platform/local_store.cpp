#include "engine/platform/local_store.h"

#include <algorithm>
#include <sstream>

#include "engine/core/log.h"
#include "engine/data/digest.h"
#include "engine/data/files.h"
#include "engine/data/json_writer.h"

namespace eng {

LocalStore::LocalStore(LocalStoreSettings settings) : settings_(std::move(settings)) {}

std::string LocalStore::ownedPath() const {
  return settings_.ownedPath.empty() ? Files::Join(Files::persistentDataPath(), "store_owned.txt")
                                     : settings_.ownedPath;
}

std::string LocalStore::pendingPath() const {
  return settings_.pendingPath.empty() ? ownedPath() + ".pending" : settings_.pendingPath;
}

void LocalStore::Initialize(std::vector<ProductDefinition> definitions, StoreListener* listener) {
  listener_ = listener;
  StoreInitFailure reason = StoreInitFailure::PurchasingUnavailable;
  std::string message;
  if (!Admit(reason, message)) {
    queue_.Post([this, reason, message] {
      if (listener_) listener_->OnInitializeFailed(reason, message);
    });
    return;
  }
  std::vector<Product> list;
  for (const auto& d : definitions) {
    Product p;
    p.id = d.id;
    p.type = d.type;
    for (const auto& c : settings_.catalogue) {
      if (c.id != d.id) continue;
      p.availableToPurchase = true;
      p.title = c.title;
      p.description = c.description;
      p.localizedPriceString = c.priceText;
      p.localizedPrice = c.price;
      p.isoCurrencyCode = c.currency;
      break;
    }
    list.push_back(std::move(p));
  }
  bool any = false;
  for (const auto& p : list) any = any || p.availableToPurchase;
  if (!any) {
    queue_.Post([this] {
      if (listener_) listener_->OnInitializeFailed(StoreInitFailure::NoProductsAvailable, "No products available");
    });
    return;
  }
  queue_.Post([this, list = std::move(list)] {
    products_ = list;
    initialized_ = true;
    if (listener_) listener_->OnInitialized(products_);
    // The transactions an earlier ProcessPurchase left open: handed on again, as app stores do.
    for (const Product& open : OpenTransactions())
      if (listener_) listener_->ProcessPurchase(open);
  });
}

Product* LocalStore::Find(const std::string& id) {
  for (auto& p : products_)
    if (p.id == id) return &p;
  return nullptr;
}

void LocalStore::InitiatePurchase(const std::string& productId) {
  Product unknown;
  unknown.id = productId;
  // Every refusal is posted too, carrying the known product, or a bare one with just the id when
  // the lookup found nothing.
  auto failNow = [this](Product p, PurchaseFailure reason) {
    queue_.Post([this, p = std::move(p), reason] {
      if (listener_) listener_->OnPurchaseFailed(p, reason);
    });
  };
  if (!initialized_) return failNow(unknown, PurchaseFailure::PurchasingUnavailable);
  Product* p = Find(productId);
  if (!p || !p->availableToPurchase) return failNow(p ? *p : unknown, PurchaseFailure::ProductUnavailable);
  if (pending_) return failNow(*p, PurchaseFailure::ExistingPurchasePending);
  // Consumables can be bought again and again; other types are refused once the owned file lists
  // them.
  if (p->type != ProductType::Consumable) {
    for (const auto& o : ReadOwned())
      if (o.productId == productId) return failNow(*p, PurchaseFailure::DuplicateTransaction);
  }
  // Fill the slot before asking, since Ask may call Complete or Fail at once and both do nothing
  // while it is empty.
  pending_ = *p;
  Ask(*pending_);
}

void LocalStore::Complete() {
  if (!pending_) return;
  Product p = std::move(*pending_);
  pending_.reset();
  p.transactionId = NewGuid();
  p.receipt = Receipt(p.transactionId, p.id);
  if (p.type != ProductType::Consumable) AppendOwned({p.id, p.transactionId});
  // Open until the game confirms it, across a restart too.
  AppendLine(pendingPath(), {p.id, p.transactionId}, "the open transaction");
  queue_.Post([this, p = std::move(p)] {
    if (listener_) listener_->ProcessPurchase(p);
  });
}

void LocalStore::Fail(PurchaseFailure reason) {
  if (!pending_) return;
  Product p = std::move(*pending_);
  pending_.reset();
  queue_.Post([this, p = std::move(p), reason] {
    if (listener_) listener_->OnPurchaseFailed(p, reason);
  });
}

void LocalStore::ConfirmPendingPurchase(const Product& product) {
  if (product.transactionId.empty()) {
    Log::Warning("LocalStore: confirmation of a purchase without a transaction ignored");
    return;
  }
  if (!RemovePending(product.transactionId))
    Log::Warning("LocalStore: confirmed transaction " + product.transactionId + " was not open");
  confirmed_.push_back(product.transactionId);
}

std::vector<Product> LocalStore::OpenTransactions() {
  std::vector<Product> out;
  std::vector<std::string> seen;
  for (const auto& o : ReadLines(pendingPath())) {
    if (std::find(seen.begin(), seen.end(), o.transactionId) != seen.end()) continue;
    seen.push_back(o.transactionId);
    Product* p = Find(o.productId);
    if (!p) {
      // Kept: a later initialisation that registers the product delivers it.
      Log::Warning("LocalStore: open transaction " + o.transactionId + " of unregistered product " + o.productId +
                   " not delivered");
      continue;
    }
    Product r = *p;
    r.transactionId = o.transactionId;
    r.receipt = Receipt(o.transactionId, o.productId);
    r.redelivered = true;
    out.push_back(std::move(r));
  }
  return out;
}

bool LocalStore::RemovePending(const std::string& transactionId) const {
  const std::string path = pendingPath();
  auto lines = ReadLines(path);
  const auto kept = std::remove_if(lines.begin(), lines.end(),
                                   [&](const Owned& o) { return o.transactionId == transactionId; });
  if (kept == lines.end()) return false;
  lines.erase(kept, lines.end());
  std::string text;
  for (const auto& o : lines) text += o.productId + "\t" + o.transactionId + "\n";
  if (auto s = Files::WriteTextAtomic(path, text); !s)
    Log::Error("LocalStore: could not close transaction " + transactionId + ": " + s.error());
  return true;
}

void LocalStore::RestorePurchases(std::function<void(bool ok)> done) {
  if (!initialized_ || !CanRestore()) {
    queue_.Post([done = std::move(done)] {
      if (done) done(false);
    });
    return;
  }
  std::vector<Product> restored;
  for (const auto& o : ReadOwned()) {
    Product* p = Find(o.productId);
    if (!p) continue;  // no longer sold: nothing to hand to the game
    // Work on a copy, so the listed product keeps its empty transaction id. The receipt is rebuilt
    // from the stored ids and matches the one first issued.
    Product r = *p;
    r.transactionId = o.transactionId;
    r.receipt = Receipt(o.transactionId, o.productId);
    restored.push_back(std::move(r));
  }
  // The restored products go out before done, so done(true) marks the end of the replay. It also
  // comes when nothing was owned.
  queue_.Post([this, restored = std::move(restored), done = std::move(done)] {
    for (const auto& r : restored)
      if (listener_) listener_->ProcessPurchase(r);
    if (done) done(true);
  });
}

std::string LocalStore::SignedText(std::string_view transactionId, std::string_view productId) {
  std::string text = "LocalStore\n";
  text.append(transactionId).append("\n").append(productId);
  return text;
}

std::string LocalStore::ReceiptText(std::string_view key, const std::string& transactionId,
                                    const std::string& productId) {
  JsonWriter w;
  w.BeginObject();
  w.Key("Store");
  w.String("LocalStore");
  w.Key("TransactionID");
  w.String(transactionId);
  w.Key("Payload");
  w.String(productId);
  if (!key.empty()) {
    w.Key("Signature");
    w.String(HmacSha256Hex(key, SignedText(transactionId, productId)));
  }
  w.EndObject();
  return w.Take();
}

std::vector<LocalStore::Owned> LocalStore::ReadLines(const std::string& path) {
  std::vector<Owned> out;
  auto text = Files::ReadText(path, 1u << 20);
  if (!text) return out;  // none yet
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
    out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return out;
}

void LocalStore::AppendLine(const std::string& path, const Owned& o, const char* what) {
  // Product ids come from the game's catalogue; a tab or line break would corrupt the file.
  if (o.productId.find_first_of("\t\r\n") != std::string::npos) {
    Log::Error(std::string("LocalStore: product id not storable, ") + what + " not kept");
    return;
  }
  std::string text;
  if (auto old = Files::ReadText(path, 1u << 20)) text = std::move(*old);
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += o.productId + "\t" + o.transactionId + "\n";
  if (auto s = Files::WriteTextAtomic(path, text); !s)
    Log::Error(std::string("LocalStore: could not keep ") + what + ": " + s.error());
}

}  // namespace eng
