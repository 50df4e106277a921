// The tolerant reader's rules (tuning records and the game dictionary), as one table of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/json.h"
#include "tests/engine/data/test_records.h"

namespace {

using datatest::Inner;
using datatest::Probe;
using datatest::RideMode;
using datatest::Untabled;

// One row of the table. Whether check is set decides which outcome is expected, so a row that
// should succeed needs a function even if it tests a single field, and a row that should fail
// passes nullptr and an errorPart.
struct Case {
  const char* rule;
  std::string json;
  std::function<void(const Probe&)> check;  // null: the parse must fail
  const char* errorPart = "";              // expected in the error text when it fails
};

// Each row is parsed into a newly constructed Probe, so the checks lean on its defaults: i is 1,
// appended and replaced are {1, 2}, custom is {9, "custom"}. Changing a default in the test
// records can break rows that never mention that field.
std::vector<Case> Cases() {
  return {
      // Names.
      {"exact names", R"({"i": 5, "s": "x", "mass": 7})",
       [](const Probe& p) {
         EXPECT_EQ(p.i, 5);
         EXPECT_EQ(p.s, "x");
         EXPECT_EQ(p.mass, 7);
       }},
      {"case-insensitive fallback", R"({"I": 6, "MASS": 8, "Mode": "drift"})",
       [](const Probe& p) {
         // No field is spelled I, MASS or Mode, so the lookup falls back to ignoring case. The
         // enumeration name goes through the same kind of fallback: "drift" gives DRIFT.
         EXPECT_EQ(p.i, 6);
         EXPECT_EQ(p.mass, 8);
         EXPECT_EQ(p.mode, RideMode::DRIFT);
       }},
      {"exact match wins over a case variant", R"({"Value": 1, "value": 2})",
       [](const Probe& p) {
         // The text gives Value first, so the result cannot come from the order of the members.
         // Each one has to reach the field with its exact spelling.
         EXPECT_EQ(p.value, 2);
         EXPECT_EQ(p.Value, 1);
       }},
      {"a case variant of neither goes to the first listed", R"({"VALUE": 3})",
       [](const Probe& p) {
         EXPECT_EQ(p.value, 3);
         // Only one field may receive the 3; the other keeps its default of 20.
         EXPECT_EQ(p.Value, 20);
       }},
      {"unknown members are skipped, whatever they hold",
       R"({"nope": {"deep": [1, {"x": null}]}, "other": "t", "i": 9})", [](const Probe& p) { EXPECT_EQ(p.i, 9); }},
      {"missing members keep the constructed defaults", R"({})",
       [](const Probe& p) {
         // Comparing with a second Probe avoids repeating the default of i here.
         Probe fresh;
         EXPECT_EQ(p.i, fresh.i);
         EXPECT_EQ(p.s, "def");
         EXPECT_EQ(p.replaced, (std::vector<int>{1, 2}));
         EXPECT_EQ(p.custom, (Inner{9, "custom"}));
         EXPECT_EQ(p.pos.z, 3.0f);
       }},
      {"runtime fields are never read", R"({"runtime": 99})", [](const Probe& p) { EXPECT_EQ(p.runtime, 40); }},
      {"a repeated member: the last wins", R"({"i": 1, "i": 2})", [](const Probe& p) { EXPECT_EQ(p.i, 2); }},
      {"every member in listed order, the runtime one still not read",
       R"({"i": 1, "u8": 2, "big": 3, "u32": 4, "f": 5, "d": 6, "b": true, "s": "t", "mode": 1, "plain": 7,
           "replaced": [], "appended": [], "arr": [], "inner": {}, "custom": {}, "inners": [], "maybe": null,
           "shared": null, "named": {}, "pos": {}, "color": {}, "value": 8, "Value": 9, "mass": 10, "runtime": 11})",
       [](const Probe& p) {
         // The names come in the order in which the fields are listed, which also exercises a
         // reader that tries the next field first. The runtime member at the end matches a real
         // name and must still leave 40 in place.
         EXPECT_EQ(p.i, 1);
         EXPECT_EQ(p.s, "t");
         EXPECT_EQ(p.value, 8);
         EXPECT_EQ(p.Value, 9);
         EXPECT_EQ(p.mass, 10);
         EXPECT_EQ(p.runtime, 40);
       }},
      {"listed order broken by a case variant, an unknown member and a repeat",
       R"({"i": 1, "u8": 2, "BIG": 13, "nope": 0, "u32": 14, "i": 5, "u8": 6})",
       [](const Probe& p) {
         // After u32 the text goes back to i and u8, so the lookup must be able to return to
         // earlier fields. The later values 5 and 6 replace 1 and 2.
         EXPECT_EQ(p.i, 5);
         // u8 is the second name to repeat, which shows that the lookup keeps working after the
         // first step back.
         EXPECT_EQ(p.u8, 6);
         EXPECT_EQ(p.big, 13);
         EXPECT_EQ(p.u32, 14u);
       }},
      {"a failure in listed order names its member", R"({"i": 1, "u8": 300})", nullptr,
       "$.u8: the number 300 is out of range"},

      // Lists, arrays, maps.
      {"a constructor-created list is appended to, a plain one replaced", R"({"appended": [3], "replaced": [3]})",
       [](const Probe& p) {
         // Both lists start as {1, 2} and both are given [3], so the different results come from
         // how each field is declared and not from the input.
         EXPECT_EQ(p.appended, (std::vector<int>{1, 2, 3}));
         EXPECT_EQ(p.replaced, (std::vector<int>{3}));
       }},
      {"an array is replaced, elements not given are reset", R"({"arr": [1]})",
       [](const Probe& p) { EXPECT_EQ(p.arr, (std::array<int, 3>{1, 0, 0})); }},
      {"an array longer than its field fails", R"({"arr": [1, 2, 3, 4]})", nullptr, "$.arr: expected at most 3"},
      {"lists of records", R"({"inners": [{"a": 1}, {"s": "two"}]})",
       [](const Probe& p) {
         // The size is asserted first because the lines below index the list. A failed assertion
         // in a check returns from that lambda only.
         ASSERT_EQ(p.inners.size(), 2u);
         // Each element starts as a default Inner, {5, "inner"}, and then takes the members given:
         // {"a": 1} keeps the default text and {"s": "two"} keeps the 5.
         EXPECT_EQ(p.inners[0], (Inner{1, "inner"}));
         EXPECT_EQ(p.inners[1], (Inner{5, "two"}));
       }},
      {"maps", R"({"named": {"x": 1, "y": 2}})",
       [](const Probe& p) { EXPECT_EQ(p.named, (std::map<std::string, int>{{"x", 1}, {"y", 2}})); }},

      // Nested records and small value types.
      {"a nested record is read into its constructed value", R"({"custom": {"a": 1}})",
       [](const Probe& p) { EXPECT_EQ(p.custom, (Inner{1, "custom"})); }},
      {"vectors and colours by components, missing ones kept", R"({"pos": {"x": 4, "z": -1.5}, "color": {"a": 0.25}})",
       [](const Probe& p) {
         EXPECT_EQ(p.pos.x, 4.0f);
         // y is missing from the text and keeps its constructed 2, which shows that the vector is
         // not cleared before its components are read.
         EXPECT_EQ(p.pos.y, 2.0f);
         EXPECT_EQ(p.pos.z, -1.5f);
         EXPECT_EQ(p.color.r, 0.5f);
         EXPECT_EQ(p.color.a, 0.25f);
       }},
      {"optional and shared records", R"({"maybe": {"a": 2}, "shared": {"s": "sh"}})",
       [](const Probe& p) {
         // Both holders are checked before they are dereferenced, since an empty optional or
         // pointer must not be read.
         ASSERT_TRUE(p.maybe.has_value());
         EXPECT_EQ(p.maybe->a, 2);
         ASSERT_TRUE(p.shared);
         // The record made for the pointer starts from the Inner defaults, so a is 5 although the
         // text gives only s.
         EXPECT_EQ(*p.shared, (Inner{5, "sh"}));
       }},

      // Null.
      {"null empties strings, lists, arrays, maps and records",
       R"({"s": null, "appended": null, "replaced": null, "arr": null, "named": null, "custom": null,
           "maybe": null, "shared": null})",
       [](const Probe& p) {
         // Null differs from a missing member: a missing s would keep "def", a null one empties
         // it.
         EXPECT_EQ(p.s, "");
         EXPECT_TRUE(p.appended.empty());
         EXPECT_TRUE(p.replaced.empty());
         // All three elements are reset to 0, although the array cannot shrink as a list does.
         EXPECT_EQ(p.arr, (std::array<int, 3>{0, 0, 0}));
         EXPECT_TRUE(p.named.empty());
         // A null record goes back to a default Inner, {5, "inner"}, and not to the {9, "custom"}
         // that Probe's constructor gives this field.
         EXPECT_EQ(p.custom, Inner{});
         EXPECT_FALSE(p.maybe.has_value());
         EXPECT_FALSE(p.shared);
       }},
      {"null fails an int", R"({"i": null})", nullptr, "$.i: expected an integer, got null"},
      {"null fails a float", R"({"f": null})", nullptr, "$.f: expected a number"},
      {"null fails a bool", R"({"b": null})", nullptr, "$.b: expected a boolean"},
      {"null fails an enumeration", R"({"mode": null})", nullptr, "$.mode: expected an enumeration value"},
      {"null fails a vector", R"({"pos": null})", nullptr, "$.pos: expected an object"},
      {"a null document fails", "null", nullptr, "the document is null"},

      // Enumerations.
      {"enumeration by number", R"({"mode": 2})", [](const Probe& p) { EXPECT_EQ(p.mode, RideMode::DRIFT_KING); }},
      {"enumeration by name", R"({"mode": "DRIFT"})", [](const Probe& p) { EXPECT_EQ(p.mode, RideMode::DRIFT); }},
      {"enumeration by name in another case", R"({"mode": "drift_king"})",
       [](const Probe& p) { EXPECT_EQ(p.mode, RideMode::DRIFT_KING); }},
      {"enumeration by a text holding its number", R"({"mode": "1"})",
       [](const Probe& p) { EXPECT_EQ(p.mode, RideMode::DRIFT); }},
      {"enumeration with an unknown name fails", R"({"mode": "DRAG"})", nullptr, "$.mode: unknown enumeration value"},
      {"an enumeration without a table takes numbers", R"({"plain": 7})",
       [](const Probe& p) { EXPECT_EQ(p.plain, Untabled::Seventh); }},
      {"an enumeration without a table refuses names", R"({"plain": "Seventh"})", nullptr, "$.plain"},

      // Numbers, bools and texts.
      {"an int given an integral float", R"({"i": 3.0, "big": -4e3})",
       [](const Probe& p) {
         // A number with a fraction part or an exponent is accepted as long as its value is whole:
         // 3.0 gives 3 and -4e3 gives -4000. The next row shows that 3.5 is refused.
         EXPECT_EQ(p.i, 3);
         EXPECT_EQ(p.big, -4000);
       }},
      {"an int given a fraction fails", R"({"i": 3.5})", nullptr, "$.i: expected an integer, got the number 3.5"},
      {"an int out of its range fails", R"({"u8": 256})", nullptr, "$.u8: the number 256 is out of range"},
      {"a negative value for an unsigned field fails", R"({"u32": -1})", nullptr, "$.u32"},
      {"an int given a text holding an integer", R"({"i": " 42 ", "u8": "+7"})",
       [](const Probe& p) {
         // Numbers inside a text follow looser rules than JSON numbers: blanks around them and a
         // leading plus are allowed.
         EXPECT_EQ(p.i, 42);
         EXPECT_EQ(p.u8, 7);
       }},
      {"an int given other text fails", R"({"i": "4x"})", nullptr, "$.i: expected an integer, got the text \"4x\""},
      {"floats take integers, texts and the named values", R"({"f": 2, "d": "-1.25e2"})",
       [](const Probe& p) {
         EXPECT_EQ(p.f, 2.0f);
         // -1.25e2 is -125, which a double holds exactly, so an exact comparison works.
         EXPECT_EQ(p.d, -125.0);
       }},
      {"floats take NaN and Infinity texts", R"({"f": "NaN", "d": "-Infinity"})",
       [](const Probe& p) {
         // JSON has no number form for NaN or infinity, so they arrive as texts.
         EXPECT_TRUE(std::isnan(p.f));
         EXPECT_EQ(p.d, -INFINITY);
       }},
      {"bools take numbers and texts", R"({"b": 1})", [](const Probe& p) { EXPECT_TRUE(p.b); }},
      {"bools take a text in any case", R"({"b": "TRUE"})", [](const Probe& p) { EXPECT_TRUE(p.b); }},
      {"a string takes numbers and bools as their text", R"({"s": 1.5})", [](const Probe& p) { EXPECT_EQ(p.s, "1.5"); }},
      {"a string given true", R"({"s": true})", [](const Probe& p) { EXPECT_EQ(p.s, "True"); }},
      {"texts are unescaped UTF-8", R"({"s": "a\"b\\c\u00e9\ud83d\ude00"})",
       [](const Probe& p) { EXPECT_EQ(p.s, "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80"); }},

      // Type mismatches.
      {"an object for an int fails", R"({"i": {}})", nullptr, "$.i: expected an integer, got an object"},
      {"an array for a string fails", R"({"s": []})", nullptr, "$.s: expected a string, got an array"},
      {"a text for a list fails", R"({"replaced": "1,2"})", nullptr, "$.replaced: expected an array"},
      {"a number for a record fails", R"({"inner": 3})", nullptr, "$.inner: expected an object"},
      {"the path names the element", R"({"inners": [{"a": 1}, {"a": "x"}]})", nullptr,
       "$.inners[1].a: expected an integer"},
      {"an array document for a record fails", "[1]", nullptr, "$: expected an object, got an array"},

      // Malformed text.
      {"a trailing comma fails", R"({"i": 1,})", nullptr, "malformed JSON"},
      {"an unclosed object fails", R"({"i": 1)", nullptr, "malformed JSON"},
      {"text after the document fails", R"({"i": 1} x)", nullptr, "malformed JSON"},
      {"malformed JSON inside a skipped member fails", R"({"nope": [1, tru], "i": 1})", nullptr, "malformed JSON"},
      {"invalid UTF-8 fails", "{\"s\": \"\xC3\x28\"}", nullptr, "malformed JSON"},
      {"an empty text fails", "", nullptr, "JSON"},
  };
}

// Runs the rows in one test. A failed assertion on r.ok() ends the loop, so later rows are not
// reported until the earlier one is repaired.
TEST(JsonTolerantReader, RulesTable) {
  for (const Case& c : Cases()) {
    // Adds the rule's name to failures, including those raised inside the check function, which
    // could not otherwise be told apart.
    SCOPED_TRACE(c.rule);
    eng::Outcome<Probe> r = eng::ReadTolerantJson<Probe>(c.json);
    // A std::function made from nullptr tests as false, which marks the rows that must fail.
    if (c.check) {
      ASSERT_TRUE(r.ok()) << r.error();
      c.check(r.value());
    } else {
      // The outcome is checked first because error() is only meaningful for a failed read.
      ASSERT_FALSE(r.ok());
      // Only a part of the message is compared, so the wording around it may change without
      // touching the table.
      EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << r.error();
    }
  }
}

// ReadTolerantJsonInto is all or nothing. The same target goes through a failing read and then a
// good one, so the second half also depends on the first having left it alone.
TEST(JsonTolerantReader, FailureLeavesTheTargetUnchanged) {
  Probe target;
  target.i = 77;
  target.appended = {5};
  target.shared = std::make_shared<Inner>(Inner{1, "kept"});
  // A second owner keeps the old record alive and visible, so the test can see whether the reader
  // wrote through the pointer or swapped it.
  std::shared_ptr<Inner> sharedBefore = target.shared;

  // The first members read fine, the last one fails: nothing of it may stick.
  eng::Status s = eng::ReadTolerantJsonInto(R"({"i": 1, "appended": [6], "shared": {"a": 2}, "b": {}})", target);
  // The read fails at b, which is given an object, after i, appended and shared were already
  // accepted.
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(target.i, 77);
  EXPECT_EQ(target.appended, (std::vector<int>{5}));
  // Compares the pointers, so even an equal copy put in its place would fail. The next line checks
  // the contents.
  EXPECT_EQ(target.shared, sharedBefore);
  EXPECT_EQ(*sharedBefore, (Inner{1, "kept"}));

  // On success the target is replaced, and a shared record is copied rather than changed.
  s = eng::ReadTolerantJsonInto(R"({"i": 1, "appended": [6], "shared": {"a": 2}})", target);
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(target.i, 1);
  // Appending starts from what the target holds, {5}, and not from the {1, 2} of a new Probe.
  EXPECT_EQ(target.appended, (std::vector<int>{5, 6}));
  // The new record begins as a copy of the old one: a becomes 2 and s carries over as "kept".
  EXPECT_EQ(*target.shared, (Inner{2, "kept"}));
  // The other owner still sees a as 1, so code that shares the record is not changed behind its
  // back.
  EXPECT_EQ(*sharedBefore, (Inner{1, "kept"}));
}

// "Name" reaches the inherited field name through the fallback that ignores case, so base fields
// follow the same lookup rules as the record's own.
TEST(JsonTolerantReader, DerivedRecordsReadTheirBaseFields) {
  auto r = eng::ReadTolerantJson<datatest::DerivedRecord>(R"({"Name": "car", "torque": 410.5})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->name, "car");
  EXPECT_EQ(r->torque, 410.5f);
}

TEST(JsonTolerantReader, TopLevelListsAndLimits) {
  // The document's root may be a list as well as a record.
  auto list = eng::ReadTolerantJson<std::vector<Inner>>(R"([{"a": 1}, {"a": 2}])");
  ASSERT_TRUE(list.ok()) << list.error();
  EXPECT_EQ(list->size(), 2u);

  eng::JsonReadOptions tight = eng::TolerantJsonOptions();
  // The text below is 12 bytes long, so a limit of 8 refuses it although the JSON is well formed.
  tight.limits.maxBytes = 8;
  EXPECT_FALSE(eng::ReadJson<Inner>(R"({"a": 12345})", tight).ok());

  // The options are taken afresh; with the limit of 8 bytes still set, the next text would fail
  // for its size and never test the depth.
  tight = eng::TolerantJsonOptions();
  // The object and its six arrays make seven levels. Inner has no member x, so the limit has to
  // hold inside skipped members too.
  tight.limits.maxDepth = 4;
  auto deep = eng::ReadJson<Inner>(R"({"x": [[[[[[1]]]]]]})", tight);
  ASSERT_FALSE(deep.ok());
  EXPECT_NE(deep.error().find("deeper"), std::string::npos) << deep.error();
}

}  // namespace

namespace {

// Sum of every number and the texts joined, read from a parsed document of the form below.
std::pair<std::int64_t, std::string> Digest(const eng::JsonDocument& doc) {
  // 64 bits leave room for larger counts; at 60000 elements the sum is already 1799970000, close
  // to the limit of a 32-bit int.
  std::int64_t sum = 0;
  std::string texts;
  doc.root().ForEachElement([&](std::size_t, eng::JsonValue e) {
    eng::JsonValue v;
    // An element may lack either member: the extra one added by the test has only t. The value is
    // used only when the lookup succeeded.
    if (e.FindMember("n", v)) sum += v.GetInt64();
    // The text is copied into the result, so what is returned does not depend on the document.
    if (e.FindMember("t", v)) texts.append(v.GetString());
    return true;
  });
  return {sum, texts};
}

// Builds [{"n": 0, "t": "item\t0"}, ...]. The \t sits in a raw string, so the JSON holds a
// backslash and a t that the parser must turn into a tab.
std::string ElementsText(int count, const char* extra) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    // i % 97 varies the texts but keeps them at one or two digits.
    text += R"({"n": )" + std::to_string(i) + R"(, "t": "item\t)" + std::to_string(i % 97) + R"("})";
  }
  // extra goes in as it stands after the last element, so it must bring its own leading comma.
  text += extra;
  text += ']';
  return text;
}

}  // namespace

// Texts past the kept parser's size are read in place when they have spare room and through a
// copy of their own otherwise; either way, and before and after, the values are the same, and a
// document outlives the text it was parsed from.
TEST(JsonDocument, LargeAndSmallTextsReadTheSameInPlaceOrCopied) {
  // Three elements make a text of under 100 bytes, while 60000 of about 30 bytes each make roughly
  // 1.8 million.
  for (int count : {3, 60000}) {  // well under and over a megabyte
    SCOPED_TRACE(count);
    const std::string reference = ElementsText(count, R"(,{"t": "\ud800!"})");
    // The cast comes before the multiplication: 60000 * 59999 is 3599940000, too large for a
    // 32-bit int.
    std::int64_t sum = std::int64_t(count) * (count - 1) / 2;

    std::string padded;
    // Reserving first lets the assignment reuse the larger buffer, which leaves kJsonPadding spare
    // bytes behind the text.
    padded.reserve(reference.size() + eng::kJsonPadding);
    padded = reference;
    std::string tight(reference);
    // Asks the string to drop its spare room, so that this copy takes the other route.
    tight.shrink_to_fit();

    // The documents are kept together and read only after the last parse, so a later parse that
    // disturbed an earlier document would be noticed.
    std::vector<eng::Outcome<eng::JsonDocument>> docs;
    {
      // This string is destroyed before the document is read, so the document must not point into
      // it.
      const std::string gone(reference);
      docs.push_back(eng::JsonDocument::Parse(gone));
    }
    docs.push_back(eng::JsonDocument::ParseString(padded));
    docs.push_back(eng::JsonDocument::ParseString(tight));
    docs.push_back(eng::JsonDocument::Parse(R"([{"n": 5, "t": "small"}])"));
    for (std::size_t i = 0; i < docs.size(); ++i) {
      ASSERT_TRUE(docs[i].ok()) << i << ": " << docs[i].error();
      auto [gotSum, gotTexts] = Digest(*docs[i]);
      // Index 3 is the small document parsed last; the others hold the reference text.
      if (i == 3) {
        EXPECT_EQ(gotSum, 5);
        EXPECT_EQ(gotTexts, "small");
        continue;
      }
      EXPECT_EQ(gotSum, sum) << i;
      // The first element gives "item", a tab and "0", and the seventh character is the "i" of the
      // second element. This proves that the escape was decoded and that nothing follows the 0.
      EXPECT_EQ(gotTexts.substr(0, 7), "item\t0i") << i;
      // The replacement character takes three bytes, so with the "!" the tail is four bytes long.
      EXPECT_EQ(gotTexts.substr(gotTexts.size() - 4), "\xEF\xBF\xBD!") << i;  // the lone half reads as U+FFFD
    }
  }
}
