/*
 * Builds a panel's root object, adding the panel component last, once the rect and the dimmer are
 * in place.
 */
#pragma once
// Template definitions of panel_templates.h.
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace game::PanelLayout {

template <class T>
T* PanelRoot(eng::World& world, const eng::Color& dim) {
  eng::GameObject* go = world.CreateGameObject<eng::RectTransform>(TypeSimpleName<T>());
  auto* rt = static_cast<eng::RectTransform*>(go->transform());
  rt->SetAnchors({0, 0}, {1, 1});
  // With the anchors at opposite corners, a zero delta means exactly the parent's size.
  rt->SetSizeDelta({0, 0});
  Fill(go, dim);
  return go->AddComponent<T>();
}

}  // namespace game::PanelLayout
