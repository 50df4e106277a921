#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scrollbar.h"
#include "engine/render/camera.h"
#include "engine/platform/platform.h"
#include "engine/render/text/font_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field_caret.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_fonts.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

/// UTF-8 to code points; a malformed or cut sequence becomes U+FFFD.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte announces, or -1 when it cannot start a
    // sequence. E2 82 AC gives n = 2 and a first payload of 2, which the loop turns into 0x82 and
    // then 0x20AC.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = n == 0 ? b : n == 1 ? b & 0x1F : n == 2 ? b & 0x0F : b & 0x07;
    bool ok = n >= 0 && i + std::size_t(n) < s.size();
    for (int k = 1; ok && k <= n; ++k) {
      auto f = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((f & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (f & 0x3F);
    }
    // A failure consumes a single byte, so decoding picks up again at the next one: E2 82 at the
    // end of the string becomes two U+FFFD. Surrogates and values above 0x10FFFF are refused here
    // even when their bytes are well formed.
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += std::size_t(n) + 1;
  }
  return out;
}

// The inverse of Decode for the code points it yields: the lead byte carries the high bits and
// each following byte six more. U+00E9 becomes C3 A9.
std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool Digit(char32_t c) { return c >= '0' && c <= '9'; }
bool AsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// There is no Unicode table here: any code point from 0xC0 up counts as a letter, which lets
// accented and non-Latin names through.
bool Letter(char32_t c) { return AsciiLetter(c) || c >= 0xC0; }
bool Has(const std::u32string& a, const std::u32string& b, char32_t c) {
  return a.find(c) != std::u32string::npos || b.find(c) != std::u32string::npos;
}

/// What goes in for `c` typed between `before` and `after` under `type` (0: nothing).
char32_t Filter(ContentType type, char32_t c, const std::u32string& before, const std::u32string& after) {
  // 0 stands for "no neighbour" as well as for "rejected", so a rule can test prev and next at
  // either end of the text without a separate check.
  char32_t prev = before.empty() ? 0 : before.back();
  char32_t next = after.empty() ? 0 : after.front();
  switch (type) {
    case ContentType::Standard:
    case ContentType::Password:
      return c == '\n' || c == '\r' ? 0 : c;
    case ContentType::Pin:
      return Digit(c) ? c : 0;
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber:
      if (before.empty() && next == '-') return 0;  // nothing goes before the sign
      if (Digit(c)) return c;
      // `before` excludes the selection, so a minus is accepted when the selection starts at
      // position 0, even if it replaces an old sign.
      if (c == '-') return before.empty() ? c : 0;
      if (type == ContentType::DecimalNumber && (c == '.' || c == ',') && !Has(before, after, '.') &&
          !Has(before, after, ','))
        return c;
      return 0;
    case ContentType::Alphanumeric:
      return AsciiLetter(c) || Digit(c) ? c : 0;
    case ContentType::Name:
      if (Letter(c)) {
        if (!AsciiLetter(c)) return c;
        // Case is corrected for ASCII letters only, and a capital typed after an apostrophe is
        // kept: "o'NEIL" goes in as "O'Neil".
        bool starts = prev == 0 || prev == ' ';
        if (starts && c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if (!starts && prev != '\'' && c >= 'A' && c <= 'Z') return c - 'A' + 'a';
        return c;
      }
      // Checking both neighbours keeps the spaces single when typing in the middle of the text,
      // and prev != 0 refuses a leading one.
      if (c == ' ') return prev != 0 && prev != ' ' && next != ' ' ? c : 0;
      if (c == '\'') return Letter(prev) && next != '\'' ? c : 0;
      return 0;
    case ContentType::EmailAddress: {
      if (AsciiLetter(c) || Digit(c)) return c;
      if (c == '@') return Has(before, after, '@') ? 0 : c;
      if (c == '.') return prev != '.' && next != '.' ? c : 0;
      static const std::u32string kOthers = U"!#$%&'*+-/=?^_`{|}~";
      return kOthers.find(c) != std::u32string::npos ? c : 0;
    }
  }
  return 0;
}

}  // namespace

// Refilters from an empty string, each character judged against those already kept. Rejected
// characters do not use up the limit: "12a3" under IntegerNumber with a limit of 3 becomes "123".
void InputField::SetText(std::string text) {
  std::u32string in = Decode(text), kept;
  for (char32_t c : in) {
    if (characterLimit > 0 && int(kept.size()) >= characterLimit) break;
    if (char32_t f = Filter(contentType, c, kept, std::u32string())) kept.push_back(f);
  }
  Commit(std::move(kept), -1);
}

// A negative caret means the end of the text. The caret moves and any selection collapses even
// when the text is the same, but then no event is raised. The event comes last, so a listener that
// reads the field or calls SetText finds the text, caret and display already in step.
void InputField::Commit(std::u32string next, int caret) {
  bool changed = next != chars_;
  chars_ = std::move(next);
  caret_ = anchor_ = caret < 0 ? length() : std::clamp(caret, 0, length());
  Moved();
  if (!changed) return;
  text_ = Encode(chars_);
  Show();
  onValueChanged.SafeInvoke(text_);
}

// Unscaled time keeps the blink running while game time is paused or slowed.
void InputField::Moved() { caretMoved_ = Time::unscaledTime(); }

void InputField::SetCaretPosition(int position) {
  caret_ = anchor_ = std::clamp(position, 0, length());
  Moved();
}

void InputField::SetSelection(int anchor, int caret) {
  anchor_ = std::clamp(anchor, 0, length());
  caret_ = std::clamp(caret, 0, length());
  Moved();
}

std::string InputField::selectedText() const {
  if (isMasked() || !hasSelection()) return {};
  int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  return Encode(chars_.substr(std::size_t(lo), std::size_t(hi - lo)));
}

void InputField::Show() {
  Text* t = textComponent.get();
  if (!t) return;
  // Typed markup must appear literally; if tags were interpreted, the shown characters would no
  // longer match the caret positions.
  t->supportRichText = false;
  t->SetText(isMasked() ? std::string(chars_.size(), '*') : text_);
}

// The result has one entry more than the shown text has code points, starting with 0, so it is
// never empty. It is cached by shown string and pixel size; the returned reference is to the
// cache, and a later call may refill it.
const std::vector<float>& InputField::CaretOffsets(float ppu) {
  Text* t = textComponent.get();
  std::string shown = t ? t->text() : std::string();
  float px = t ? t->resolvedFontSize() * ppu : 0;
  if (!offsets_.empty() && shown == offsetsFor_ && px == offsetsSize_) return offsets_;
  offsetsFor_ = shown;
  offsetsSize_ = px;
  offsets_.assign(1, 0.0f);
  int n = CountCodePoints(shown);
  FontLibrary& fonts = UiFonts::Default();
  // Shaping each prefix whole, rather than adding up single characters, lets kerning and ligatures
  // count. This costs one Shape call per character on each refill.
  for (int k = 1; k <= n; ++k) offsets_.push_back(fonts.Shape(FirstCodePoints(shown, k), px).advance);
  return offsets_;
}

int InputField::PositionAt(Vector2 p) {
  Text* t = textComponent.get();
  if (!t) return length();
  Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  const Camera* cam = canvas ? canvas->eventCamera() : nullptr;
  float ppu = t->PixelsPerUnit(cam);
  const std::vector<float>& xs = CaretOffsets(ppu);
  CaretLine line = CaretLineOf(*t, t->ScreenRect(cam), ppu, xs.back());
  int best = 0;
  // The strict comparison leaves a tie with the earlier position. With x0 = 100 and offsets 0, 10,
  // 18, a pointer at 116 gives position 2, and one at 114, equally far from 1 and 2, gives 1.
  for (int k = 1; k < int(xs.size()); ++k)
    if (std::abs(line.x0 + xs[std::size_t(k)] - p.x) < std::abs(line.x0 + xs[std::size_t(best)] - p.x)) best = k;
  // The component may show text the field did not put there, longer than chars_, so the result is
  // capped to a valid caret position.
  return std::min(best, length());
}

// May be called at each focus: it does nothing when a sibling of the text already carries a caret,
// or when there is no text component or parent to put one under.
void InputField::EnsureCaret() {
  Text* t = textComponent.get();
  Transform* parent = t ? t->transform()->parent() : nullptr;
  if (!parent) return;
  for (Transform* c : parent->children())
    if (c->gameObject()->GetComponent<InputFieldCaret>()) return;
  GameObject* go = World::current().CreateGameObject<RectTransform>("Caret", parent);
  go->transform()->SetSiblingIndex(t->transform()->GetSiblingIndex());  // just before the text: drawn behind it
  go->AddComponent<LayoutElement>()->ignoreLayout = true;  // a layout group above places the text only
  // Places the new caret at once instead of leaving it at default placement until its first
  // LateUpdate.
  go->AddComponent<InputFieldCaret>()->Follow();
}

// The selection is cut out before the limit is applied, so its room can be reused: with a limit of
// 5 and "ell" selected in "hello", typing "xyzw" gives "hxyzo". Removing a selection counts as a
// change by itself, even when Filter rejects all of the typed text.
bool InputField::Insert(const std::u32string& typed) {
  int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  std::u32string before = chars_.substr(0, std::size_t(lo)), after = chars_.substr(std::size_t(hi));
  bool any = lo != hi;
  for (char32_t c : typed) {
    if (characterLimit > 0 && int(before.size() + after.size()) >= characterLimit) break;
    if (char32_t f = Filter(contentType, c, before, after)) {
      before.push_back(f);
      any = true;
    }
  }
  if (!any) return false;
  int caret = int(before.size());
  Commit(before + after, caret);
  return true;
}

// Clamping lets the key handler pass lo - 1 or hi + 1 unchecked: Backspace at the start asks for
// -1..0, which becomes an empty range and does nothing.
void InputField::Erase(int from, int to) {
  from = std::clamp(from, 0, length());
  to = std::clamp(to, 0, length());
  if (from >= to) return;
  std::u32string next = chars_;
  next.erase(std::size_t(from), std::size_t(to - from));
  Commit(std::move(next), from);
}

void InputField::OnUpdateSelected(BaseEventData&) {
  if (!focused_ || !IsInteractable()) return;
  bool ctrl = Input::GetKey("left ctrl") || Input::GetKey("right ctrl");
  bool shift = Input::GetKey("left shift") || Input::GetKey("right shift");
  int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  if (ctrl && Input::GetKeyDown("a")) {
    SelectAll();
  } else if (ctrl && (Input::GetKeyDown("c") || Input::GetKeyDown("x"))) {
    // A masked field keeps its text off the clipboard.
    if (!isMasked() && lo != hi) {
      // The copy has to come before Erase, which collapses the selection that selectedText()
      // reads.
      Platform::clipboard().SetText(selectedText());
      if (Input::GetKeyDown("x")) Erase(lo, hi);
    }
  } else if (ctrl && Input::GetKeyDown("v")) {
    Insert(Decode(Platform::clipboard().GetText()));
  } else if (Input::GetKeyDown("backspace")) {
    Erase(lo == hi ? lo - 1 : lo, hi);
  } else if (Input::GetKeyDown("delete")) {
    Erase(lo, lo == hi ? hi + 1 : hi);
  } else if (Input::GetKeyDown("home") || Input::GetKeyDown("end")) {
    int to = Input::GetKeyDown("home") ? 0 : length();
    if (shift) SetSelection(anchor_, to);
    else SetCaretPosition(to);
  }
  // Runs after the key commands, so text arriving in the same frame as a Backspace goes in at the
  // caret the deletion left. With Ctrl held it is dropped, so a shortcut does not also type its
  // letter.
  if (!Input::inputString().empty() && !ctrl) Insert(Decode(Input::inputString()));
}

void InputField::OnMove(AxisEventData& e) {
  if (!focused_ || !IsInteractable()) return;
  e.used = true;  // the arrows move the caret while editing, not the selection between controls
  if (e.moveDir != MoveDirection::Left && e.moveDir != MoveDirection::Right) return;
  int step = e.moveDir == MoveDirection::Left ? -1 : 1;
  bool shift = Input::GetKey("left shift") || Input::GetKey("right shift");
  if (shift) {
    SetSelection(anchor_, caret_ + step);
  } else if (hasSelection()) {
    // Without Shift an arrow first collapses the selection to its edge on that side: with 2..5
    // selected, Left goes to 2 and Right to 5.
    SetCaretPosition(step < 0 ? std::min(caret_, anchor_) : std::max(caret_, anchor_));
  } else {
    SetCaretPosition(caret_ + step);
  }
}

void InputField::OnSubmit(BaseEventData&) {
  if (!focused_) return;
  // Cleared before the event, so the later OnDeselect finds the field unfocused and does not raise
  // onEndEdit again.
  focused_ = false;
  onEndEdit.SafeInvoke(text_);
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  // Raised only around Select(), so that an OnSelect running inside it skips its select-all; the
  // press sets the caret itself below.
  pointerSelecting_ = true;
  Select();
  pointerSelecting_ = false;
  // Set here as well as in OnSelect, because a field that was submitted may still be the selected
  // object and needs its focus back.
  focused_ = true;
  EnsureCaret();
  SetCaretPosition(PositionAt(e.position));
}

void InputField::OnPointerClick(PointerEventData&) {
  // A field already focused by the press is left alone, otherwise the click ending a drag would
  // replace the selection just made.
  if (!IsInteractable() || focused_) return;
  Select();
  focused_ = true;
  EnsureCaret();
}

void InputField::OnBeginDrag(PointerEventData& e) { OnDrag(e); }

void InputField::OnDrag(PointerEventData& e) {
  if (!focused_ || !IsInteractable()) return;
  // The anchor stays where the press put it; only the caret end follows the pointer.
  SetSelection(anchor_, PositionAt(e.position));
}

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  focused_ = IsInteractable();
  if (!focused_) return;
  EnsureCaret();
  if (!pointerSelecting_) SelectAll();  // reached by the keyboard: the whole text, ready to replace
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
