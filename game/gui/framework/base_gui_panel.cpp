#include "game/gui/framework/base_gui_panel.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/safe_call.h"
#include "engine/core/services.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_manager.h"

namespace game {
namespace {

struct PanelEvents {
  eng::Event<BaseGUIPanel*> shown;
  eng::Event<BaseGUIPanel*> hidden;
};

// A function-local static is built on first use, so subscribing during static initialisation is
// fine.
PanelEvents& events() {
  static PanelEvents e;
  return e;
}

}  // namespace

// Assigning a fresh struct drops every handler; subscribers must add themselves again after a
// reset.
KV_JOIN_RESET("panel events", eng::ResetOrder::Game, [] { events() = PanelEvents{}; });

eng::Event<BaseGUIPanel*>& BaseGUIPanel::onShowPanel() { return events().shown; }
eng::Event<BaseGUIPanel*>& BaseGUIPanel::onHidePanel() { return events().hidden; }

void BaseGUIPanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void BaseGUIPanel::Show() {
  InjectDependencies();
  // Must come before the selection, since SelectDefaultControl refuses a panel that is inactive in
  // the hierarchy.
  gameObject()->SetActive(true);
  SelectDefaultControl();
  eng::SafeCall(onShowPanel(), this);
}

void BaseGUIPanel::Hide() {
  gameObject()->SetActive(false);
  HandOnSelection(this);
  eng::SafeCall(onHidePanel(), this);
}

eng::Selectable* BaseGUIPanel::FindDefaultControl() const {
  if (eng::Selectable* s = defaultSelectable.get(); s && s->IsInteractable()) return s;
  for (eng::Selectable* s : GetComponentsInChildren<eng::Selectable>(false))
    if (s->navigable && s->IsInteractable()) return s;
  return nullptr;
}

bool BaseGUIPanel::SelectDefaultControl() {
  if (!selectDefaultOnShow || !gameObject()->activeInHierarchy()) return false;
  eng::UiSystem* ui = eng::UiSystem::Current();
  eng::Selectable* control = ui ? FindDefaultControl() : nullptr;
  if (!control) return false;
  ui->eventSystem().SetSelected(control->gameObject());
  return true;
}

void BaseGUIPanel::HandOnSelection(BaseGUIPanel* hidden) {
  eng::UiSystem* ui = eng::UiSystem::Current();
  eng::GameObject* selected = ui ? ui->eventSystem().currentSelected() : nullptr;
  if (!selected || !selected->transform()->IsChildOf(hidden->transform())) return;
  ui->eventSystem().SetSelected(nullptr);
  GUIManager* manager = DI::DependencyInjector::Resolve<GUIManager>();
  if (!manager) return;
  for (BaseGUIPanel* p : manager->panelsTopmostFirst())
    if (p != hidden && p->isActiveAndEnabled() && p->SelectDefaultControl()) return;
}

void BaseGUIPanel::OnGlobalBackButtonClick() { Hide(); }

void BaseGUIPanel::OnDestroy() {
  if (GUIManager* manager = DI::DependencyInjector::Resolve<GUIManager>()) manager->RemoveInstance(this);
}

bool BaseGUIPanel::ProcessGlobalBackButtonClick() {
  if (!canReceiveGlobalBackButtonClick) return false;
  OnGlobalBackButtonClick();
  return true;
}

void BaseGUIPanel::PlayButtonPressAnimation(eng::RectTransform* rect) {
  if (!rect) {
    eng::Log::Error("PlayButtonPressAnimation: no rect");
    return;
  }
  StartCoroutine(PressAnimation(rect));
}

eng::Routine BaseGUIPanel::PressAnimation(eng::RectTransform* rect) {
  // The routine spans several frames and the rect may be destroyed meanwhile, so it is held by
  // reference object and tested after each wait.
  eng::Ref<eng::RectTransform> target(rect);
  target->SetLocalScale(eng::Vector3(kPressedScale, kPressedScale, kPressedScale));
  for (int i = 0; i < kPressFrames; ++i) {
    if (!target) co_return;
    // Step 5 gives 0.94 + 0.5 * 0.06 = 0.97; the last step, 9, stops at 0.994, so the line after
    // the loop is needed to reach 1.
    const float s = kPressedScale + std::clamp(float(i) / float(kPressFrames), 0.0f, 1.0f) * (1.0f - kPressedScale);
    target->SetLocalScale(eng::Vector3(s, s, s));
    co_await eng::NextFrame{};
  }
  if (target) target->SetLocalScale(eng::Vector3(1, 1, 1));
}

}  // namespace game
