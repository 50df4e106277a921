/*
 * Hands each money check to the GUIManager, resolved anew on every call, so none is cached here
 * and a manager registered later is still found.
 */
#include "game/gui/framework/progress_adapters.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_manager.h"

namespace game {

void GuiProgressScreens::TryToSpendMoney(int cost, bool isSoftMoney, Action onEnoughMoney, Action onNotEnoughMoney) {
  if (GUIManager* manager = DI::DependencyInjector::Resolve<GUIManager>()) {
    manager->TryToSpendMoney(cost, isSoftMoney, std::move(onEnoughMoney), std::move(onNotEnoughMoney));
    // Both callbacks may be moved from by now, so control must not reach the fallback below.
    return;
  }
  eng::Log::Error("No GUIManager for the money check");
  eng::SafeCall(onNotEnoughMoney);
}

void GuiProgressScreens::TryToSpendMoneyV2(int softCost, int hardCost, Action onEnoughMoney, Action onNotEnoughMoney) {
  if (GUIManager* manager = DI::DependencyInjector::Resolve<GUIManager>()) {
    manager->TryToSpendMoneyV2(softCost, hardCost, std::move(onEnoughMoney), std::move(onNotEnoughMoney));
    return;
  }
  eng::Log::Error("No GUIManager for the money check");
  // Only the refusal runs here; onEnoughMoney is dropped uncalled, whatever the two costs, even
  // zero.
  eng::SafeCall(onNotEnoughMoney);
}

}  // namespace game
