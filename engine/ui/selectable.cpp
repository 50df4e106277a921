#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace eng {

void Selectable::SetInteractable(bool v) {
  interactable_ = v;
  // The event system is cleared only if it still names this object, so a selection that has moved
  // elsewhere survives.
  if (!v && selected_)
    if (auto* ui = UiSystem::Current(); ui && ui->eventSystem().currentSelected() == gameObject())
      ui->eventSystem().SetSelected(nullptr);
  UpdateTransition();
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && GroupStateOf(*this).interactable;
}

void Selectable::Select() {
  if (auto* ui = UiSystem::Current()) ui->eventSystem().SetSelected(gameObject());
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::UpdateTransition() {
  Graphic* g = graphic();
  if (!g || transition != Transition::ColorTint) return;
  // The first match wins: disabled beats pressed, and pressed beats highlighted, so a held control
  // keeps its pressed colour after the pointer slides off.
  const Color& c = !IsInteractable() ? colors.disabledColor
                   : pointerDown_    ? colors.pressedColor
                   : (pointerInside_ > 0 || selected_) ? colors.highlightedColor
                                                        : colors.normalColor;
  g->SetTint(c);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  ++pointerInside_;
  UpdateTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
  // Enabling and disabling reset the count, so an exit may have no counted enter; it must not go
  // below zero.
  if (pointerInside_ > 0) --pointerInside_;
  UpdateTransition();
}
void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pointerDown_ = true;
  UpdateTransition();
}
void Selectable::OnPointerUp(PointerEventData&) {
  // Unlike the press, the release is taken even when not interactable, so a control disabled while
  // held does not stay pressed.
  pointerDown_ = false;
  UpdateTransition();
}
void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
  UpdateTransition();
}
void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
  UpdateTransition();
}
void Selectable::OnEnable() {
  pointerInside_ = 0;
  pointerDown_ = false;
  UpdateTransition();
}
void Selectable::OnDisable() {
  // The tint is left alone here; OnEnable applies a fresh one.
  pointerInside_ = 0;
  pointerDown_ = false;
  selected_ = false;
}

void Button::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) onClick.SafeInvoke();
}

void Button::OnSubmit(BaseEventData&) {
  if (IsInteractable()) onClick.SafeInvoke();
}

}  // namespace eng

KV_COMPONENT(eng::Button, "Button");
