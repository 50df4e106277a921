#pragma once
// Text that comes from outside (downloads, web answers, resources, bundles, cached copies) becomes
// a document here, in one way for every reader:
//   * a leading UTF-8 byte-order mark is dropped;
//   * every sequence that is not UTF-8 becomes U+FFFD, the way a UTF-8 decoder does it (each
//     maximal part of a sequence that could have started a character counts once; surrogates
//     encoded as UTF-8 and overlong forms are not UTF-8), so one stray byte (a Latin-1 letter)
//     costs one character and not the whole document.
// JSON texts also get their lone surrogate escapes ("\ud800" without its pair) as "\ufffd", which
// keeps every other byte in place; JsonDocument::Parse does that for every document.
//
// Pure functions; any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

struct DecodedText {
  std::string text;
  /// Invalid sequences replaced with U+FFFD.
  std::size_t replaced = 0;
  bool hadByteOrderMark = false;
};

/// The bytes as UTF-8 text (see the header comment).
DecodedText DecodeUtf8Text(std::string_view bytes);

/// DecodeUtf8Text's text; when sequences were replaced, logs one warning naming `source` and the
/// count.
std::string DecodeOutsideText(std::string_view bytes, std::string_view source);

/// DecodeOutsideText on a text held already; valid UTF-8 is not copied.
void DecodeOutsideTextInPlace(std::string& text, std::string_view source);

/// For readers that hand out views of bytes they keep: `bytes` without its byte-order mark when
/// the rest is UTF-8 (no copy, `storage` untouched); otherwise DecodeOutsideText's text, kept in
/// `storage`, which the view then shows.
std::string_view OutsideTextView(std::string_view bytes, std::string& storage, std::string_view source);

/// Rewrites every lone surrogate escape of a JSON text in place as "\ufffd" (same length);
/// returns how many. Escapes are found from backslash to backslash, so "\\ud800" (an escaped
/// backslash) is left alone.
std::size_t ReplaceLoneSurrogateEscapes(std::string& json);
/// How many lone surrogate escapes the JSON text has (ReplaceLoneSurrogateEscapes without writing).
std::size_t CountLoneSurrogateEscapes(std::string_view json);

}  // namespace eng
