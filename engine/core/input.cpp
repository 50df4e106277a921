#include "engine/core/input.h"

#include "engine/core/world.h"

namespace eng {

void InputState::Reset() {
  axes_.clear();
  for (auto& [k, b] : buttons_) b.next = false;
  for (auto& [k, b] : keys_) b.next = false;
  touches_.clear();
  accel_.clear();
}

void InputState::BeginFrame() {
  auto step = [](auto& map) {
    for (auto& [k, b] : map) {
      b.down = b.next && !b.held;
      b.up = !b.next && b.held;
      b.held = b.next;
    }
  };
  step(buttons_);
  step(keys_);
}

float InputState::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

const InputState::Button& InputState::Get(const std::map<std::string, Button, std::less<>>& m,
                                          std::string_view name) {
  static const Button none;
  auto it = m.find(name);
  return it == m.end() ? none : it->second;
}

InputState& Input::state() { return World::current().input(); }

}  // namespace eng
