#pragma once
// A streaming JSON text writer: compact, or indented by four spaces with one member per line.
// Strings are escaped as JSON requires; bytes that are not valid UTF-8 are written as U+FFFD so the
// output is always valid JSON. Floats are written as the shortest text that reads back to the same
// value; NaN and the infinities, which JSON cannot hold as numbers, as the texts "NaN", "Infinity"
// and "-Infinity".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class JsonStyle { Compact, Indented };

class JsonWriter {
 public:
  explicit JsonWriter(JsonStyle style = JsonStyle::Compact) : indented_(style == JsonStyle::Indented) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  /// The next member's name (inside an object).
  void Key(std::string_view name);

  void String(std::string_view value);
  void Int(std::int64_t value);
  void UInt(std::uint64_t value);
  void Float(float value);
  void Double(double value);
  void Bool(bool value);
  void Null();

  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

  /// Appends a JSON string literal (with quotes) for the text.
  static void AppendQuoted(std::string& out, std::string_view text);

 private:
  void BeforeValue();
  void Open(char c);
  void Close(char c);
  void NewLine();

  std::string out_;
  bool indented_;
  bool afterKey_ = false;
  std::vector<int> counts_;  // values written at each open level
};

}  // namespace eng
