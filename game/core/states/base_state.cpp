/*
 * Gives a state its links to neighbouring states through the transform tree, and the name and log
 * lines that its enter, exit, pause and resume steps write.
 */
#include "game/core/states/base_state.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/core/states/states.h"
#include "game/core/type_name.h"

namespace game {

// Looks one level up only; a state further up the tree is not searched for.
BaseState* BaseState::parent() const {
  eng::Transform* p = transform() ? transform()->parent() : nullptr;
  return p ? p->gameObject()->GetComponent<BaseState>() : nullptr;
}

bool BaseState::isCurrent() const { return States::current() == this; }

std::string BaseState::className() const { return TypeSimpleName(typeid(*this)); }

// Cuts the name at the current-state tag, so "Garage" plus the tag prints as "Garage"; a name that
// starts with the tag is kept whole.
std::string BaseState::ToString() const {
  std::string name = gameObject() ? gameObject()->name() : std::string();
  std::size_t at = name.find(States::CURRENT_TAGNAME);
  if (at != std::string::npos && at > 0) name.resize(at);
  return name + " (" + className() + ")";
}

void BaseState::OnEnter() { LogState(this, "ENTER"); }
void BaseState::OnExit() { LogState(this, "EXIT"); }
void BaseState::OnPaused() { LogState(this, "PAUSED"); }
void BaseState::OnResume() { LogState(this, "RESUME"); }

void BaseState::OnEnable() { InjectDependencies(); }

void BaseState::LogState(const BaseState* state, std::string_view message) {
  if (!States::isLogEnabled()) return;
  eng::Log::Info("[States] \t" + std::string(message) + ": " + (state ? state->ToString() : std::string("null")));
}

// Searches direct children only, and the first name match decides the result, even when a later
// child has the same name.
BaseState* BaseState::FindChildState(eng::Transform* root, std::string_view name) {
  if (!root) return nullptr;
  for (eng::Transform* child : root->children())
    if (child->gameObject()->name() == name) return child->gameObject()->GetComponent<BaseState>();
  return nullptr;
}

}  // namespace game
