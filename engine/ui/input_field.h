#pragma once
// An input field: editable text shown through its text component, with a caret and a selection.
//
// Editing: selecting the field (a press on it, or the keyboard) starts editing; a press puts the
// caret at the character boundary nearest the pointer and a drag from there selects, while a
// keyboard selection selects all. While it is focused the frame's typed text (the window's text
// input) replaces the selection or goes in at the caret; Backspace and Delete remove the selection
// or the character before / after the caret; Left and Right move the caret (with Shift: extend the
// selection), Home and End go to the ends, Ctrl+A selects all, Ctrl+C / Ctrl+X copy / cut the
// selection to the platform clipboard and Ctrl+V pastes (filtered as typing). Enter or losing the selection ends
// editing and raises onEndEdit; onValueChanged follows every change.
// Positions (caret, anchor) count code points from the start, 0..length.
//
// Content types filter what goes in: Standard anything but line breaks; IntegerNumber digits and
// one leading '-'; DecimalNumber also one '.' or ','; Alphanumeric ASCII letters and digits; Name
// letters, single spaces between words and apostrophes after letters, each word capitalised;
// EmailAddress letters, digits, one '@' and the other address characters, never two dots in a
// row; Pin digits. Password and Pin are shown as one '*' per character: the text component never
// holds the real text, so nothing drawn or captured shows it, selectedText() is empty and copy and
// cut do nothing.
// characterLimit (> 0) caps the characters.
//
// The caret and the selection are drawn by an InputFieldCaret graphic the field adds as the sibling
// just before its text component's object (drawn behind the text) when it is first focused.
// Main thread only.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/listener_event.h"
#include "engine/math/color.h"
#include "engine/ui/selectable.h"

namespace eng {

class Text;

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IMoveHandler {
 public:
  Ref<Text> textComponent;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  /// Caret blinks per second while focused; 0: always shown.
  float caretBlinkRate = 0.85f;
  float caretWidth = 1;  ///< pixels
  Color caretColor{0.2f, 0.2f, 0.2f, 1};
  Color selectionColor{0.66f, 0.81f, 1.0f, 0.75f};
  ListenerEvent<std::string> onValueChanged;
  ListenerEvent<std::string> onEndEdit;
  /// The text after the text component and the rules that filter it.
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Selectable>(v);
    v("textComponent", &InputField::textComponent);
    v("contentType", &InputField::contentType);
    v("characterLimit", &InputField::characterLimit);
    v("caretBlinkRate", &InputField::caretBlinkRate);
    v("caretWidth", &InputField::caretWidth);
    v("caretColor", &InputField::caretColor);
    v("selectionColor", &InputField::selectionColor);
    v("text", &InputField::text, &InputField::SetText);
    v("onValueChanged", &InputField::onValueChanged);
    v("onEndEdit", &InputField::onEndEdit);
  }

  const std::string& text() const { return text_; }
  /// Replaces the text (filtered and capped as typing is); the caret goes to the end.
  void SetText(std::string text);
  bool isFocused() const { return focused_; }
  bool isMasked() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }

  int caretPosition() const { return caret_; }
  int selectionAnchorPosition() const { return anchor_; }
  /// Puts the caret at `position` (clamped) without a selection.
  void SetCaretPosition(int position);
  /// Selects from `anchor` to `caret` (clamped; the caret end is where it moves from).
  void SetSelection(int anchor, int caret);
  void SelectAll() { SetSelection(0, length()); }
  bool hasSelection() const { return anchor_ != caret_; }
  /// The selected part of the text; empty for masked fields.
  std::string selectedText() const;
  /// Code points of the text.
  int length() const { return int(chars_.size()); }
  /// The real seconds of the last edit or caret move (the caret blinks from there).
  float lastCaretMoveTime() const { return caretMoved_; }

  /// The x of every caret position 0..length in pixels from the shown text's start, at the text
  /// component's drawn size (`pixelsPerUnit`: its pixels per canvas unit).
  const std::vector<float>& CaretOffsets(float pixelsPerUnit);

  void OnUpdateSelected(BaseEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnMove(AxisEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

 private:
  /// Puts `typed` in place of the selection (filtered, capped); false when nothing changed.
  bool Insert(const std::u32string& typed);
  void Erase(int from, int to);
  void Commit(std::u32string next, int caret);
  void Show();
  void EnsureCaret();
  /// The caret position nearest a screen point.
  int PositionAt(Vector2 screenPoint);
  void Moved();

  std::string text_;
  std::u32string chars_;
  int caret_ = 0, anchor_ = 0;
  bool focused_ = false;
  bool pointerSelecting_ = false;
  float caretMoved_ = 0;
  std::string offsetsFor_;
  float offsetsSize_ = 0;
  std::vector<float> offsets_;
};

}  // namespace eng
