#pragma once
// Building blocks of the developer screens' templates, on the shared style (GuiStyle): a dark
// window with its title, buttons with plain English labels and captioned input fields, all placed
// by their top-left corner in the window (canvas units, y growing downwards). The windows stay
// narrower than 1440 units so that they fit 1024x768 as well as 1920x1080.
#include <string>

#include "engine/math/vector2.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/gui/framework/panel_templates.h"

namespace game::DevLayout {

/// The window on a panel root, titled `title`.
eng::RectTransform* Window(eng::Transform* root, eng::Vector2 size, const std::string& title);
/// A button whose top-left corner is `topLeft` from the window's top-left; `label` shown on it.
PanelLayout::ButtonParts Button(eng::Transform* window, const std::string& name, const std::string& label,
                                eng::Vector2 topLeft, eng::Vector2 size, const eng::Color& color);
/// A caption line with an input field under it, `width` wide, from `topLeft`.
eng::InputField* Field(eng::Transform* window, const std::string& name, const std::string& caption,
                       eng::Vector2 topLeft, float width);
/// A text line from `topLeft`, `size` large.
eng::Text* Line(eng::Transform* window, const std::string& name, eng::Vector2 topLeft, eng::Vector2 size,
                float fontSize, const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleLeft);

}  // namespace game::DevLayout
