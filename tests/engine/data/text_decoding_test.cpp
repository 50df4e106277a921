// Outside text: byte-order marks, bytes that are not UTF-8, and lone surrogate escapes in JSON.
#include "engine/data/text_decoding.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/data/json_value.h"

namespace eng {
namespace {

// Runs two tables of hand-written inputs through the decoder and checks both the resulting text
// and the number of replacements. The first test calls DecodeUtf8Text row by row, then
// DecodeOutsideText, which reports its replacements through the log. The second checks
// CountLoneSurrogateEscapes and JsonDocument::Parse on the same JSON, so the count and the parsed
// string have to agree. A LogCapture is created before the calls whose warnings it counts.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(TextDecoding, EveryInvalidSequenceBecomesOneReplacementAsAUtf8DecoderDoes) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
    std::size_t replaced;
  };
  // A sequence that is valid until it breaks off costs one replacement: E2 82 before 'z' gives a
  // single R. Where the second byte is already impossible, the bytes are replaced one by one: A0
  // cannot follow ED, so ED A0 80 gives three.
  const std::vector<Case> cases = {
      {"ascii", "plain", "plain", 0},
      {"byte-order mark", "\xEF\xBB\xBFtext", "text", 0},
      {"only the leading mark goes", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF", 0},
      {"valid multi-byte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0},
      {"a Latin-1 letter", "caf\xE9!", "caf" + R + "!", 1},
      {"a lone continuation byte", "a\x80z", "a" + R + "z", 1},
      {"a sequence cut short", "a\xE2\x82z", "a" + R + "z", 1},
      {"cut at the end", "a\xF0\x9F\x98", "a" + R, 1},
      {"overlong slash", "\xC0\xAF", R + R, 2},
      {"overlong three bytes", "\xE0\x80\xAF", R + R + R, 3},
      {"an encoded surrogate", "\xED\xA0\x80", R + R + R, 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R, 4},
      {"five-byte form", "\xF8\x88\x80\x80\x80", R + R + R + R + R, 5},
      {"never a lead byte", "\xFE\xFF", R + R, 2},
      {"mark then stray byte", "\xEF\xBB\xBF\xFF", R, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedText d = DecodeUtf8Text(c.in);
    EXPECT_EQ(d.text, c.out);
    EXPECT_EQ(d.replaced, c.replaced);
  }
  LogCapture log;
  // The literal is split because 'b' is a hex digit and would otherwise join the \xFF escape. Two
  // bad bytes give one warning that carries the count.
  EXPECT_EQ(DecodeOutsideText("a\xFF" "b\xFF", "a test"), "a" + R + "b" + R);
  EXPECT_EQ(log.Count("2 byte sequences of a test not UTF-8, replaced with U+FFFD", LogType::Warning), 1);
  EXPECT_EQ(DecodeOutsideText("fine", "a test"), "fine");
  // The same capture is still open, so the 1 is the warning from the earlier call.
  EXPECT_EQ(log.Count("", LogType::Warning), 1) << "valid text says nothing";
}

TEST(TextDecoding, LoneSurrogateEscapesInJsonReadAsReplacements) {
  struct Case {
    const char* what;
    std::string json;
    std::string value;
    std::size_t lone;
  };
  const std::vector<Case> cases = {
      {"a lone high surrogate", R"(["a\ud800b"])", "a" + R + "b", 1},
      {"a lone low surrogate", R"(["\uDC00"])", R, 1},
      {"high then a letter", R"(["\ud800\u0041"])", R + "A", 1},
      {"two highs", R"(["\ud83d\ud83d\ude00"])", R + "\xF0\x9F\x98\x80", 1},
      {"a pair stays", R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80", 0},
      {"an escaped backslash is no escape", R"(["\\ud800"])", "\\ud800", 0},
      {"cut at the end of the string", R"(["x\ud800"])", "x" + R, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CountLoneSurrogateEscapes(c.json), c.lone);
    LogCapture log;
    auto doc = JsonDocument::Parse(c.json);
    ASSERT_TRUE(doc.ok()) << doc.error();
    std::string value;
    doc->root().ForEachElement([&](std::size_t, JsonValue v) {
      value = std::string(v.GetString());
      return true;
    });
    EXPECT_EQ(value, c.value);
    // One warning is expected for a document with lone escapes, none otherwise.
    EXPECT_EQ(log.Count("lone surrogate escape", LogType::Warning), c.lone ? 1 : 0);
  }
  // Other malformed strings still fail.
  EXPECT_FALSE(JsonDocument::Parse(R"(["\ud80"])").ok());
  EXPECT_FALSE(JsonDocument::Parse(R"(["\x"])").ok());
}

}  // namespace
}  // namespace eng
