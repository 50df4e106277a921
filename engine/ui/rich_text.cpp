/*
 * Splits marked-up text into spans that each have one colour, size, bold and italic setting.
 * ParseRichText scans once, collecting text in a current span and keeping a stack of the styles to
 * restore when tags close; a tag it cannot accept stays in the output as text. StripRichText runs
 * the same parser and joins the spans' text, so both agree on what counts as a tag.
 */
#include "engine/ui/rich_text.h"

#include <charconv>
#include <cstdlib>

namespace eng {
namespace {

// Reads two digits per channel: seven characters fill red, green and blue and leave alpha at 255,
// nine also set alpha. "#ff8000" gives 255, 128, 0, 255 before the division. `out` is written only
// on success.
bool ParseHexColor(std::string_view v, Color& out) {
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  unsigned channels[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i * 2 + 1 < v.size(); ++i) {
    unsigned x = 0;
    auto r = std::from_chars(v.data() + 1 + i * 2, v.data() + 3 + i * 2, x, 16);
    // from_chars stops quietly at the first bad character, so "1g" would pass as 1 without the
    // check that both digits were consumed.
    if (r.ec != std::errc() || r.ptr != v.data() + 3 + i * 2) return false;
    channels[i] = x;
  }
  out = Color(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f);
  return true;
}

bool ParseColor(std::string_view v, Color& out) {
  if (ParseHexColor(v, out)) return true;
  struct Named {
    std::string_view name;
    Color color;
  };
  static const Named names[] = {{"red", Color::red},       {"green", Color::green},   {"blue", Color::blue},
                                {"white", Color::white},   {"black", Color::black},   {"yellow", Color::yellow},
                                {"cyan", Color::cyan},     {"magenta", Color::magenta}, {"grey", Color::grey},
                                {"gray", Color::gray},     {"orange", Color(1, 0.647f, 0)}};
  for (const Named& n : names)
    if (v == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

enum class Tag { Color, Size, Bold, Italic };

// The style in force before a tag opened, with the kind of tag whose closing brings it back.
struct Style {
  Tag tag;
  Color color;
  float size;
  bool bold, italic;
};

}  // namespace

std::vector<TextSpan> ParseRichText(std::string_view text, bool richText, const Color& color, float size) {
  std::vector<TextSpan> spans;
  TextSpan cur{"", color, size, false, false};
  if (!richText) {
    cur.text = std::string(text);
    spans.push_back(std::move(cur));
    return spans;
  }
  std::vector<Style> stack;
  // Must run before the style of `cur` changes, or text already collected would take the new
  // style. Empty text adds no span, so adjacent tags leave no blank ones.
  auto flush = [&] {
    if (!cur.text.empty()) spans.push_back(cur);
    cur.text.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      std::size_t end = text.find('>', i);
      // A '<' whose next '>' is missing or more than 64 characters away is plain text, which also
      // keeps the tag body short.
      if (end != std::string_view::npos && end - i <= 64) {
        std::string_view body = text.substr(i + 1, end - i - 1);
        bool handled = false;
        if (!body.empty() && body[0] == '/') {
          std::string_view name = body.substr(1);
          Tag t{};
          bool known = true;
          if (name == "color") t = Tag::Color;
          else if (name == "size") t = Tag::Size;
          else if (name == "b") t = Tag::Bold;
          else if (name == "i") t = Tag::Italic;
          else known = false;
          // Only the innermost open tag can close. In "<b><i>x</b>" the last tag does not match
          // the italic on top, so the result is one bold italic span "x</b>".
          if (known && !stack.empty() && stack.back().tag == t) {
            flush();
            cur.color = stack.back().color;
            cur.size = stack.back().size;
            cur.bold = stack.back().bold;
            cur.italic = stack.back().italic;
            stack.pop_back();
            handled = true;
          }
        } else if (stack.size() < 32) {
          // The tag's effect is tried on `next`, and `cur` changes only once the value has parsed,
          // so a bad value such as "<size=abc>" alters nothing.
          Style saved{Tag::Bold, cur.color, cur.size, cur.bold, cur.italic};
          TextSpan next = cur;
          bool ok = false;
          if (body == "b") {
            saved.tag = Tag::Bold;
            next.bold = ok = true;
          } else if (body == "i") {
            saved.tag = Tag::Italic;
            next.italic = ok = true;
          } else if (body.substr(0, 6) == "color=") {
            saved.tag = Tag::Color;
            ok = ParseColor(body.substr(6), next.color);
          } else if (body.substr(0, 5) == "size=") {
            saved.tag = Tag::Size;
            std::string_view v = body.substr(5);
            float s = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), s);
            // The whole value must be a number, so "12px" is refused. The range test also refuses
            // NaN and infinity, which from_chars can produce.
            ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && s > 0 && s <= 1000;
            next.size = s;
          }
          if (ok) {
            flush();
            stack.push_back(saved);
            cur.color = next.color;
            cur.size = next.size;
            cur.bold = next.bold;
            cur.italic = next.italic;
            handled = true;
          }
        }
        if (handled) {
          i = end + 1;
          continue;
        }
      }
    }
    // A refused '<' is copied alone and scanning resumes right after it, so in "<b<i>x" the "<i>"
    // still works.
    cur.text += text[i++];
  }
  // Tags left open simply apply to the end. Empty rich text returns no spans, whereas the plain
  // path above returns one empty span.
  flush();
  return spans;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextSpan& s : ParseRichText(text, true, Color::white, 1)) out += s.text;
  return out;
}

}  // namespace eng
