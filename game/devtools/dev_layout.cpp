#include "game/devtools/dev_layout.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "game/gui/framework/gui_style.h"

namespace game::DevLayout {

namespace S = GuiStyle;
using namespace PanelLayout;

namespace {

constexpr float kFieldHeight = 56;
constexpr float kCaptionHeight = 30;

eng::RectTransform* TopLeftBox(eng::Transform* parent, const std::string& name, eng::Vector2 topLeft, eng::Vector2 size) {
  return Box(parent, name, {0, 1}, {0, 1}, {0, 1}, {topLeft.x, -topLeft.y}, size);
}

}  // namespace

eng::RectTransform* Window(eng::Transform* root, eng::Vector2 size, const std::string& title) {
  eng::RectTransform* window = PanelLayout::Window(root, size, S::kBar);
  eng::RectTransform* header = Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -16}, {-2 * S::kWindowInset, 70});
  Label(header, "Title", S::kBodyFontSize, S::kHeaderText)->SetText(title);
  return window;
}

PanelLayout::ButtonParts Button(eng::Transform* window, const std::string& name, const std::string& label,
                                eng::Vector2 topLeft, eng::Vector2 size, const eng::Color& color) {
  ButtonParts b = LabelledButton(window, name, color, {topLeft.x, -topLeft.y}, size, {0, 1}, S::kCaptionFontSize);
  static_cast<eng::RectTransform*>(b.gameObject()->transform())->SetPivot({0, 1});
  b.label->SetText(label);
  return b;
}

eng::InputField* Field(eng::Transform* window, const std::string& name, const std::string& caption,
                       eng::Vector2 topLeft, float width) {
  eng::RectTransform* captionBox = TopLeftBox(window, name + "Caption", topLeft, {width, kCaptionHeight});
  Label(captionBox, "Text", S::kCaptionFontSize, S::kInfoText, eng::TextAnchor::MiddleLeft, {4, 0})->SetText(caption);
  eng::RectTransform* box = TopLeftBox(window, name, {topLeft.x, topLeft.y + kCaptionHeight}, {width, kFieldHeight});
  S::Dress(*box->gameObject()->AddComponent<eng::Image>(), S::Role::Field, S::kInk);
  auto* field = box->gameObject()->AddComponent<eng::InputField>();
  field->textComponent = Label(box, "Text", S::kCaptionFontSize + 4, S::kBodyText, eng::TextAnchor::MiddleLeft, {12, 0});
  return field;
}

eng::Text* Line(eng::Transform* window, const std::string& name, eng::Vector2 topLeft, eng::Vector2 size,
                float fontSize, const eng::Color& color, eng::TextAnchor alignment) {
  eng::RectTransform* box = TopLeftBox(window, name + "Box", topLeft, size);
  return Label(box, name, fontSize, color, alignment, {4, 0});
}

}  // namespace game::DevLayout
