/*
 * Builds JSON text by appending to one string. Values and keys first pass through BeforeValue,
 * which writes the comma and line break that the enclosing level needs. counts_ holds one counter
 * per open container, so its size is also the indentation depth. The caller must keep JSON order:
 * a Key before each member's value, and one End call for each Begin.
 */
#include "engine/data/json_writer.h"

#include <charconv>
#include <cmath>

namespace eng {

void JsonWriter::NewLine() {
  out_.push_back('\n');
  out_.append(counts_.size() * 4, ' ');
}

// A member is counted at its key, not again at its value: Key leaves afterKey_ set, and the value
// after it clears the flag and returns. The old count decides the comma, so the first item of a
// level gets none.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!counts_.empty()) {
    if (counts_.back()++ > 0) out_.push_back(',');
    if (indented_) NewLine();
  }
}

void JsonWriter::Open(char c) {
  BeforeValue();
  out_.push_back(c);
  counts_.push_back(0);
}

void JsonWriter::Close(char c) {
  int n = counts_.empty() ? 0 : counts_.back();
  // The level is popped before the line break so that the bracket lines up with the parent's
  // indentation. An empty container has a count of 0 and stays on one line as {} or [].
  if (!counts_.empty()) counts_.pop_back();
  if (indented_ && n > 0) NewLine();
  out_.push_back(c);
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendQuoted(out_, name);
  out_ += indented_ ? ": " : ":";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  AppendQuoted(out_, value);
}

void JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  // The longest 64-bit integer text, -9223372036854775808, takes 20 characters, so to_chars cannot
  // run out of room here.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, r.ptr);
}

void JsonWriter::UInt(std::uint64_t value) {
  BeforeValue();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, r.ptr);
}

namespace {
template <class F>
void AppendFloating(std::string& out, F value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
  } else if (std::isinf(value)) {
    out += value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
  } else if (value == 0 && std::signbit(value)) {
    out += "-0.0";  // "-0" would read back as the integer 0
  } else {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    // Shortest text may be a long run of integer digits (2.6704297e19 as 26704296772039024640), which
    // JSON readers take for an integer too large for 64 bits: write those in exponent form.
    std::size_t len = std::size_t(r.ptr - buf);
    bool integral = std::string_view(buf, len).find_first_of(".e") == std::string_view::npos;
    if (integral && len > 15) r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    out.append(buf, r.ptr);
  }
}
}  // namespace

void JsonWriter::Float(float value) {
  BeforeValue();
  AppendFloating(out_, value);
}

void JsonWriter::Double(double value) {
  BeforeValue();
  AppendFloating(out_, value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::AppendQuoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < s.size()) {
    // Copy the run of characters that need no escaping in one go.
    std::size_t run = i;
    while (run < s.size()) {
      unsigned char r = static_cast<unsigned char>(s[run]);
      if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\') break;
      ++run;
    }
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      if (i == s.size()) break;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
          } else {
            out.push_back(char(c));
          }
      }
      ++i;
      continue;
    }
    // A multi-byte sequence: copy it when valid, else write U+FFFD for the first byte.
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // Stray continuation bytes and the leads C0 and C1 got length 0. The size test stops a
    // sequence cut off by the end of the text from being read past it.
    bool valid = len > 0 && c <= 0xF4 && i + len <= s.size();
    for (std::size_t k = 1; valid && k < len; ++k)
      valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (valid && len >= 3) {
      unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
      if (c == 0xE0 && c1 < 0xA0) valid = false;   // overlong
      if (c == 0xED && c1 >= 0xA0) valid = false;  // surrogate
      if (c == 0xF0 && c1 < 0x90) valid = false;   // overlong
      if (c == 0xF4 && c1 >= 0x90) valid = false;  // beyond U+10FFFF
    }
    if (valid) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      // One byte is consumed, so the bytes after it are examined afresh: the encoded surrogate ED
      // A0 80 becomes three U+FFFD.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out.push_back('"');
}

}  // namespace eng
