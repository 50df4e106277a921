#pragma once
// Composite formats: "{index[,alignment][:format]}" items in a text, "{{" and "}}" for literal
// braces, as the game's screen and log texts are written:
//
//   eng::Format("{0:00.}:{1:00.000}", 3, 7.25f)        -> "03:07.250"
//   eng::Format("x{0:f2} {1}", 1.5f, true)              -> "x1.50 True"
//   eng::Format("[{0,5}|{1,-4}]", 42, "ab")             -> "[   42|ab  ]"
//
// Numbers follow number_format.h (invariant culture); bools are "True"/"False"; texts ignore the
// item format. Alignment pads with spaces to that many characters (code points), right-aligned for
// positive widths, left for negative ones (at most 10000).
//
// A malformed composite format (an unclosed or stray brace, an index without an argument, a bad
// number format) never throws: TryFormat reports it, and Format returns the format text unchanged,
// which is what the game's never-failing formatting helper shows.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/data/number_format.h"
#include "engine/data/outcome.h"

namespace eng {

/// One argument of a composite format. Holds texts by view: build it in the call expression.
class FormatArg {
 public:
  enum class Kind { Number, Text, Bool };

  FormatArg(bool v) : kind_(Kind::Bool), b_(v) {}  // NOLINT: implicit by design
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}  // NOLINT
  FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}  // NOLINT
  FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}  // NOLINT
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  FormatArg(T v) : kind_(Kind::Number), number_(NumberArg::Of(v)) {}  // NOLINT
  template <class E>
    requires std::is_enum_v<E>
  FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}  // NOLINT

  Kind kind() const { return kind_; }
  const NumberArg& number() const { return number_; }
  std::string_view text() const { return text_; }
  bool boolean() const { return b_; }

 private:
  Kind kind_;
  NumberArg number_{};
  std::string_view text_;
  bool b_ = false;
};

/// The formatted text, or an error naming what is wrong with the format.
Outcome<std::string> TryFormatComposite(std::string_view format, std::span<const FormatArg> args);

template <class... A>
Outcome<std::string> TryFormat(std::string_view format, const A&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};  // trailing entry keeps it non-empty
  return TryFormatComposite(format, std::span<const FormatArg>(list, sizeof...(A)));
}

/// The formatted text; the format text unchanged when it is malformed.
template <class... A>
std::string Format(std::string_view format, const A&... args) {
  Outcome<std::string> r = TryFormat(format, args...);
  return r ? std::move(r).value() : std::string(format);
}

/// One argument as its default text ("{0}").
std::string ToText(const FormatArg& arg);

}  // namespace eng
