#pragma once
// The desktop's store: the local catalogue, and a purchase dialog that the user-interface layer
// draws (read dialog() each frame) and answers with Confirm or Cancel. No money changes hands.
//
// What the dialog holds (drawn as a centred panel):
//   title   the product's catalogue title
//   price   its price text, e.g. "$0.99"
//   message "Test purchase: no money is charged."
//   buttons "Buy" (Confirm) and "Cancel" (Cancel: the purchase fails with UserCancelled)
// With `available` false the store never initialises (PurchasingUnavailable); with `declinePayments`
// every confirmed purchase fails with PaymentDeclined. Main thread only.
#include <string>

#include "engine/platform/local_store.h"

namespace eng {

struct DesktopStoreSettings {
  LocalStoreSettings store;
  bool available = true;
  bool declinePayments = false;
};

struct PurchaseDialog {
  bool visible = false;
  std::string productId;
  std::string title;
  std::string price;
  std::string message;
  std::string confirmLabel;
  std::string cancelLabel;
};

class DesktopStore final : public LocalStore {
 public:
  explicit DesktopStore(DesktopStoreSettings settings = {});

  const PurchaseDialog& dialog() const { return dialog_; }
  /// The player presses "Buy".
  void Confirm();
  /// The player presses "Cancel".
  void Cancel();

 private:
  void Ask(const Product& product) override;
  bool Admit(StoreInitFailure& reason, std::string& message) override;

  bool available_;
  bool declinePayments_;
  PurchaseDialog dialog_;
};

}  // namespace eng
