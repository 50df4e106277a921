#pragma once
// The rich-text tags of interface texts: <color=#rrggbb>, <color=#rrggbbaa> or a colour name
// (red, green, blue, white, black, yellow, cyan, magenta, grey, gray, orange), <size=N> (canvas
// units), <b>, <i>, each closed by its </tag>. A tag that is malformed or closes nothing open is
// text like any other. Parsing is bounded: tags nest at most 32 deep (deeper ones are text).
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace eng {

struct TextSpan {
  std::string text;  ///< UTF-8, tags removed
  Color color;
  float size = 0;    ///< canvas units
  bool bold = false;
  bool italic = false;
};

/// Splits `text` into spans of one style. Without `richText` the whole text is one span.
std::vector<TextSpan> ParseRichText(std::string_view text, bool richText, const Color& color, float size);
/// The text without its tags.
std::string StripRichText(std::string_view text);

}  // namespace eng
