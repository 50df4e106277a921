// Record text (the engine's JSON utility): exact output, exact names, round trips.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/data/json.h"
#include "tests/engine/data/test_records.h"

namespace {

using datatest::Inner;
using datatest::Probe;
using datatest::RideMode;

// Fields lists the members in the order they take in the written text, so reordering an entry
// means editing both literals in the test below. The defaults are the test data: a quote that
// needs escaping, a float with no exact binary form, an empty list, an optional without a value
// and an enumeration.
struct Small {
  int id = 3;
  std::string name = "a\"b";
  std::vector<float> xs{0.1f, 2.0f};
  Inner inner;
  std::vector<int> none;
  std::optional<int> missing;
  RideMode mode = RideMode::DRIFT;
  template <class V>
  static void Fields(V& v) {
    v("id", &Small::id);
    v("name", &Small::name);
    v("xs", &Small::xs);
    v("inner", &Small::inner);
    v("none", &Small::none);
    v("missing", &Small::missing);
    v("mode", &Small::mode);
  }
};

TEST(JsonRecordText, WritesCompactAndIndentedText) {
  Small s;
  EXPECT_EQ(eng::WriteRecordText(s),
            R"({"id":3,"name":"a\"b","xs":[0.1,2],"inner":{"a":5,"s":"inner"},"none":[],"missing":null,"mode":1})");
  // Indented text uses four spaces per level, keeps an empty list on one line as [] and ends
  // without a newline. The values read as in compact text: 2.0f becomes 2 and the enumeration is
  // written as its number.
  EXPECT_EQ(eng::WriteRecordText(s, eng::JsonStyle::Indented),
            "{\n"
            "    \"id\": 3,\n"
            "    \"name\": \"a\\\"b\",\n"
            "    \"xs\": [\n"
            "        0.1,\n"
            "        2\n"
            "    ],\n"
            "    \"inner\": {\n"
            "        \"a\": 5,\n"
            "        \"s\": \"inner\"\n"
            "    },\n"
            "    \"none\": [],\n"
            "    \"missing\": null,\n"
            "    \"mode\": 1\n"
            "}");
}

// Moves the fields away from their constructed defaults, so a member that was lost in writing or
// reading shows up as a difference in ExpectSame.
Probe FilledProbe() {
  Probe p;
  p.i = -123456;
  p.u8 = 255;
  // The magnitude is 2^53 + 1, so a reader that went through a double would return
  // -9007199254740992.
  p.big = -9007199254740993LL;  // not representable as a double
  p.u32 = 4000000000u;
  p.f = 3.14159274f;
  p.d = 1.0 / 3.0;
  p.b = true;
  p.s = "tab\there, quote\", backslash\\, newline\n, bell\x07, \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  p.mode = RideMode::DRIFT_KING;
  p.plain = datatest::Untabled::Seventh;
  // A new Probe holds {1, 2} here, so the empty list has to be written as [] and has to clear that
  // default when read back.
  p.replaced = {};
  // A new Probe starts with {1, 2} here as well. Record text replaces the list; appending would
  // give {1, 2, 9, 8, 7}.
  p.appended = {9, 8, 7};
  p.arr = {-1, 0, 1};
  p.inner = Inner{11, ""};
  p.inners = {Inner{1, "x"}, Inner{2, "y"}};
  p.maybe = Inner{3, "m"};
  p.shared = std::make_shared<Inner>(Inner{4, "sh"});
  p.named = {{"k", 1}, {"", 2}};
  p.pos = {-0.0f, 1e-30f, 3e30f};
  p.color = {0, 0.25f, 1, 0.5f};
  // These two names differ only in case. Different numbers reveal a reader that mixes them up.
  p.value = -1;
  p.Value = -2;
  p.mass = 1500;
  return p;
}

// Compares field by field so that a failure points at the field. The runtime field is left out
// because it is not part of the text. Floats whose exact bits matter go through bit_cast, since ==
// would accept a changed sign of zero.
void ExpectSame(const Probe& a, const Probe& b) {
  EXPECT_EQ(a.i, b.i);
  EXPECT_EQ(a.u8, b.u8);
  EXPECT_EQ(a.big, b.big);
  EXPECT_EQ(a.u32, b.u32);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.f), std::bit_cast<std::uint32_t>(b.f));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.d), std::bit_cast<std::uint64_t>(b.d));
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.s, b.s);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.plain, b.plain);
  EXPECT_EQ(a.replaced, b.replaced);
  EXPECT_EQ(a.appended, b.appended);
  EXPECT_EQ(a.arr, b.arr);
  EXPECT_EQ(a.inner, b.inner);
  EXPECT_EQ(a.inners, b.inners);
  EXPECT_EQ(a.maybe, b.maybe);
  // An assertion is needed here because the next step dereferences both pointers. It leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(bool(a.shared), bool(b.shared));
  if (a.shared) {
    EXPECT_EQ(*a.shared, *b.shared);
  }
  EXPECT_EQ(a.named, b.named);
  // pos.x is -0.0f, which compares equal to 0.0f, so only the bit pattern shows whether the sign
  // survived.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a.pos.x), std::bit_cast<std::uint32_t>(b.pos.x));
  EXPECT_EQ(a.pos.y, b.pos.y);
  EXPECT_EQ(a.pos.z, b.pos.z);
  EXPECT_EQ(a.color.g, b.color.g);
  EXPECT_EQ(a.color.a, b.color.a);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.Value, b.Value);
  EXPECT_EQ(a.mass, b.mass);
}

TEST(JsonRecordText, RoundTripsEveryFieldKindInBothStyles) {
  const Probe original = FilledProbe();
  for (eng::JsonStyle style : {eng::JsonStyle::Compact, eng::JsonStyle::Indented}) {
    std::string text = eng::WriteRecordText(original, style);
    SCOPED_TRACE(text);
    // The member name itself must be absent, not just its value.
    EXPECT_EQ(text.find("runtime"), std::string::npos);
    auto back = eng::ReadRecordText<Probe>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    ExpectSame(original, back.value());
    // The text is stable: writing what was read gives the same text.
    EXPECT_EQ(eng::WriteRecordText(back.value(), style), text);
  }
}

struct Floats {
  std::vector<float> fs;
  std::vector<double> ds;
  template <class V>
  static void Fields(V& v) {
    v("fs", &Floats::fs);
    v("ds", &Floats::ds);
  }
};

TEST(JsonRecordText, EveryFloatRoundTripsBitForBit) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  // Chosen edges: 16777217 is 2^24 + 1 and already rounds to 16777216 as a float, 1e-45f is the
  // smallest subnormal and 3.4028235e38f the largest finite float.
  std::vector<float> values = {0.1f, 1.0f / 3.0f, 16777217.0f, 1e-45f, 3.4028235e38f, -2.5e-8f, 123456.7f};
  for (int k = 0; k < 20000; ++k) {
    // Using any 32 random bits as a float covers all exponents evenly. Patterns with all exponent
    // bits set are NaN or infinity and are dropped here.
    float f = std::bit_cast<float>(std::uint32_t(rng()));
    if (std::isfinite(f)) values.push_back(f);
  }
  Floats in;
  in.fs = values;
  // The factor fills mantissa bits that a float does not have, so doubles written with only float
  // precision would fail.
  for (float f : values) in.ds.push_back(double(f) * 1.0000001);
  // The values that are not finite go in last, two in fs and one in ds, so the bit comparisons
  // below can stop just before them.
  in.fs.push_back(NAN);
  in.fs.push_back(INFINITY);
  in.ds.push_back(-INFINITY);

  auto back = eng::ReadRecordText<Floats>(eng::WriteRecordText(in));
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_EQ(back->fs.size(), in.fs.size());
  ASSERT_EQ(back->ds.size(), in.ds.size());
  // Written as k + 2 < size because size - 2 would wrap around on an unsigned type if the list
  // were shorter than two.
  for (std::size_t k = 0; k + 2 < in.fs.size(); ++k)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back->fs[k]), std::bit_cast<std::uint32_t>(in.fs[k])) << in.fs[k];
  for (std::size_t k = 0; k + 1 < in.ds.size(); ++k)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back->ds[k]), std::bit_cast<std::uint64_t>(in.ds[k])) << in.ds[k];
  // NaN is unequal to itself, so it is tested by kind and not by value or bits.
  EXPECT_TRUE(std::isnan(back->fs[in.fs.size() - 2]));
  EXPECT_EQ(back->fs.back(), INFINITY);
  EXPECT_EQ(back->ds.back(), -INFINITY);
}

TEST(JsonRecordText, ReadsExactNamesOnlyAndReplacesLists) {
  // "I" finds no field here and is skipped, so i keeps its default of 1. The tolerant reader would
  // accept it.
  auto r = eng::ReadRecordText<Probe>(R"({"I": 5, "appended": [3], "mode": 2})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->i, 1);  // "I" is not "i" in record text
  EXPECT_EQ(r->appended, (std::vector<int>{3}));
  EXPECT_EQ(r->mode, RideMode::DRIFT_KING);
}

TEST(JsonRecordText, InvalidUtf8IsWrittenAsReplacementCharacters) {
  // 0xFF never occurs in UTF-8, and 0xC3 starts a two-byte sequence that the end of the text cuts
  // off. Each becomes one U+FFFD, so two bad bytes turn into six.
  Inner in{1, "ok\xFF\xC3"};
  std::string text = eng::WriteRecordText(in);
  EXPECT_EQ(text, "{\"a\":1,\"s\":\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"}");
  auto back = eng::ReadRecordText<Inner>(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->s, "ok\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(JsonRecordText, ParsedDocumentsCanBeWalkedByHand) {
  auto doc = eng::JsonDocument::Parse(R"({"values": [{"key": "UserId", "value": "abc"}], "n": 2})");
  ASSERT_TRUE(doc.ok()) << doc.error();
  eng::JsonValue values;
  ASSERT_TRUE(doc->root().FindMember("values", values));
  ASSERT_EQ(values.type(), eng::JsonType::Array);
  std::vector<std::string> keys;
  values.ForEachElement([&](std::size_t, eng::JsonValue e) {
    eng::JsonValue k;
    if (e.FindMember("key", k)) keys.emplace_back(k.GetString());
    return true;
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"UserId"}));

  // A hand-built document embedding a record.
  eng::JsonWriter w;
  w.BeginObject();
  w.Key("values");
  w.BeginArray();
  // The record is written as one array element between the hand-made Begin and End calls, so
  // records and manual structure can share one writer.
  eng::WriteJsonValue(w, Inner{2, "x"});
  w.EndArray();
  w.EndObject();
  EXPECT_EQ(w.text(), R"({"values":[{"a":2,"s":"x"}]})");
}

}  // namespace

TEST(JsonRecordText, EmptyTextWithOrWithoutStorageIsRefusedCleanly) {
  // A web answer with no body arrives as a view without a pointer.
  for (const std::string_view text : {std::string_view{}, std::string_view("", 0), std::string_view("  ")}) {
    // The three texts are a null pointer with length zero, a real pointer with length zero, and
    // blanks only. Each has to come back as an error.
    const auto doc = eng::JsonDocument::Parse(text);
    EXPECT_FALSE(doc.ok());
  }
}
