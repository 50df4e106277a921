#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"
#include "engine/core/world.h"

namespace eng {

// cloner_ stays null here; the cloner set up in AddComponent fills it in on the copy.
Component::Component(const Component& other)
    : Object(other), enabled_(other.enabled_), perFrameCalls_(other.perFrameCalls_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const {
  static const std::string none;
  return gameObject_ ? gameObject_->tag() : none;
}

bool Component::CompareTag(std::string_view tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && !gameObject_->isTemplate() && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  HierarchyVersion::Bump();
  if (!gameObject_ || !gameObject_->world_) return;
  World* w = gameObject_->world_;
  if (enabled) w->ActivateComponent(this);
  else w->DeactivateComponent(this, false);
}

}  // namespace eng
