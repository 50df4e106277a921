#pragma once
// A scripted store for tests: the local store with purchases and initialisations answered by the
// test's script, in order. Unscripted initialisations succeed and unscripted purchases go through.
// Contract as in store_service.h. Main thread only.
#include <deque>
#include <string>

#include "engine/platform/local_store.h"

namespace eng {

enum class ScriptedPurchase { Success, Cancel, Failure };

class ScriptedStore final : public LocalStore {
 public:
  explicit ScriptedStore(LocalStoreSettings settings) : LocalStore(std::move(settings)) {}

  void ScriptInitializeFailure(StoreInitFailure reason, std::string message = "Scripted failure");
  /// The next purchase's answer; Failure fails with `reason`.
  void ScriptPurchase(ScriptedPurchase outcome, PurchaseFailure reason = PurchaseFailure::Unknown);
  /// The next restore fails.
  void ScriptRestoreFailure() { restoreFails_ = true; }

 private:
  void Ask(const Product& product) override;
  bool Admit(StoreInitFailure& reason, std::string& message) override;
  bool CanRestore() override;

  struct InitStep {
    StoreInitFailure reason;
    std::string message;
  };
  struct PurchaseStep {
    ScriptedPurchase outcome;
    PurchaseFailure reason;
  };
  std::deque<InitStep> init_;
  std::deque<PurchaseStep> purchases_;
  bool restoreFails_ = false;
};

}  // namespace eng
