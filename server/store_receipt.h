#pragma once
// The store receipt check of this server: what a store purchase hands the game ("receipt" of the
// purchased product) is read here before the product is applied to an account.
//
// The form accepted is the one the store of this machine issues (engine/platform/local_store.h):
// compact JSON {"Store":"LocalStore","TransactionID":"<id>","Payload":"<product id>","Signature":
// "<hex>"}. The text is outside input: at most kMaxReceiptBytes, nesting at most 4, the four members
// strings, the store one of `acceptedStores`, the transaction id 1..128 bytes of [A-Za-z0-9._:-],
// the product id 1..128 bytes. The signature proves that the store issued the receipt: the 64
// lower-case hex digits of HMAC-SHA256, under the receipt key this server shares with the store, of
// "<store>\n<transaction id>\n<product id>" (compared in constant time). With no key no receipt
// reads. The account file's record of applied transactions then keeps a purchase from being
// applied twice.
//
// Thread-free; no state.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kvserver {

inline constexpr std::size_t kMaxReceiptBytes = 4096;

struct StoreReceipt {
  std::string store;
  std::string transactionId;
  std::string productId;
};

/// The receipt in `text`; none when it is not one of the accepted form or its signature under `key`
/// does not match (always none for an empty key).
std::optional<StoreReceipt> ReadStoreReceipt(std::string_view text, std::span<const std::string_view> acceptedStores,
                                             std::string_view key);

}  // namespace kvserver
