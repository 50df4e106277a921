/*
 * Wraps a granted chest in a closure that shows `OpeningChestPanel` and then fills it, and runs
 * such closures one at a time. Both Show methods pack their arguments and pass through `Enqueue`,
 * which runs the closure at once or parks it in `pending_` while the panel is active. The static
 * panel-hidden event drives the rest: it takes the next closure from the front of the queue. The
 * event holds a handler that points at this object, so the handler must go when the object does.
 */
#include "game/garage/chests/chest_opening_screens.h"

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/world.h"
#include "game/content/chest_type_meta.h"
#include "game/core/dependency_injector.h"
#include "game/garage/chests/opening_chest_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

const eng::HandlerKey kQueueKey = eng::HandlerKey::Of("chest-opening-queue");

GUIManager* Gui() {
  eng::World* world = eng::World::currentOrNull();
  return world ? world->FindObjectOfType<GUIManager>() : nullptr;
}

}  // namespace

ChestOpeningScreens::ChestOpeningScreens() {
  // Clears a handler still held under this key before adding the new one, so a hide starts one
  // opening and not two.
  BaseGUIPanel::onHidePanel().Remove(kQueueKey);
  BaseGUIPanel::onHidePanel().Add(kQueueKey, [this](BaseGUIPanel* panel) { OnPanelHidden(panel); });
}

ChestOpeningScreens::~ChestOpeningScreens() { BaseGUIPanel::onHidePanel().Remove(kQueueKey); }

void ChestOpeningScreens::TryToSpendMoney(int, bool, Action, Action onNotEnoughMoney) {
  eng::Log::Error("The chest-opening screens check no money");
  eng::SafeCall(onNotEnoughMoney);
}

void ChestOpeningScreens::TryToSpendMoneyV2(int, int, Action, Action onNotEnoughMoney) {
  eng::Log::Error("The chest-opening screens check no money");
  eng::SafeCall(onNotEnoughMoney);
}

void ChestOpeningScreens::ShowOpeningChest(const ChestTypeMeta& chestType,
                                           std::shared_ptr<Protocol::ChestOpeningResultProxy> result,
                                           std::vector<int> newCarIds,
                                           std::shared_ptr<Protocol::MoneyStateProxy> additionalMoney) {
  // The dictionary's record outlives the screen; the answer's parts are held by the opening.
  const ChestTypeMeta* type = &chestType;
  // The closure may wait in the queue, so it owns the answer's parts; the GUI manager is looked up
  // again when it runs.
  Enqueue([type, result = std::move(result), cars = std::move(newCarIds), extra = std::move(additionalMoney)] {
    if (GUIManager* gui = Gui()) gui->Show<OpeningChestPanel>()->SetupScript(*type, result, cars, extra);
  });
}

void ChestOpeningScreens::ShowOpeningChestPrize(const ChestTypeMeta& chestType, std::shared_ptr<Protocol::PrizePartProxy> part,
                                                std::vector<int> newCarIds) {
  const ChestTypeMeta* type = &chestType;
  Enqueue([type, part = std::move(part), cars = std::move(newCarIds)] {
    if (GUIManager* gui = Gui()) gui->Show<OpeningChestPanel>()->SetupScript(*type, part, cars, nullptr);
  });
}

void ChestOpeningScreens::Enqueue(Opening opening) {
  GUIManager* gui = Gui();
  if (!gui) {
    eng::Log::Error("No screen registry for the chest opening");
    return;
  }
  if (gui->IsActive<OpeningChestPanel>()) {
    pending_.push_back(std::move(opening));
    return;
  }
  opening();
}

void ChestOpeningScreens::OnPanelHidden(BaseGUIPanel* panel) {
  // The event reports hides of other panels too; those must not start an opening.
  if (!dynamic_cast<OpeningChestPanel*>(panel) || pending_.empty()) return;
  // Taken off the queue before it runs, so a nested hide cannot start it twice. With three chests
  // granted together the first runs at once, and two hides bring `pending_` from 2 to 0.
  Opening next = std::move(pending_.front());
  pending_.pop_front();
  next();
}

ChestPrizeOpenings::ChestPrizeOpenings(GDManager& director) : director_(director) {}

void ChestPrizeOpenings::ShowOpenChests(const PrizeParts& parts) {
  if (ChestsController* chests = director_.chestsController()) chests->ShowOpenChests(parts);
}

}  // namespace game
