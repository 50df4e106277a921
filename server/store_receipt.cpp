#include "server/store_receipt.h"

#include <algorithm>

#include "engine/data/digest.h"
#include "engine/data/json_value.h"

namespace kvserver {

namespace {
// Compares ASCII ranges directly, so the result does not depend on the locale as isalnum would.
bool IdText(std::string_view s) {
  return !s.empty() && s.size() <= 128 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == ':' || c == '-';
  });
}
}  // namespace

std::optional<StoreReceipt> ReadStoreReceipt(std::string_view text, std::span<const std::string_view> acceptedStores,
                                             std::string_view key) {
  if (key.empty() || text.empty() || text.size() > kMaxReceiptBytes) return std::nullopt;
  eng::JsonLimits limits;
  limits.maxBytes = kMaxReceiptBytes;
  limits.maxDepth = 4;
  auto doc = eng::JsonDocument::Parse(text, limits);
  if (!doc) return std::nullopt;
  const eng::JsonValue root = doc->root();
  if (root.type() != eng::JsonType::Object) return std::nullopt;
  StoreReceipt r;
  eng::JsonValue v = root;
  auto text_of = [&](std::string_view key, std::string& out) {
    if (!root.FindMember(key, v) || v.type() != eng::JsonType::String) return false;
    out = std::string(v.GetString());
    return true;
  };
  std::string signature;
  if (!text_of("Store", r.store) || !text_of("TransactionID", r.transactionId) || !text_of("Payload", r.productId) ||
      !text_of("Signature", signature))
    return std::nullopt;
  if (std::find(acceptedStores.begin(), acceptedStores.end(), r.store) == acceptedStores.end()) return std::nullopt;
  if (!IdText(r.transactionId) || r.productId.empty() || r.productId.size() > 128) return std::nullopt;
  const std::string expected = eng::HmacSha256Hex(key, r.store + "\n" + r.transactionId + "\n" + r.productId);
  if (!eng::EqualsInConstantTime(signature, expected)) return std::nullopt;
  return r;
}

}  // namespace kvserver
