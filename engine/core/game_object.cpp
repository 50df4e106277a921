#include "engine/core/game_object.h"

#include "engine/core/hierarchy_version.h"
#include "engine/core/world.h"

namespace eng {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return World::current().CreateGameObject(std::move(name), parent);
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->transform_ && g->transform_->parent() ? g->transform_->parent()->gameObject() : nullptr)
    if (!g->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool before = activeInHierarchy();
  activeSelf_ = active;
  HierarchyVersion::Bump();
  bool after = activeInHierarchy();
  if (before != after && world_) world_->OnActiveChanged(this, after);
}

void GameObject::SetLayerRecursively(int layer) {
  layer_ = layer;
  for (Transform* child : transform_->children()) child->gameObject()->SetLayerRecursively(layer);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  HierarchyVersion::Bump();
  if (world_) {
    world_->RegisterComponent(raw);
    world_->ActivateComponent(raw);
  }
  return raw;
}

}  // namespace eng
