#pragma once
// The store receipt check of this server: what a store purchase hands the game ("receipt" of the
// purchased product) is read here before the product is applied to an account.
//
// The form accepted is the one the store of this machine issues (engine/platform/local_store.h):
// compact JSON {"Store":"LocalStore","TransactionID":"<id>","Payload":"<product id>"}. The text is
// outside input: at most kMaxReceiptBytes, nesting at most 4, the three members strings, the store
// one of `acceptedStores`, the transaction id 1..128 bytes of [A-Za-z0-9._:-], the product id 1..128
// bytes. Such receipts carry no signature: the check proves the form and, with the account file's
// record of applied transactions, that no purchase is applied twice; a store whose receipts are
// signed would be checked against its own service here.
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

/// The receipt in `text`; none when it is not one of the accepted form.
std::optional<StoreReceipt> ReadStoreReceipt(std::string_view text, std::span<const std::string_view> acceptedStores);

}  // namespace kvserver
