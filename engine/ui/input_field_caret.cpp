/*
 * Places and draws the caret or selection band of an input field. Follow copies the text
 * component's placement onto this graphic, so the rectangle Draw works in matches the text's. Draw
 * then combines the line position from CaretLineOf with the field's CaretOffsets to turn caret
 * positions into pixels. The field's PositionAt uses the same two functions, so a change to either
 * moves both the drawing and the hit test.
 */
#include "engine/ui/input_field_caret.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/render/text/font_library.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fonts.h"

namespace eng {

CaretLine CaretLineOf(Text& text, const Rect& box, float ppu, float lineWidth) {
  CaretLine l;
  float px = text.resolvedFontSize() * ppu;
  // A fixed sample with a tall letter and a descender gives a line height that does not depend on
  // the typed text, so an empty field still has a full-height caret.
  ShapedText probe = UiFonts::Default().Shape("Hg", px);
  l.ascent = probe.ascent;
  l.descent = probe.descent;
  float lineH = (l.ascent + l.descent) * text.lineSpacing;
  // As the text component places its lines (text.cpp).
  int v = int(text.alignment) / 3, h = int(text.alignment) % 3;
  // y points up, so the baseline lies below the top. For a middle-aligned box from y 100 to 140
  // with ascent 12, descent 4 and line spacing 1, top is 120 + 8 = 128 and the baseline 116.
  float top = v == 0 ? box.yMax() : v == 1 ? box.center().y + lineH / 2 : box.yMin() + lineH;
  float x0 = h == 0 ? box.x : h == 1 ? box.x + (box.width - lineWidth) / 2 : box.xMax() - lineWidth;
  l.x0 = std::round(x0);
  l.baseline = std::round(top - l.ascent);
  return l;
}

void InputFieldCaret::LateUpdate() { Follow(); }

// Copying local values is enough because the field creates the caret under the same parent as the
// text. Each property is compared first, so a text that has not moved causes no writes.
void InputFieldCaret::Follow() {
  InputField* field = gameObject()->GetComponentInParent<InputField>();
  Text* text = field ? field->textComponent.get() : nullptr;
  auto* from = text ? text->rectTransform() : nullptr;
  auto* to = rectTransform();
  if (!from || !to) return;
  if (to->anchorMin() != from->anchorMin() || to->anchorMax() != from->anchorMax())
    to->SetAnchors(from->anchorMin(), from->anchorMax());
  if (to->pivot() != from->pivot()) to->SetPivot(from->pivot());
  if (to->anchoredPosition() != from->anchoredPosition()) to->SetAnchoredPosition(from->anchoredPosition());
  if (to->sizeDelta() != from->sizeDelta()) to->SetSizeDelta(from->sizeDelta());
  if (!(to->localRotation() == from->localRotation())) to->SetLocalRotation(from->localRotation());
  if (to->localScale() != from->localScale()) to->SetLocalScale(from->localScale());
}

void InputFieldCaret::Draw(const UiDrawContext& ctx) {
  InputField* field = gameObject()->GetComponentInParent<InputField>();
  Text* text = field ? field->textComponent.get() : nullptr;
  if (!field || !text || !field->isFocused()) return;
  float ppu = PixelsPerUnit(ctx.camera);
  const std::vector<float>& xs = field->CaretOffsets(ppu);
  if (xs.empty()) return;
  Rect box = DrawRect(ctx);
  CaretLine line = CaretLineOf(*text, box, ppu, xs.back());
  float y0 = line.baseline - line.descent, y1 = line.baseline + line.ascent;
  int lo = std::min(field->caretPosition(), field->selectionAnchorPosition());
  int hi = std::max(field->caretPosition(), field->selectionAnchorPosition());
  // The offsets describe the text shown, which may be shorter than the field's own, so both ends
  // are clamped to valid indices.
  lo = std::clamp(lo, 0, int(xs.size()) - 1);
  hi = std::clamp(hi, 0, int(xs.size()) - 1);
  if (lo != hi) {
    Color c = DrawColor(ctx, field->selectionColor);
    ctx.list->AddQuad(Rect::MinMaxRect(line.x0 + xs[std::size_t(lo)], y0, line.x0 + xs[std::size_t(hi)], y1), c, nullptr,
                      Rect(0, 0, 1, 1), ctx.clip);
    return;
  }
  if (field->caretBlinkRate > 0) {
    float period = 1 / field->caretBlinkRate;
    // The phase counts from the last edit or move, so the caret is visible right after each one.
    // At a rate of 0.85 the period is about 1.18 s: shown for the first 0.59 s, then hidden for as
    // long.
    float t = std::fmod(Time::unscaledTime() - field->lastCaretMoveTime(), period);
    if (t > period / 2) return;
  }
  float x = line.x0 + xs[std::size_t(lo)];
  // At least one pixel, so a small canvas scale cannot make the caret vanish.
  float w = std::max(1.0f, field->caretWidth * ppu);
  ctx.list->AddQuad(Rect(x, y0, w, y1 - y0), DrawColor(ctx, field->caretColor), nullptr, Rect(0, 0, 1, 1), ctx.clip);
}

}  // namespace eng

KV_COMPONENT(eng::InputFieldCaret, "InputFieldCaret");
