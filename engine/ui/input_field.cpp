#include "engine/ui/input_field.h"

#include "engine/core/input.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"

namespace eng {

bool InputField::Accept(char32_t c, int position) const {
  if (c == '\n' || c == '\r') return false;
  if (contentType == ContentType::IntegerNumber) return (c >= '0' && c <= '9') || (c == '-' && position == 0);
  return true;
}

void InputField::SetText(std::string text) {
  std::string kept;
  int n = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i + 1;
    while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
    if (characterLimit > 0 && n >= characterLimit) break;
    char32_t lead = static_cast<unsigned char>(text[i]);
    if (Accept(lead < 0x80 ? lead : 0x80, n)) {
      kept.append(text, i, j - i);
      ++n;
    }
    i = j;
  }
  if (kept == text_) return;
  text_ = std::move(kept);
  Show();
  onValueChanged.SafeInvoke(text_);
}

void InputField::Show() {
  Text* t = textComponent.get();
  if (!t) return;
  t->supportRichText = false;
  t->SetText(contentType == ContentType::Password ? std::string(std::size_t(CountCodePoints(text_)), '*') : text_);
}

void InputField::OnUpdateSelected(BaseEventData&) {
  if (!focused_ || !IsInteractable()) return;
  std::string next = text_;
  if (Input::GetKeyDown("backspace") && !next.empty()) {
    std::size_t i = next.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
    next.erase(i);
  }
  next += Input::inputString();
  if (next != text_) SetText(next);
}

void InputField::OnSubmit(BaseEventData&) {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.SafeInvoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) Select();
  focused_ = IsInteractable();
}

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  focused_ = IsInteractable();
}

void InputField::OnDeselect(BaseEventData& e) {
  Selectable::OnDeselect(e);
  if (focused_) {
    focused_ = false;
    onEndEdit.SafeInvoke(text_);
  }
}

}  // namespace eng

KV_COMPONENT(eng::InputField, "InputField");
