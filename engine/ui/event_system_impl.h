#pragma once
// Template part of event_system.h.
#include "engine/core/game_object.h"

namespace eng {

template <class H>
GameObject* FindHandler(GameObject* go, H** handler) {
  for (GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
    if (!g->activeInHierarchy()) continue;
    for (auto& c : g->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (H* h = dynamic_cast<H*>(c.get())) {
        if (handler) *handler = h;
        return g;
      }
    }
  }
  return nullptr;
}

/// Sends an event to every enabled handler of type H on `go` itself.
template <class H, class D>
void SendTo(GameObject* go, void (H::*method)(D&), D& data) {
  if (!go || !go->activeInHierarchy()) return;
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& r : targets)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) (dynamic_cast<H*>(c)->*method)(data);
}

/// Sends to the first handler of type H from `go` upwards; returns the object that took it.
template <class H, class D>
GameObject* SendUp(GameObject* go, void (H::*method)(D&), D& data) {
  GameObject* target = FindHandler<H>(go);
  if (target) SendTo(target, method, data);
  return target;
}

}  // namespace eng
