#pragma once
// An input field: editable text shown through its text component. Selecting it (a click, or the
// keyboard) starts editing; while it is selected the frame's typed text (the window's text input)
// is added and Backspace removes the last character; Enter or losing the selection ends editing
// and raises onEndEdit. Content types filter what is typed: Standard anything but line breaks,
// IntegerNumber digits and a leading '-', Password anything, shown as one '*' per character (the
// text component never holds the real text, so nothing drawn or captured shows it).
// characterLimit (> 0) caps the characters. Main thread only.
#include <string>

#include "engine/core/listener_event.h"
#include "engine/ui/selectable.h"

namespace eng {

class Text;

enum class ContentType { Standard, IntegerNumber, Password };

class InputField : public Selectable, public IUpdateSelectedHandler, public ISubmitHandler, public IPointerClickHandler {
 public:
  Ref<Text> textComponent;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  ListenerEvent<std::string> onValueChanged;
  ListenerEvent<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  bool isFocused() const { return focused_; }

  void OnUpdateSelected(BaseEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

 private:
  bool Accept(char32_t c, int position) const;
  void Show();
  std::string text_;
  bool focused_ = false;
};

}  // namespace eng
