#include "engine/ui/toggle.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/render/camera.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"

namespace eng {

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  if (Graphic* g = graphic.get()) g->SetEnabled(on);
  // The nested calls pass false and skip this branch, so the others report off before this toggle
  // reports on.
  if (on)
    if (ToggleGroup* grp = group_.get())
      for (Toggle* other : World::current().FindObjectsOfType<Toggle>(true))
        if (other != this && other->group_.get() == grp && other->isOn_) other->Set(false, notify);
  if (notify) onValueChanged.SafeInvoke(on);
}

void Toggle::Flip() {
  if (!IsInteractable()) return;
  if (isOn_ && group_.get() && !group_->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) { Flip(); }
void Toggle::OnSubmit(BaseEventData&) { Flip(); }

}  // namespace eng

KV_COMPONENT(eng::Toggle, "Toggle");
KV_COMPONENT(eng::ToggleGroup, "ToggleGroup");
