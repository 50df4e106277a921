#pragma once
// Line layout of styled text in pixels: words (runs without spaces) are measured with the font
// chain and placed on lines no wider than the limit; a word wider than the limit gets a line of
// its own (it overflows). Spaces at a wrapped line's end are dropped. Line height is the first
// face's ascent + descent at the line's largest size, times the line spacing.
#include <string>
#include <vector>

#include "engine/ui/rich_text.h"

namespace eng {

class FontLibrary;

struct LaidPiece {
  std::string text;  ///< UTF-8
  float x = 0;       ///< pixels from the line's start
  float width = 0;   ///< pixels
  float pixelSize = 0;
  Color color;
  bool bold = false;
  bool italic = false;
  int characters = 0;  ///< code points
};

struct LaidLine {
  std::vector<LaidPiece> pieces;
  float width = 0;    ///< pixels
  float ascent = 0;   ///< pixels above the baseline
  float height = 0;   ///< pixels to the next line
};

struct TextLayout {
  std::vector<LaidLine> lines;
  float width = 0;   ///< the widest line, pixels
  float height = 0;  ///< all lines, pixels
  int characters = 0;
};

/// Lays out `spans` (sizes in canvas units, drawn at `pixelsPerUnit`); maxWidth <= 0: no wrapping.
TextLayout LayoutText(FontLibrary& fonts, const std::vector<TextSpan>& spans, float pixelsPerUnit, float maxWidth,
                      float lineSpacing);

/// Code points in a UTF-8 string.
int CountCodePoints(const std::string& utf8);
/// The first `n` code points of a UTF-8 string.
std::string FirstCodePoints(const std::string& utf8, int n);

}  // namespace eng
