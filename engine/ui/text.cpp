#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_fonts.h"

namespace eng {
namespace {
/// How far italic glyphs lean: pixels right per pixel above the baseline.
constexpr float kItalicSlant = 0.2f;
}  // namespace

std::string Text::plainText() const { return supportRichText ? StripRichText(text_) : text_; }

Text::Key Text::CurrentKey(float ppu) {
  RectTransform* rt = rectTransform();
  Vector2 size = rt ? rt->size() : Vector2(0, 0);
  int flags = int(alignment) | int(horizontalOverflow) << 4 | int(verticalOverflow) << 5 |
              int(resizeTextForBestFit) << 6 | int(supportRichText) << 7 | int(shrinkToFit) << 8;
  return Key{fontSize, ppu, size.x, size.y, lineSpacing, resizeTextMinSize, resizeTextMaxSize, flags, color()};
}

TextLayout Text::Lay(float size, float ppu, float maxWidth) {
  float ratio = fontSize > 0 ? size / fontSize : 1.0f;
  std::vector<TextSpan> spans = ParseRichText(text_, supportRichText, color(), fontSize);
  // Scaling after the parse keeps tag sizes in proportion: with fontSize 20, a span of 30 tried at
  // size 10 becomes 15.
  for (TextSpan& s : spans) s.size *= ratio;
  return LayoutText(UiFonts::Default(), spans, ppu, maxWidth, lineSpacing);
}

void Text::Relayout(float ppu) {
  Key k = CurrentKey(ppu);
  if (cached_ && k == key_ && text_ == keyText_) return;
  key_ = k;
  keyText_ = text_;
  cached_ = true;
  ++layoutCount_;
  float boxW = k.boxW * ppu, boxH = k.boxH * ppu;
  float wrapW = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(boxW, 0.5f) : 0.0f;
  usedSize_ = fontSize;
  auto fits = [&](const TextLayout& l) { return l.height <= boxH + 0.5f && l.width <= boxW + 0.5f; };
  const bool shrink = shrinkToFit && !resizeTextForBestFit && !fits(Lay(fontSize, ppu, wrapW));
  if (resizeTextForBestFit || shrink) {
    int lo = int(std::ceil(resizeTextMinSize));
    int hi = int(std::floor(shrink ? std::nextafter(fontSize, 0.0f) : resizeTextMaxSize));
    int best = lo;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (fits(Lay(float(mid), ppu, wrapW))) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    usedSize_ = shrink ? std::min(float(best), fontSize) : float(best);
  }
  layout_ = Lay(usedSize_, ppu, wrapW);
  drawnLines_ = int(layout_.lines.size());
  if (verticalOverflow == VerticalWrapMode::Truncate) {
    float h = 0;
    drawnLines_ = 0;
    for (const LaidLine& l : layout_.lines) {
      if (h + l.height > boxH + 0.5f) break;
      h += l.height;
      ++drawnLines_;
    }
  }
}

const TextLayout& Text::layout() {
  Relayout(PixelsPerUnit(nullptr));
  return layout_;
}

float Text::preferredWidth() {
  float ppu = PixelsPerUnit(nullptr);
  Key k = CurrentKey(ppu);
  k.boxW = k.boxH = 0;  // the unwrapped width does not depend on the box
  if (preferredWidth_.valid && k == preferredWidth_.key && text_ == preferredWidth_.text) return preferredWidth_.value;
  preferredWidth_ = {true, k, text_, Lay(fontSize, ppu, 0).width / ppu};
  return preferredWidth_.value;
}

float Text::preferredHeight() {
  float ppu = PixelsPerUnit(nullptr);
  const Key k = CurrentKey(ppu);
  if (preferredHeight_.valid && k == preferredHeight_.key && text_ == preferredHeight_.text)
    return preferredHeight_.value;
  RectTransform* rt = rectTransform();
  float w = horizontalOverflow == HorizontalWrapMode::Wrap && rt ? std::max(rt->size().x * ppu, 0.5f) : 0.0f;
  preferredHeight_ = {true, k, text_,
                      Lay(resizeTextForBestFit || shrinkToFit ? resolvedFontSize() : fontSize, ppu, w).height / ppu};
  return preferredHeight_.value;
}

float Text::resolvedFontSize() {
  Relayout(PixelsPerUnit(nullptr));
  return usedSize_;
}

int Text::lineCount() {
  Relayout(PixelsPerUnit(nullptr));
  return drawnLines_;
}

int Text::characterCount() { return CountCodePoints(plainText()); }

void Text::Draw(const UiDrawContext& ctx) {
  float ppu = ctx.pixelsPerUnit > 0 ? ctx.pixelsPerUnit : PixelsPerUnit(ctx.camera);
  Relayout(ppu);
  Rect box = DrawRect(ctx);
  box.x += ctx.offset.x;
  box.y += ctx.offset.y;
  float blockH = 0;
  for (int i = 0; i < drawnLines_; ++i) blockH += layout_.lines[i].height;
  int v = int(alignment) / 3, h = int(alignment) % 3;
  float top = v == 0 ? box.yMax() : v == 1 ? box.center().y + blockH / 2 : box.yMin() + blockH;
  int budget = visibleCharacters < 0 ? layout_.characters : visibleCharacters;
  FontLibrary& fonts = UiFonts::Default();
  ShapePieces(fonts, budget);
  std::shared_ptr<const Texture2D> atlas = fonts.atlas();
  std::size_t piece = 0;
  for (int i = 0; i < drawnLines_ && budget > 0; ++i) {
    const LaidLine& line = layout_.lines[i];
    float x0 = h == 0 ? box.x : h == 1 ? box.x + (box.width - line.width) / 2 : box.xMax() - line.width;
    float baseline = top - line.ascent;
    for (const LaidPiece& p : line.pieces) {
      if (budget <= 0) break;
      const std::vector<GlyphQuad>& glyphs = glyphs_[piece++];
      budget -= p.characters;
      Color c = DrawColor(ctx, p.color);
      if (c.a <= 0) continue;
      Vector2 origin(std::round(x0 + p.x), std::round(baseline));
      float slant = p.italic ? kItalicSlant : 0.0f;
      ctx.list->AddGlyphs(glyphs.data(), glyphs.size(), atlas, origin, c, ctx.clip, slant);
      if (p.bold)
        ctx.list->AddGlyphs(glyphs.data(), glyphs.size(), atlas, origin + Vector2(std::max(1.0f, p.pixelSize / 24), 0), c,
                            ctx.clip, slant);
    }
    top -= line.height;
  }
}

void Text::ShapePieces(FontLibrary& fonts, int budget) {
  const std::uint64_t atlas = fonts.atlasGeneration();
  const int visible = budget;
  if (glyphsLayout_ == layoutCount_ && glyphsAtlas_ == atlas && glyphsBudget_ == visible) return;
  glyphs_.clear();
  for (int i = 0; i < drawnLines_ && budget > 0; ++i)
    for (const LaidPiece& p : layout_.lines[i].pieces) {
      if (budget <= 0) break;
      std::string shown = p.characters <= budget ? p.text : FirstCodePoints(p.text, budget);
      budget -= p.characters;
      glyphs_.push_back(fonts.Shape(shown, p.pixelSize).quads);
    }
  glyphsLayout_ = layoutCount_;
  glyphsBudget_ = visible;
  // Kept only when the atlas stayed the same while shaping (an emptied atlas lost the first glyphs).
  glyphsAtlas_ = fonts.atlasGeneration() == atlas ? atlas : 0;
}

}  // namespace eng

KV_COMPONENT(eng::Text, "Text");
