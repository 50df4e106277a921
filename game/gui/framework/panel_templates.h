#pragma once
// The screen templates of the framework, built in code and registered on a world by resource path
// ("GUI/Panels/<PanelType>"), and the small layout helpers that build them (later screens use the
// same helpers for their own templates). The objects a panel field refers to are named after the
// field ("headerTextLocale", "buttonsParent", "softText"). Sizes are canvas units against the
// 1920x1080 reference resolution of the scene canvases. Main thread only.
#include <string>

#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/text.h"
#include "game/gui/framework/gui_manager.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Transform;
class World;
}  // namespace eng

namespace game {

class TextLocalization;

namespace PanelLayout {

/// The reference resolution of the scene canvases, canvas units.
inline constexpr eng::Vector2 kReferenceResolution{1920, 1080};

/// A child box: anchors, pivot, anchored position and size delta.
eng::RectTransform* Box(eng::Transform* parent, const std::string& name, eng::Vector2 anchorMin, eng::Vector2 anchorMax,
                        eng::Vector2 pivot, eng::Vector2 position, eng::Vector2 sizeDelta);
/// A box stretched over its parent.
eng::RectTransform* Stretch(eng::Transform* parent, const std::string& name, eng::Vector2 inset = {0, 0});
/// A plain-colour image on the object.
eng::Image* Fill(eng::GameObject* go, const eng::Color& color);
/// A text over the whole parent box (inset at the sides) that does not catch clicks.
eng::Text* Label(eng::Transform* parent, const std::string& name, float fontSize, const eng::Color& color,
                 eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter, eng::Vector2 inset = {24, 0});
/// A label showing a localisation key.
TextLocalization* LocalizedLabel(eng::Transform* parent, const std::string& name, const std::string& key,
                                 float fontSize, const eng::Color& color, bool uppercase = false);

/// A panel root stretched over the canvas with a click-blocking dimmer, carrying panel T.
template <class T>
T* PanelRoot(eng::World& world, const eng::Color& dim = eng::Color(0, 0, 0, 0.6f));
/// A centred window of the given size under a panel root.
eng::RectTransform* Window(eng::Transform* root, eng::Vector2 size, const eng::Color& color = eng::Color(0.13f, 0.15f, 0.22f));

}  // namespace PanelLayout

/// Registers the framework's templates (the dialog and the shared screens) on the world.
void RegisterFrameworkPanelTemplates(eng::World& world);

/// Registers a template for panel type T under "GUI/Panels/<T>".
template <class T, class Builder>
void RegisterPanelTemplate(eng::World& world, Builder builder) {
  world.RegisterTemplate(GUIManager::TemplatePath<T>(), std::move(builder));
}

}  // namespace game

#include "game/gui/framework/panel_templates_impl.h"
