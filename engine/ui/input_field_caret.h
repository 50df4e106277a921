#pragma once
// The caret and selection of an input field (input_field.h): a graphic on the sibling just before
// the field's text component, so it is drawn behind the text, that keeps the text's placement
// (copied every LateUpdate) and draws, while the field is focused, a band behind the selected
// characters in selectionColor and, without a selection, the caret line in caretColor, blinking at
// caretBlinkRate. It finds its field as the nearest InputField above it. Not a raycast target.
// Main thread only.
#include "engine/math/rect.h"
#include "engine/ui/graphic.h"

namespace eng {

class InputField;
class RectTransform;
class Text;

/// Where a single line of `text` sits in `box` (pixels): the x of its start and its baseline, and
/// the line's ascent and descent (pixels), for a line `lineWidth` pixels wide.
struct CaretLine {
  float x0 = 0, baseline = 0, ascent = 0, descent = 0;
};
CaretLine CaretLineOf(Text& text, const Rect& box, float pixelsPerUnit, float lineWidth);

class InputFieldCaret : public Graphic {
 public:
  InputFieldCaret() { raycastTarget = false; }
  void Draw(const UiDrawContext& ctx) override;
  void LateUpdate() override;
  /// Takes the placement of the field's text component (anchors, pivot, position, size, turn).
  void Follow();
  bool Raycast(Vector2, const Camera*) const override { return false; }
};

}  // namespace eng
