/*
 * Holds a purchase open as a dialog until the player answers. Ask fills the dialog, then Confirm
 * or Cancel clears it and ends the purchase through the base class's Complete or Fail.
 */
#include "engine/platform/desktop_store.h"

namespace eng {

DesktopStore::DesktopStore(DesktopStoreSettings settings)
    : LocalStore(std::move(settings.store)),
      available_(settings.available),
      declinePayments_(settings.declinePayments) {}

bool DesktopStore::Admit(StoreInitFailure& reason, std::string& message) {
  if (available_) return true;
  reason = StoreInitFailure::PurchasingUnavailable;
  message = "The store is switched off on this machine";
  return false;
}

void DesktopStore::Ask(const Product& product) {
  dialog_.visible = true;
  dialog_.productId = product.id;
  // Falls back to the id so the dialog is never untitled for lack of a catalogue title.
  dialog_.title = product.title.empty() ? product.id : product.title;
  dialog_.price = product.localizedPriceString;
  dialog_.message = "Test purchase: no money is charged.";
  dialog_.confirmLabel = "Buy";
  dialog_.cancelLabel = "Cancel";
}

void DesktopStore::Confirm() {
  // A second press finds the dialog hidden and does nothing.
  if (!dialog_.visible) return;
  // Cleared before the outcome is reported, so a dialog opened as a result is not wiped.
  dialog_ = PurchaseDialog{};
  if (declinePayments_)
    Fail(PurchaseFailure::PaymentDeclined);
  else
    Complete();
}

void DesktopStore::Cancel() {
  if (!dialog_.visible) return;
  dialog_ = PurchaseDialog{};
  Fail(PurchaseFailure::UserCancelled);
}

}  // namespace eng
