// Fuzzes the server's store receipt check with receipt texts from a client. Any bytes must be read
// or refused without a crash; a receipt read has a transaction id and product id inside their
// bounds and a store of the accepted list.
//
// Seeds in fuzz/corpus/store_receipt/: receipts of the local store signed under kKey, one malformed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/store_receipt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<std::string_view, 1> kStores = {"LocalStore"};
  static constexpr std::string_view kKey = "fuzz receipt key";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = kvserver::ReadStoreReceipt(text, kStores, kKey);
  if (!r) return 0;
  if (r->store != "LocalStore" || r->transactionId.empty() || r->transactionId.size() > 128 ||
      r->productId.empty() || r->productId.size() > 128 || size > kvserver::kMaxReceiptBytes)
    std::abort();
  return 0;
}
