/*
 * Feeds the local store's decision hooks from the test's script. Initialisation and purchase steps
 * are used up in order, while a restore failure is a single flag.
 */
#include "engine/platform/scripted_store.h"

namespace eng {

void ScriptedStore::ScriptInitializeFailure(StoreInitFailure reason, std::string message) {
  init_.push_back({reason, std::move(message)});
}

void ScriptedStore::ScriptPurchase(ScriptedPurchase outcome, PurchaseFailure reason) {
  purchases_.push_back({outcome, reason});
}

bool ScriptedStore::Admit(StoreInitFailure& reason, std::string& message) {
  // Only failures are queued, so an empty queue admits and leaves both out parameters untouched.
  if (init_.empty()) return true;
  reason = init_.front().reason;
  message = init_.front().message;
  init_.pop_front();
  return false;
}

bool ScriptedStore::CanRestore() {
  bool ok = !restoreFails_;
  // Cleared by the first restore that asks, so two ScriptRestoreFailure calls in a row still fail
  // just one.
  restoreFails_ = false;
  return ok;
}

void ScriptedStore::Ask(const Product&) {
  PurchaseStep s{ScriptedPurchase::Success, PurchaseFailure::Unknown};
  if (!purchases_.empty()) {
    s = purchases_.front();
    purchases_.pop_front();
  }
  switch (s.outcome) {
    case ScriptedPurchase::Success: Complete(); break;
    case ScriptedPurchase::Cancel: Fail(PurchaseFailure::UserCancelled); break;
    case ScriptedPurchase::Failure: Fail(s.reason); break;
  }
}

}  // namespace eng
