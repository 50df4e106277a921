/*
 * Queued input events become the state that game code reads during a frame. BeginFrame first
 * retires last frame's edges and finished pointers, then replays the queue in order through Apply
 * for keys and buttons and FoldPointer for touches and the mouse. BuildTouches runs last and
 * derives the public touch list from the private pointer records. Edges last from one BeginFrame
 * to the next, so a second call within a frame would wipe them.
 */
#include "engine/core/input.h"

#include <algorithm>

#include "engine/core/world.h"

namespace eng {

void InputState::SetTouches(std::vector<Touch> touches) {
  touches_ = std::move(touches);
  // Dropping the records and the flag stops BeginFrame from rebuilding over this list, which then
  // stays as given, phases included, across folds.
  pointers_.clear();
  pointersDriveTouches_ = false;
}

// The releases go through the queue rather than clearing the maps, so the next fold still raises
// the up edge for each held control.
void InputState::Reset() {
  for (auto& [name, b] : keys_)
    if (b.held) PushKey(name, false);
  for (auto& [name, b] : buttons_)
    if (b.held) PushButton(name, false);
  axes_.clear();
  touches_.clear();
  pointers_.clear();
  pointersDriveTouches_ = false;
  accel_.clear();
}

// Only a change of the held state raises an edge, so a repeated press of a held key gives no
// second down.
void InputState::Apply(Button& b, bool pressed) {
  if (pressed && !b.held) {
    b.down = true;
    b.held = true;
  } else if (!pressed && b.held) {
    b.up = true;
    b.held = false;
  }
}

void InputState::FoldPointer(const InputEvent& e) {
  if (e.pointerId == kMousePointerId) {
    mousePosition_ = e.position;
    return;
  }
  // This stays set after the last finger lifts, so that later folds keep rebuilding and the ended
  // touch leaves the list.
  pointersDriveTouches_ = true;
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == e.pointerId; });
  switch (e.phase) {
    case PointerPhase::Down:
      if (it == pointers_.end()) {
        Pointer p;
        p.id = e.pointerId;
        p.position = p.frameStart = e.position;
        p.phase = TouchPhase::Began;
        pointers_.push_back(p);
      } else {
        it->position = e.position;
      }
      break;
    case PointerPhase::Move:
      if (it != pointers_.end()) {
        it->position = e.position;
        // A touch that began this frame keeps Began even if it moves; the movement still shows in
        // its delta.
        if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
      }
      break;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      if (it != pointers_.end()) {
        it->position = e.position;
        it->canceled = e.phase == PointerPhase::Cancel;
        // A touch that began this frame is reported as began now and ended in the next frame.
        if (it->phase == TouchPhase::Began) it->endNextFrame = true;
        else it->phase = it->canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      }
      break;
  }
}

void InputState::BuildTouches() {
  touches_.clear();
  for (const Pointer& p : pointers_)
    touches_.push_back(Touch{p.id, p.position, p.position - p.frameStart, p.phase});
}

void InputState::BeginFrame() {
  for (auto* map : {&keys_, &buttons_})
    for (auto& [name, b] : *map) b.down = b.up = false;
  text_.clear();
  // Touches that ended are gone; those that began and ended within the last frame end now.
  std::erase_if(pointers_, [](const Pointer& p) {
    return !p.endNextFrame && (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled);
  });
  for (Pointer& p : pointers_) {
    // The delta is measured from here, so this must precede the fold: a start of (100, 50) and a
    // move to (112, 50) give (12, 0).
    p.frameStart = p.position;
    if (p.endNextFrame) {
      p.phase = p.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      p.endNextFrame = false;
    } else {
      p.phase = TouchPhase::Stationary;
    }
  }

  std::vector<InputEvent> events = std::move(queue_);
  // A moved-from vector has unspecified contents, so clear makes the queue surely empty.
  queue_.clear();
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEventKind::Key: Apply(keys_[e.control], e.pressed); break;
      case InputEventKind::Button: Apply(buttons_[e.control], e.pressed); break;
      case InputEventKind::Axis: axes_[e.control] = e.value; break;
      case InputEventKind::Pointer: FoldPointer(e); break;
      case InputEventKind::Text: text_ += e.text; break;
    }
  }
  if (pointersDriveTouches_) BuildTouches();
}

float InputState::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

const InputState::Button& InputState::Get(const ButtonMap& m, std::string_view name) {
  // Unknown names share this all-false button, so a read adds no map entry and the returned
  // reference stays valid.
  static const Button none;
  auto it = m.find(name);
  return it == m.end() ? none : it->second;
}

InputState& Input::state() { return World::current().input(); }

}  // namespace eng
