#include "engine/net/codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eng::net {
namespace {

/// An object with every kind, none values, empty containers and arrays nested in arrays.
TypedObject EveryKind() {
  TypedObject car;
  car.PutInt("id", 12).PutBytes("state", Bytes(57, 0x5a)).PutFloat("speed", 133.25f);
  TypedArray inner;
  inner.Add(TypedObject().PutString("str", "a")).Add(TypedObject().PutString("str", std::nullopt));
  TypedObject withInner;
  withInner.PutArray("a", inner).PutArray("empty", {});
  TypedArray outer;
  outer.Add(withInner).Add(car).Add({});

  TypedObject o;
  o.PutBool("t", true)
      .PutBool("f", false)
      .PutInt("i", -123456789)
      .PutInt("imin", std::numeric_limits<std::int32_t>::min())
      .PutLong("l", -1)
      .PutLong("lmax", std::numeric_limits<std::int64_t>::max())
      .PutFloat("nan", std::nanf("7"))
      .PutFloat("negzero", -0.0f)
      .PutFloat("inf", std::numeric_limits<float>::infinity())
      .PutString("s", "Tarnwheel ✓ 𝄞")
      .PutString("empty", "")
      .PutString("none", std::nullopt)
      .PutBytes("b", Bytes{0, 0xff, 0x80})
      .PutBytes("bempty", Bytes{})
      .PutBytes("bnone", std::nullopt)
      .PutObject("car", car)
      .PutObject("eobj", {})
      .PutArray("outer", outer);
  return o;
}

TEST(Codec, EveryKindRoundTripsAndReencodesToTheSameBytes) {
  const TypedObject o = EveryKind();
  const Bytes wire = EncodeObject(o);
  const TypedObject back = DecodeObject(wire);
  EXPECT_EQ(back, o);
  EXPECT_EQ(back.Dump(), o.Dump());
  EXPECT_EQ(EncodeObject(back), wire);
  EXPECT_EQ(back.GetObject("car").GetBytes("state")->size(), 57u);
  EXPECT_EQ(back.GetArray("outer").At(0).GetArray("a").At(1).KindOf("str"), TypedKind::String);

  // Every proper prefix is refused as truncated (or as a count that exceeds the input).
  for (std::size_t n = 0; n < wire.size(); ++n)
    EXPECT_THROW(DecodeObject(std::span(wire.data(), n)), ProtocolError) << "prefix of " << n;
}

TEST(Codec, WireLayoutIsTheDocumentedOne) {
  // The example of docs/protocol.md.
  TypedObject o;
  o.PutInt("id", 4).PutString("name", "Al");
  const Bytes expected = {0x02, 0x02, 'i', 'd', 0x02, 0x04, 0x00, 0x00, 0x00,
                          0x04, 'n',  'a', 'm', 'e',  0x05, 0x02, 'A',  'l'};
  EXPECT_EQ(EncodeObject(o), expected);

  // Tags of the other kinds, none flags and little-endian numbers.
  TypedObject all;
  all.PutBool("b", true).PutLong("l", 0x0102030405060708LL).PutFloat("f", 1.0f);
  all.PutString("s", std::nullopt).PutBytes("y", Bytes{9}).PutBytes("n", std::nullopt);
  all.PutObject("o", {}).PutArray("a", TypedArray().Add({}));
  const Bytes expectedAll = {0x08,
                             0x01, 'b', 0x01, 0x01,
                             0x01, 'l', 0x03, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                             0x01, 'f', 0x04, 0x00, 0x00, 0x80, 0x3f,
                             0x01, 's', 0x85,
                             0x01, 'y', 0x06, 0x01, 0x09,
                             0x01, 'n', 0x86,
                             0x01, 'o', 0x07, 0x00,
                             0x01, 'a', 0x08, 0x01, 0x00};
  EXPECT_EQ(EncodeObject(all), expectedAll);

  // Varints: 300 entries are counted in two bytes.
  TypedObject many;
  for (int i = 0; i < 300; ++i) many.PutBool(std::to_string(i), false);
  const Bytes wire = EncodeObject(many);
  EXPECT_EQ(wire[0], 0xac);
  EXPECT_EQ(wire[1], 0x02);
}

TEST(Codec, DepthAndValueLimitsBindBothWays) {
  auto nested = [](int depth) {
    TypedObject o;
    o.PutInt("leaf", 1);
    for (int i = 1; i < depth; ++i) {
      TypedObject parent;
      parent.PutObject("c", std::move(o));
      o = std::move(parent);
    }
    return o;
  };
  DecodeLimits limits;
  limits.maxDepth = 8;
  EXPECT_NO_THROW(DecodeObject(EncodeObject(nested(8)), limits));
  EXPECT_THROW(DecodeObject(EncodeObject(nested(9)), limits), ProtocolError);
  // Objects in an array sit one level below the object that holds the array.
  TypedArray arr;
  arr.Add(nested(7));
  EXPECT_NO_THROW(DecodeObject(EncodeObject(TypedObject().PutArray("a", arr)), limits));
  arr.Add(nested(8));
  EXPECT_THROW(DecodeObject(EncodeObject(TypedObject().PutArray("a", arr)), limits), ProtocolError);
  // The encoder refuses to build what the default limits would refuse.
  Bytes out;
  ByteWriter w(out);
  EXPECT_THROW(EncodeObject(nested(33), w), TypedError);

  limits = {};
  limits.maxValues = 4;
  TypedArray three;
  three.Add({}).Add({}).Add({});
  EXPECT_NO_THROW(DecodeObject(EncodeObject(TypedObject().PutArray("a", three)), limits));  // 1 + 3 values
  three.Add({});
  EXPECT_THROW(DecodeObject(EncodeObject(TypedObject().PutArray("a", three)), limits), ProtocolError);
}

TEST(Codec, MalformedInputIsRefused) {
  // Hand-made encodings: count, then entries of key length, key, tag, payload.
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"empty input", {}},
      {"count larger than the input", {0x05, 0x01, 'k', 0x01, 0x00}},
      {"empty key", {0x01, 0x00, 0x01, 0x00}},
      {"unknown tag 0", {0x01, 0x01, 'k', 0x00, 0x00, 0x00}},
      {"unknown tag 9", {0x01, 0x01, 'k', 0x09, 0x00, 0x00}},
      {"none flag on a bool", {0x01, 0x01, 'k', 0x81, 0x00, 0x00}},
      {"bool of 2", {0x01, 0x01, 'k', 0x01, 0x02}},
      {"truncated int", {0x01, 0x01, 'k', 0x02, 0x01, 0x02, 0x03}},
      {"truncated long", {0x01, 0x01, 'k', 0x03, 1, 2, 3, 4, 5, 6, 7}},
      {"string longer than the input", {0x01, 0x01, 'k', 0x05, 0x10, 'a', 'b'}},
      {"huge string length", {0x01, 0x01, 'k', 0x05, 0xff, 0xff, 0xff, 0xff, 0x0f}},
      {"overlong UTF-8", {0x01, 0x01, 'k', 0x05, 0x02, 0xc0, 0x80}},
      {"UTF-8 surrogate", {0x01, 0x01, 'k', 0x05, 0x03, 0xed, 0xa0, 0x80}},
      {"cut UTF-8 sequence", {0x01, 0x01, 'k', 0x05, 0x02, 0xe2, 0x9c}},
      {"key not UTF-8", {0x01, 0x01, 0xff, 0x85}},
      {"repeated key", {0x02, 0x01, 'k', 0x85, 0x01, 'k', 0x85}},
      {"bytes longer than the input", {0x01, 0x01, 'k', 0x06, 0x04, 1, 2}},
      {"varint not in shortest form", {0x81, 0x00, 0x01, 'k', 0x85}},
      {"varint past 32 bits", {0xff, 0xff, 0xff, 0xff, 0x1f}},
      {"varint of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
      {"array count larger than the input", {0x01, 0x01, 'k', 0x08, 0x7f, 0x00}},
      {"array element truncated", {0x01, 0x01, 'k', 0x08, 0x01, 0x01, 0x01}},
      {"stray bytes after the object", {0x00, 0x00}},
  };
  for (const auto& c : cases) EXPECT_THROW(DecodeObject(c.bytes), ProtocolError) << c.what;

  // And the accepted neighbours of a few of them, so that the cases above fail for their reason.
  EXPECT_EQ(DecodeObject(Bytes{0x01, 0x01, 'k', 0x01, 0x01}).GetBool("k"), true);
  EXPECT_EQ(DecodeObject(Bytes{0x01, 0x01, 'k', 0x05, 0x03, 0xe2, 0x9c, 0x93}).GetString("k"), "✓");
  EXPECT_EQ(DecodeObject(Bytes{0x01, 0x01, 'k', 0x08, 0x01, 0x00}).GetArray("k").size(), 1u);
}

TEST(Codec, EncoderRefusesTextThatIsNotUtf8) {
  TypedObject o;
  o.PutString("s", std::string("\xff\xfe"));
  EXPECT_THROW(EncodeObject(o), TypedError);
  TypedObject k;
  k.PutInt(std::string("\xc3"), 1);
  EXPECT_THROW(EncodeObject(k), TypedError);

  // A refused object leaves nothing behind in a buffer that already holds bytes.
  Bytes buffer{0xaa, 0xbb};
  ByteWriter w(buffer);
  TypedObject late;
  late.PutInt("first", 1).PutString("second", std::string("ok \xe2\x9c"));
  EXPECT_THROW(EncodeObject(late, w), TypedError);
  EXPECT_EQ(buffer, (Bytes{0xaa, 0xbb}));
}

TEST(Codec, Utf8Validation) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"plain", true},
      {"\xc2\x80", true},              // U+0080
      {"\xdf\xbf", true},              // U+07FF
      {"\xe0\xa0\x80", true},          // U+0800
      {"\xef\xbf\xbf", true},          // U+FFFF
      {"\xf0\x90\x80\x80", true},      // U+10000
      {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF
      {"\xc1\xbf", false},             // overlong
      {"\xe0\x9f\xbf", false},         // overlong
      {"\xf0\x8f\xbf\xbf", false},     // overlong
      {"\xf4\x90\x80\x80", false},     // past U+10FFFF
      {"\xed\xbf\xbf", false},         // surrogate
      {"\x80", false},                 // lone continuation
      {"\xe2\x9c", false},             // cut
      {"a\xe2\x9c\x93\xe2", false},    // cut at the end
      {std::string("a\0b", 3), true},  // NUL is a character
      // Long ASCII runs around the multi-byte forms: in the eight-byte words, in the tail, across both.
      {"abcdefgh\xff", false},
      {"abcdefghijklmnop\xe2\x9c\x93", true},
      {"abcdefghij\xe2\x9c", false},
      {"abcdefg\xe2\x9c\x93xyzabcdefgh", true},
      {"abcdefg\xe2\x9c\x93xyzabcdefgh\xed\xa0\x80", false},
      {"abcdefghijklmnopqrstuvw", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Codec, Utf8ValidationSeesEveryByteOfEveryShortLength) {
  // Short texts are read in overlapping words: a bad byte or a good sequence anywhere must count.
  for (std::size_t n = 1; n <= 24; ++n) {
    for (std::size_t at = 0; at < n; ++at) {
      std::string text(n, 'a');
      text[at] = '\xff';
      EXPECT_FALSE(IsValidUtf8(text)) << n << " bytes, bad byte at " << at;
      text[at] = '\xc3';
      EXPECT_FALSE(IsValidUtf8(text)) << n << " bytes, lead byte alone at " << at;
      if (at + 1 < n) {
        text[at + 1] = '\xa9';  // U+00E9
        EXPECT_TRUE(IsValidUtf8(text)) << n << " bytes, two-byte form at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace eng::net
