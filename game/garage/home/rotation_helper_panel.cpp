/*
 * Pointer callbacks record the drag in static fields that other code can poll without a reference
 * to the panel, and a click goes on to the bottom bar only when it isn't the tail of a drag. The
 * background panel is separate: one state value decides which of its two objects is active.
 */
#include "game/garage/home/rotation_helper_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/time.h"
#include "game/content/db.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/gui_manager.h"

namespace game {

void MainBackgroundPanel::Show() {
  BaseGUIPanel::Show();
  SetState(BackState::MAIN);
}

void MainBackgroundPanel::SetState(BackState state) {
  currentState = state;
  // At most one back is active, and NONE turns both off. An unset reference is skipped.
  if (mainBackGO) mainBackGO->SetActive(state == BackState::MAIN);
  if (battleQueueBackGO) battleQueueBackGO->SetActive(state == BackState::BATTLE_QUEUE);
}

void MainBackgroundPanel::SetStateStatic(BackState state) {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (MainBackgroundPanel* panel = gui ? gui->GetPanelFromInstances<MainBackgroundPanel>() : nullptr) panel->SetState(state);
}

void RotationHelperPanel::OnBeginDrag(eng::PointerEventData&) {
  isDrag = true;
  mouseDelta = {0, 0};
}

void RotationHelperPanel::OnDrag(eng::PointerEventData& eventData) {
  isDrag = true;
  mouseDelta = eventData.delta;
}

void RotationHelperPanel::OnEndDrag(eng::PointerEventData&) {
  isDrag = false;
  mouseDelta = {0, 0};
  dragFinishedTime = eng::Time::realtimeSinceStartup();
}

void RotationHelperPanel::OnPointerClick(eng::PointerEventData& eventData) {
  if (isDrag) return;
  // The initial -1 means no drag has ended yet, so the first click passes. After a drag ending at
  // 12.0 s, a click at 12.2 s is dropped and one at 12.4 s goes through.
  if (dragFinishedTime >= 0 && eng::Time::realtimeSinceStartup() - dragFinishedTime < kClickAfterDragDelay) return;
  GUIManager* gui = m_guiManager.get();
  if (!gui) gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (GarageBottomPanel* bar = gui ? gui->GetPanelFromInstances<GarageBottomPanel>() : nullptr)
    bar->CheckIfClickedOnCar(eventData.position);
}

// The flag is static and outlives the panel's active state, so a panel disabled in mid-drag would
// otherwise leave it set.
void RotationHelperPanel::OnDisable() { isDrag = false; }

void RotationHelperPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::MainBackgroundPanel, "MainBackgroundPanel");
KV_COMPONENT(game::RotationHelperPanel, "RotationHelperPanel");
KV_COMPONENT(game::FriendsPanel, "FriendsPanel");
