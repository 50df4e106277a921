/*
 * Text helpers behind the readers in json.h, none of which keeps state between calls. Names and
 * words are compared without regard to ASCII case, number texts are trimmed and parsed, and values
 * are turned back into text. Describe builds on NumberText to word the error messages.
 */
#include "engine/data/json.h"

#include <charconv>
#include <cmath>

#include "engine/data/number_format.h"

namespace eng {

// ---- reader helpers ----

namespace json_detail {

// Only A-Z are folded, by adding 32 ('K' 75 becomes 'k' 107); bytes outside ASCII must match
// exactly.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The result points into the caller's characters, so it must not outlive them.
std::string_view TrimSpaces(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool ParseDoubleText(std::string_view s, double& out) {
  s = TrimSpaces(s);
  if (s == "NaN") {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (s == "Infinity" || s == "+Infinity") {
    out = std::numeric_limits<double>::infinity();
    return true;
  }
  if (s == "-Infinity") {
    out = -std::numeric_limits<double>::infinity();
    return true;
  }
  // from_chars rejects a leading plus, so "+2.5" is parsed as "2.5".
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // Only decimal forms: from_chars' general format also takes "inf" and "nan", which are not
  // number texts here.
  char c0 = s[0] == '-' && s.size() > 1 ? s[1] : s[0];
  if (!((c0 >= '0' && c0 <= '9') || c0 == '.')) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  // The whole text must be consumed: "1.5x" stops at the x and fails, and "1e999" fails as out of
  // range.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Integers bypass double, which would turn 9007199254740993 into 9007199254740992.
std::string NumberText(JsonValue v) {
  switch (v.type()) {
    case JsonType::Int64: return std::to_string(v.GetInt64());
    case JsonType::UInt64: return std::to_string(v.GetUInt64());
    default: return FormatNumber(v.GetDouble());
  }
}

std::string Describe(JsonValue v) {
  switch (v.type()) {
    case JsonType::Null: return "null";
    case JsonType::Bool: return v.GetBool() ? "true" : "false";
    case JsonType::Int64:
    case JsonType::UInt64:
    case JsonType::Double: return "the number " + NumberText(v);
    case JsonType::String: {
      std::string s = "the text ";
      std::string_view t = v.GetString();
      constexpr std::size_t kShown = 40;
      // At most 40 bytes are quoted, keeping messages short; substr accepts shorter texts.
      JsonWriter::AppendQuoted(s, t.substr(0, kShown));
      if (t.size() > kShown) s += "...";
      return s;
    }
    case JsonType::Array: return "an array";
    case JsonType::Object: return "an object";
  }
  return "a value";
}

}  // namespace json_detail
}  // namespace eng
