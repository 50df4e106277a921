#include "game/gui/ridechoice/row_list_keys.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace game {
void RowListKeys::OnMove(eng::AxisEventData& e) {
  if (e.moveDir != eng::MoveDirection::Up && e.moveDir != eng::MoveDirection::Down) return;
  eng::Transform* content = transform()->parent();
  eng::ScrollRect* scroll = content ? content->gameObject()->GetComponentInParent<eng::ScrollRect>(true) : nullptr;
  if (!content || !scroll) return;
  const int step = e.moveDir == eng::MoveDirection::Down ? 1 : -1;
  for (int i = transform()->GetSiblingIndex() + step; i >= 0 && i < content->childCount(); i += step) {
    eng::GameObject* row = content->GetChild(i)->gameObject();
    auto* button = row->GetComponent<eng::Selectable>();
    // Rows off the screen may be inactive; a row being destroyed or locked is passed over.
    if (row->destroyPending() || !button || !button->interactable() || !button->navigable) continue;
    if (!row->GetComponent<RowListKeys>()) continue;
    row->SetActive(true);
    if (auto* box = dynamic_cast<eng::RectTransform*>(row->transform())) scroll->ScrollToShow(*box);
    if (eng::UiSystem* ui = eng::UiSystem::Current()) ui->eventSystem().SetSelected(row);
    e.used = true;
    return;
  }
}

}  // namespace game

KV_COMPONENT(game::RowListKeys, "RowListKeys");
