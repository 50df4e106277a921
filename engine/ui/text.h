#pragma once
// A text: UTF-8 with optional rich-text tags (rich_text.h), shaped with the interface's font chain
// (ui_fonts.h) and laid out in its box. Sizes are canvas units (drawn at the box's pixels per unit).
//   alignment            where the block of lines sits in the box, and each line in its width
//   horizontalOverflow   Wrap: lines break at word ends to fit the box width; Overflow: only at '\n'
//   verticalOverflow     Truncate: lines that do not fit the box height are not drawn; Overflow: all
//   best fit             the largest size in [resizeTextMinSize, resizeTextMaxSize] whose lines fit
//                        the box (tag sizes scale along); the smallest when none fits
//   shrink to fit        fontSize when the lines fit the box, else best fit below it (down to
//                        resizeTextMinSize): a longer text is drawn smaller rather than cut
//   visibleCharacters    only the first N characters (tags excluded) are drawn; -1 all
// The layout is cached and redone only when the text, a setting, the box size or the scale changes.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/text/font_library.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace eng {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  /// The text without its tags (what a reader sees).
  std::string plainText() const;

  float fontSize = 14;  ///< canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  bool shrinkToFit = false;
  float resizeTextMinSize = 10;
  float resizeTextMaxSize = 40;
  bool supportRichText = true;
  float lineSpacing = 1.0f;
  int visibleCharacters = -1;

  template <class V>
  static void Fields(V& v) {
    ReflectBase<Graphic>(v);
    v("text", &Text::text, &Text::SetText);
    v("fontSize", &Text::fontSize);
    v("alignment", &Text::alignment);
    v("horizontalOverflow", &Text::horizontalOverflow);
    v("verticalOverflow", &Text::verticalOverflow);
    v("resizeTextForBestFit", &Text::resizeTextForBestFit);
    v("shrinkToFit", &Text::shrinkToFit);
    v("resizeTextMinSize", &Text::resizeTextMinSize);
    v("resizeTextMaxSize", &Text::resizeTextMaxSize);
    v("supportRichText", &Text::supportRichText);
    v("lineSpacing", &Text::lineSpacing);
    v("visibleCharacters", &Text::visibleCharacters);
  }

  /// The width and height the whole text needs unwrapped (width) and wrapped to the box (height),
  /// canvas units.
  float preferredWidth();
  float preferredHeight();
  /// The size best fit chose (fontSize without best fit).
  float resolvedFontSize();
  /// Lines drawn (after wrapping and truncation).
  int lineCount();
  /// Code points of the text without tags.
  int characterCount();
  /// The resolved layout (pixels), for tests and tools.
  const TextLayout& layout();

  void Draw(const UiDrawContext& ctx) override;

 private:
  /// What the layout depends on besides the text itself.
  struct Key {
    float fontSize, ppu, boxW, boxH, lineSpacing, minSize, maxSize;
    int flags;
    Color color;
    bool operator==(const Key&) const = default;
  };
  Key CurrentKey(float ppu);
  void Relayout(float ppu);
  TextLayout Lay(float size, float ppu, float maxWidth);
  /// The glyphs of every drawn piece, shaped again only after a new layout, another visible count
  /// or an emptied font atlas.
  void ShapePieces(FontLibrary& fonts, int budget);

  std::string text_;
  bool cached_ = false;
  Key key_{};
  std::string keyText_;  // the text the layout was made of
  TextLayout layout_;
  int drawnLines_ = 0;
  float usedSize_ = 0;
  std::uint64_t layoutCount_ = 0;  // layouts made so far
  // Glyphs by piece in drawing order (lines, then pieces), for the layout, visible count and atlas
  // generation they were shaped for.
  std::vector<std::vector<GlyphQuad>> glyphs_;
  std::uint64_t glyphsLayout_ = 0, glyphsAtlas_ = 0;
  int glyphsBudget_ = 0;
  // The preferred sizes (canvas units) for the key and text they were measured at; layouts ask
  // for them every frame.
  struct Measured {
    bool valid = false;
    Key key{};
    std::string text;
    float value = 0;
  };
  Measured preferredWidth_, preferredHeight_;
};

}  // namespace eng
