/*
 * Breaks styled spans into words, runs of spaces and newlines, and places them on lines. Spaces
 * wait in pending until the next word shows whether they belong on the line, while addPiece
 * appends to the current line and finishLine measures it and moves it to the result. These helpers
 * share line, lineMaxPx and out, so a piece must be added before its line is finished.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <map>

#include "engine/render/text/font_library.h"

namespace eng {

int CountCodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string FirstCodePoints(const std::string& s, int n) {
  int seen = 0;
  // Cuts just before the lead byte of code point n + 1, so no character is split. The whole string
  // comes back when it has n or fewer.
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) return s.substr(0, i);
  return s;
}

TextLayout LayoutText(FontLibrary& fonts, const std::vector<TextSpan>& spans, float ppu, float maxWidth,
                      float lineSpacing) {
  TextLayout out;
  std::map<float, std::pair<float, float>> metrics;  // pixel size -> ascent, descent
  auto metricsFor = [&](float px) {
    auto it = metrics.find(px);
    if (it != metrics.end()) return it->second;
    ShapedText s = fonts.Shape(" ", px);
    return metrics[px] = {s.ascent, s.descent};
  };
  LaidLine line;
  float lineMaxPx = 0;
  auto finishLine = [&](float fallbackPx) {
    // A line without pieces has no size of its own and takes its height from the fallback.
    float px = lineMaxPx > 0 ? lineMaxPx : fallbackPx;
    auto [asc, desc] = metricsFor(px);
    line.ascent = asc;
    line.height = (asc + desc) * lineSpacing;
    out.width = std::max(out.width, line.width);
    out.height += line.height;
    out.lines.push_back(std::move(line));
    // Moving leaves the old width and other numbers behind, so the next line must start from a
    // fresh object.
    line = LaidLine();
    lineMaxPx = 0;
  };
  struct Pending {
    std::string text;
    float width = 0, px = 0;
    const TextSpan* span = nullptr;
  } pending;
  bool wrapped = false;
  auto addPiece = [&](const std::string& token, float w, float px, const TextSpan& span) {
    lineMaxPx = std::max(lineMaxPx, px);
    int chars = CountCodePoints(token);
    LaidPiece* last = line.pieces.empty() ? nullptr : &line.pieces.back();
    // Neighbours of equal style join into one piece, which keeps the number of draw calls down.
    if (last && last->pixelSize == px && last->color == span.color && last->bold == span.bold &&
        last->italic == span.italic) {
      last->text += token;
      last->width += w;
      last->characters += chars;
    } else {
      line.pieces.push_back(LaidPiece{token, line.width, w, px, span.color, span.bold, span.italic, chars});
    }
    line.width += w;
    out.characters += chars;
  };
  float lastPx = spans.empty() ? 14 * ppu : std::clamp(spans[0].size * ppu, 1.0f, 256.0f);
  for (const TextSpan& span : spans) {
    float px = std::clamp(span.size * ppu, 1.0f, 256.0f);
    lastPx = px;
    std::size_t i = 0;
    const std::string& t = span.text;
    while (i < t.size()) {
      if (t[i] == '\n') {
        // Spaces before a newline are dropped and count neither towards width nor characters.
        pending = Pending{};
        wrapped = false;
        finishLine(px);
        ++i;
        continue;
      }
      bool space = t[i] == ' ';
      std::size_t j = i;
      while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
      std::string token = t.substr(i, j - i);
      i = j;
      float w = fonts.Shape(token, px).advance;
      if (space) {
        // Held until a word follows on the same line; spaces at a line's end are dropped.
        if (line.pieces.empty() && !out.lines.empty() && maxWidth > 0 && pending.text.empty() && wrapped) continue;
        pending.text += token;
        pending.width += w;
        pending.px = px;
        pending.span = &span;
        continue;
      }
      // With a limit of 100, a line of 60, a space of 5 and a word of 40 make 105, so the word
      // wraps and the space is dropped. An empty line accepts any word, however wide.
      if (maxWidth > 0 && !line.pieces.empty() && line.width + pending.width + w > maxWidth + 0.01f) {
        pending = Pending{};
        finishLine(px);
        wrapped = true;
      } else {
        wrapped = false;
      }
      if (!pending.text.empty()) {
        addPiece(pending.text, pending.width, pending.px, *pending.span);
        pending = Pending{};
      }
      addPiece(token, w, px, span);
    }
  }
  // Empty text still yields one line, and a trailing newline adds an empty one: "a\n" gives two
  // lines.
  if (!line.pieces.empty() || out.lines.empty() || (!spans.empty() && !spans.back().text.empty() &&
                                                     spans.back().text.back() == '\n'))
    finishLine(lastPx);
  return out;
}

}  // namespace eng
