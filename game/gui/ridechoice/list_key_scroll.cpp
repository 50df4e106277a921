#include "game/gui/ridechoice/list_key_scroll.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace game {
void ListKeyScroll::OnMove(eng::AxisEventData& e) {
  eng::Transform* content = transform()->parent();
  eng::ScrollRect* scroll = content ? content->gameObject()->GetComponentInParent<eng::ScrollRect>(true) : nullptr;
  if (!content || !scroll) return;
  std::vector<eng::GameObject*> cells;
  for (int i = 0; i < content->childCount(); ++i)
    if (eng::GameObject* go = content->GetChild(i)->gameObject(); go->activeSelf()) cells.push_back(go);
  const int n = int(cells.size());
  const int at = int(std::find(cells.begin(), cells.end(), gameObject()) - cells.begin());
  if (n < 2 || at >= n) return;
  const int cols = scroll->horizontal ? n : std::max(1, columns);
  int step = 0;
  switch (e.moveDir) {
    case eng::MoveDirection::Left: step = at % cols > 0 ? -1 : 0; break;
    case eng::MoveDirection::Right: step = at % cols < cols - 1 ? 1 : 0; break;
    case eng::MoveDirection::Up: step = scroll->horizontal ? 0 : -cols; break;
    case eng::MoveDirection::Down: step = scroll->horizontal ? 0 : cols; break;
    case eng::MoveDirection::None: break;
  }
  if (step == 0) return;
  const int rows = (n + cols - 1) / cols;
  auto showIndex = [&](int index) {
    if (scroll->horizontal) scroll->SetHorizontalNormalizedPosition(float(index) / float(n - 1));
    else if (rows > 1) scroll->SetVerticalNormalizedPosition(1.0f - float(index / cols) / float(rows - 1));
  };
  for (int i = at + step; i >= 0 && i < n; i += step) {
    auto* selectable = cells[i]->GetComponent<eng::Selectable>();
    if (!selectable || !selectable->IsInteractable()) continue;
    showIndex(i);
    if (eng::UiSystem* ui = eng::UiSystem::Current()) ui->eventSystem().SetSelected(cells[i]);
    e.used = true;
    return;
  }
  // Nothing to select that way: the list moves on by a cell while it can, along its own axis only
  // (Left and Right on a vertical grid go on to the screen's other controls).
  if (!scroll->horizontal && (e.moveDir == eng::MoveDirection::Left || e.moveDir == eng::MoveDirection::Right)) return;
  const float before = scroll->horizontal ? scroll->horizontalNormalizedPosition() : scroll->verticalNormalizedPosition();
  const float cell = 1.0f / float(std::max(1, (scroll->horizontal ? n : rows) - 1));
  const float sign = (step > 0) == scroll->horizontal ? 1.0f : -1.0f;
  const float after = std::clamp(before + sign * cell, 0.0f, 1.0f);
  if (after == before) return;
  if (scroll->horizontal) scroll->SetHorizontalNormalizedPosition(after);
  else scroll->SetVerticalNormalizedPosition(after);
  e.used = true;
}

}  // namespace game

KV_COMPONENT(game::ListKeyScroll, "ListKeyScroll");
