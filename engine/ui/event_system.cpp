#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"

namespace eng {
namespace {

std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> out;
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) out.push_back(t->gameObject());
  return out;
}

}  // namespace

GameObject* EventSystem::RaycastTop(const std::vector<UiHit>& targets, Vector2 p) {
  for (const UiHit& h : targets) {
    if (h.clipped && (p.x < h.clip.x0 || p.x >= h.clip.x1 || p.y < h.clip.y0 || p.y >= h.clip.y1)) continue;
    if (h.bounded && (p.x < h.bounds.x0 || p.x > h.bounds.x1 || p.y < h.bounds.y0 || p.y > h.bounds.y1)) continue;
    if (h.graphic->Raycast(p, h.camera)) return h.graphic->gameObject();
  }
  return nullptr;
}

void EventSystem::SetSelected(GameObject* go) {
  if (selected_.get() == go) return;
  BaseEventData e;
  GameObject* old = selected_.get();
  // Stored before the handlers run, so OnDeselect already sees the new object as currentSelected.
  selected_ = go;
  if (old) SendTo(old, &IDeselectHandler::OnDeselect, e);
  if (go) SendTo(go, &ISelectHandler::OnSelect, e);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.enter.get() != nullptr;
}

// Sends no up, end-drag or exit, and leaves the selection and the held stick direction as they
// are.
void EventSystem::Clear() { pointers_.clear(); }

void EventSystem::Process(InputState& input, const std::vector<UiHit>& targets,
                          const std::vector<Selectable*>& navigables) {
  // The mouse acts as one more touch; touches follow their phases.
  Vector2 scroll(0, input.GetAxis("Mouse ScrollWheel"));
  HandlePointer(InputState::kMousePointerId, input.mousePosition(), input.GetMouseButtonDown(0),
                input.GetMouseButtonUp(0), scroll, targets);
  // A target's bounds hold where its box was when the targets were gathered: good for the mouse's
  // test above, which runs before any handler. Handlers may have moved boxes since (a scroll view
  // bringing the selection into sight), so every later test looks at the boxes as they are.
  std::vector<UiHit> live = targets;
  for (UiHit& h : live) h.bounded = false;
  std::set<int> seen{InputState::kMousePointerId};
  for (const Touch& t : input.touches()) {
    seen.insert(t.fingerId);
    bool down = t.phase == TouchPhase::Began;
    bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    HandlePointer(t.fingerId, t.position, down, up, Vector2(0, 0), live);
  }
  // Touches that are gone release what they held and leave what they were over.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    int id = it->first;
    Vector2 pos = it->second.data.position;
    if (it->second.pressed) HandlePointer(id, pos, false, true, Vector2(0, 0), {});
    PointerState& ps = pointers_[id];
    if (GameObject* old = ps.enter.get())
      for (GameObject* g : Chain(old)) SendTo(g, &IPointerExitHandler::OnPointerExit, ps.data);
    it = pointers_.erase(pointers_.find(id));
  }
  if (settings.keyboardNavigation) Navigate(input, live, navigables);
}

// The steps run as hover, press, drag, release, scroll, so down and up arriving in one call still
// give a whole press and click.
void EventSystem::HandlePointer(int id, Vector2 pos, bool down, bool up, Vector2 scroll,
                                const std::vector<UiHit>& targets) {
  PointerState& ps = pointers_[id];
  PointerEventData& d = ps.data;
  d.pointerId = id;
  d.delta = ps.seen ? pos - d.position : Vector2(0, 0);
  ps.seen = true;
  d.position = pos;
  d.scrollDelta = scroll;
  d.used = false;

  // Enter and exit, to the handlers the old and new objects do not share.
  GameObject* hit = RaycastTop(targets, pos);
  GameObject* old = ps.enter.get();
  if (hit != old) {
    // Moving from a label to an icon inside the same button leaves the button in both chains, so
    // only the label and the icon are told. Exits go innermost first, enters outermost first.
    std::vector<GameObject*> oldChain = Chain(old), newChain = Chain(hit);
    d.pointerEnter = hit;
    for (GameObject* g : oldChain)
      if (std::find(newChain.begin(), newChain.end(), g) == newChain.end())
        SendTo(g, &IPointerExitHandler::OnPointerExit, d);
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
      if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end())
        SendTo(*it, &IPointerEnterHandler::OnPointerEnter, d);
    ps.enter = hit;
  }
  d.pointerEnter = hit;

  if (down && !ps.pressed) {
    // Set even when nothing takes the press: it means the pointer is down, and the release below
    // depends on it.
    ps.pressed = true;
    d.pressPosition = pos;
    d.dragging = false;
    d.eligibleForClick = true;
    // A press elsewhere than the selected control takes the keyboard selection away from it (an
    // input field being edited ends there).
    if (GameObject* sel = selected_.get(); sel && FindHandler<ISelectHandler>(hit) != sel) SetSelected(nullptr);
    GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
    GameObject* pressTarget = downTarget ? downTarget : clickTarget;
    // One pointer per control: a control another pointer holds ignores this press.
    for (auto& [otherId, other] : pointers_)
      if (otherId != id && other.pressed && pressTarget && other.press.get() == pressTarget) pressTarget = nullptr;
    if (pressTarget && downTarget == pressTarget) SendTo(downTarget, &IPointerDownHandler::OnPointerDown, d);
    ps.press = pressTarget;
    // Can differ from the press: a child that handles down inside a button that handles clicks
    // gives press = child and clickHandler = button, and the release is checked against the
    // button.
    ps.clickHandler = pressTarget ? clickTarget : nullptr;
    d.pointerPress = pressTarget;
    // Claimed apart from the press, so a second finger in a scroll view being dragged gets no drag
    // but can still press a free control there.
    GameObject* dragTarget = FindHandler<IDragHandler>(hit);
    for (auto& [otherId, other] : pointers_)
      if (otherId != id && other.pressed && dragTarget && other.drag.get() == dragTarget) dragTarget = nullptr;
    ps.drag = dragTarget;
    d.pointerDrag = dragTarget;
    if (dragTarget) SendTo(dragTarget, &IInitializePotentialDragHandler::OnInitializePotentialDrag, d);
  }

  if (ps.pressed) {
    GameObject* dragTarget = ps.drag.get();
    // Measured straight from the press point: with a threshold of 10, a press at (100, 100)
    // becomes a drag at (106, 108). Coming back closer doesn't end it.
    if (dragTarget && !d.dragging && Vector2::Distance(pos, d.pressPosition) >= settings.dragThreshold) {
      d.dragging = true;
      SendTo(dragTarget, &IBeginDragHandler::OnBeginDrag, d);
      // Clearing the press makes the release skip up and click. If the dragged object is also the
      // pressed one, the press stays, and a release over it can still click.
      if (ps.press.get() && ps.press.get() != dragTarget) {
        SendTo(ps.press.get(), &IPointerUpHandler::OnPointerUp, d);
        d.eligibleForClick = false;
        ps.press = nullptr;
        d.pointerPress = nullptr;
      }
    }
    if (d.dragging && dragTarget && !(d.delta == Vector2(0, 0))) SendTo(dragTarget, &IDragHandler::OnDrag, d);
  }

  if (up && ps.pressed) {
    ps.pressed = false;
    GameObject* press = ps.press.get();
    if (press) SendTo(press, &IPointerUpHandler::OnPointerUp, d);
    GameObject* clickNow = FindHandler<IPointerClickHandler>(hit);
    if (press && d.eligibleForClick && clickNow && clickNow == ps.clickHandler.get()) {
      ++d.clickCount;
      SendTo(clickNow, &IPointerClickHandler::OnPointerClick, d);
    }
    if (d.dragging && ps.drag.get()) SendTo(ps.drag.get(), &IEndDragHandler::OnEndDrag, d);
    // Cleared only after the handlers above, so up, click and end-drag can still read that a drag
    // was on.
    d.dragging = false;
    ps.press = nullptr;
    ps.drag = nullptr;
    ps.clickHandler = nullptr;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
  }

  if (!(scroll == Vector2(0, 0)) && hit) SendUp(hit, &IScrollHandler::OnScroll, d);
}

bool EventSystem::ReachableByPointer(const std::vector<UiHit>& targets, const Selectable& s) {
  const Graphic* g = s.targetGraphic.get();
  if (!g) g = s.gameObject()->GetComponent<Graphic>();
  if (!g) return true;  // nothing drawn to test
  const UiHit* own = nullptr;
  for (const UiHit& h : targets)
    if (h.graphic == g) own = &h;
  if (!own) return true;  // not a raycast target: nothing to tell
  // The same test a tap goes through, so keys and pointers agree on what is covered. A label over
  // the control's middle still counts, being its child.
  GameObject* top = RaycastTop(targets, g->ScreenRect(own->camera).center());
  return top && top->transform()->IsChildOf(s.transform());
}

bool EventSystem::RevealInScrollViews(const std::vector<UiHit>& targets, Selectable& s) {
  auto* box = dynamic_cast<RectTransform*>(s.transform());
  if (!box) return false;
  // Innermost view first; the positions go back when the control stays out of reach.
  std::vector<std::pair<ScrollRect*, Vector2>> moved;
  for (Transform* t = s.transform()->parent(); t; t = t->parent()) {
    auto* view = t->gameObject()->GetComponent<ScrollRect>();
    if (!view || !view->isActiveAndEnabled()) continue;
    const Vector2 before = view->normalizedPosition();
    if (view->ScrollToShow(*box)) moved.emplace_back(view, before);
  }
  if (moved.empty()) return false;
  if (ReachableByPointer(targets, s)) return true;
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) it->first->SetNormalizedPosition(it->second);
  return false;
}

EventSystem::NavigationKeys EventSystem::ReadNavigation(InputState& input) {
  NavigationKeys k;
  k.tab = input.GetKeyDown("tab");
  if (input.GetKeyDown("left") || input.GetKeyDown("pad_dpad_left")) k.move = MoveDirection::Left;
  else if (input.GetKeyDown("right") || input.GetKeyDown("pad_dpad_right")) k.move = MoveDirection::Right;
  else if (input.GetKeyDown("up") || input.GetKeyDown("pad_dpad_up")) k.move = MoveDirection::Up;
  else if (input.GetKeyDown("down") || input.GetKeyDown("pad_dpad_down")) k.move = MoveDirection::Down;
  // The stick moves once per push: past the threshold in a new direction, then back under it.
  const float x = input.GetAxis(kStickXAxis), y = input.GetAxis(kStickYAxis);
  const float t = settings.stickThreshold;
  MoveDirection stick = MoveDirection::None;
  if (std::fabs(x) >= t || std::fabs(y) >= t) {
    // The larger deflection wins and a tie goes to x: (0.3, -0.7) is Down, (0.6, -0.6) is Right.
    if (std::fabs(x) >= std::fabs(y)) stick = x < 0 ? MoveDirection::Left : MoveDirection::Right;
    else stick = y < 0 ? MoveDirection::Down : MoveDirection::Up;
  }
  if (stick != stickHeld_ && stick != MoveDirection::None && k.move == MoveDirection::None) k.move = stick;
  // Stored every frame, even when a key won, so a held push isn't taken as new later. With a
  // threshold of 0.5, y = 0.2, 0.7, 0.9, 0.1, 0.8 moves on the second and fifth frames only.
  stickHeld_ = stick;
  k.enter = input.GetKeyDown("return") || input.GetKeyDown("keypad enter");
  k.press = input.GetKeyDown("space") || input.GetKeyDown("pad_a");
  return k;
}

void EventSystem::Navigate(InputState& input, const std::vector<UiHit>& targets,
                           const std::vector<Selectable*>& navigables) {
  GameObject* sel = selected_.get();
  if (sel && !sel->activeInHierarchy()) {
    SetSelected(nullptr);
    sel = nullptr;
  }
  const NavigationKeys keys = ReadNavigation(input);
  // Space types into a text field; only Enter ends its editing.
  const bool typing = sel && sel->GetComponent<InputField>() != nullptr;
  const bool submit = keys.enter || (keys.press && !typing);
  const bool keyDown = keys.tab || keys.move != MoveDirection::None || submit;
  std::vector<Selectable*> usable;
  if (keyDown) {
    // A control its own scroll view moved out of sight comes back into it and keeps the selection;
    // one covered since it was selected (a screen came up over it) takes no more keys.
    if (auto* own = sel ? sel->GetComponent<Selectable>() : nullptr;
        own && !ReachableByPointer(targets, *own) && !RevealInScrollViews(targets, *own)) {
      SetSelected(nullptr);
      sel = nullptr;
    }
    for (Selectable* s : navigables)
      if (s->navigable && s->IsInteractable() && ReachableByPointer(targets, *s)) usable.push_back(s);
  }
  if (keys.tab && !usable.empty()) {
    bool back = input.GetKey("left shift") || input.GetKey("right shift");
    auto it = std::find_if(usable.begin(), usable.end(), [&](Selectable* s) { return s->gameObject() == sel; });
    int n = int(usable.size());
    int i = it == usable.end() ? (back ? n - 1 : 0) : (int(it - usable.begin()) + (back ? n - 1 : 1)) % n;
    SetSelected(usable[i]->gameObject());
    return;
  }
  // With nothing selected, a direction picks the first control in reach.
  if (!sel && keys.move != MoveDirection::None && !usable.empty()) {
    SetSelected(usable.front()->gameObject());
    return;
  }
  if (!sel) return;
  const MoveDirection dir = keys.move;
  if (dir != MoveDirection::None) {
    AxisEventData e;
    e.moveDir = dir;
    SendTo(sel, &IMoveHandler::OnMove, e);
    auto* cur = dynamic_cast<RectTransform*>(sel->transform());
    if (!e.used && cur) {
      Vector2 from = cur->worldRect().center();
      Vector2 want = dir == MoveDirection::Left ? Vector2(-1, 0) : dir == MoveDirection::Right ? Vector2(1, 0)
                     : dir == MoveDirection::Up ? Vector2(0, 1) : Vector2(0, -1);
      Selectable* best = nullptr;
      float bestScore = 0;
      for (Selectable* s : usable) {
        if (s->gameObject() == sel) continue;
        auto* rt = dynamic_cast<RectTransform*>(s->transform());
        if (!rt) continue;
        // The way to the nearest point of the control's box, which must lie ahead: a wide row just
        // below beats a small button further off in line, and a wide field beside the way is no
        // step to the right.
        const Rect box = rt->worldRect();
        const Vector2 v(std::clamp(from.x, box.xMin(), box.xMax()) - from.x,
                        std::clamp(from.y, box.yMin(), box.yMax()) - from.y);
        float along = Vector2::Dot(v, want);
        if (along <= 0) continue;
        float score = along / Vector2::Dot(v, v);  // favours near and straight ahead
        if (!best || score > bestScore) {
          best = s;
          bestScore = score;
        }
      }
      if (best) SetSelected(best->gameObject());
    }
    return;
  }
  BaseEventData e;
  if (submit) SendTo(sel, &ISubmitHandler::OnSubmit, e);
  if (GameObject* s = selected_.get()) {
    BaseEventData u;
    SendTo(s, &IUpdateSelectedHandler::OnUpdateSelected, u);
  }
}

}  // namespace eng
