/*
 * Checks an insertion-ordered map from string keys to typed values by putting values in and
 * reading them back through getters, key lookups, entry order, equality and text dumps. Objects
 * and arrays nest inside one another, so reads and copies are also checked through whole trees.
 * Later tests vary the number of entries, because storage and lookup change with size, and repeat
 * copies, moves, replacements and removals on both sides of those limits. Two small builders
 * supply numbered keys and one-entry objects whose id shows which element was read.
 */
#include "engine/net/typed_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace eng::net {
namespace {

/// `prefix` followed by `n` ("k12").
std::string Numbered(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

TypedObject Id(int id) {
  TypedObject o;
  o.PutInt("id", id);
  return o;
}

TEST(TypedObject, EveryKindReadsBackWhatWasPut) {
  TypedArray ids;
  // Element 0 carries id 4 and element 1 id 7, so the later At(0) and At(1) reads also prove that
  // the array keeps its order.
  ids.Add(Id(4)).Add(Id(7));
  TypedObject nested;
  nested.PutFloat("x", 1.5f).PutArray("ids", ids);

  TypedObject o;
  // The integer extremes expose a getter that passes the value through a narrower type or a float.
  // The two nullopt puts store a key with a kind but no content.
  o.PutBool("b", true)
      .PutInt("i", std::numeric_limits<std::int32_t>::min())
      .PutLong("l", std::numeric_limits<std::int64_t>::max())
      .PutFloat("f", -0.25f)
      .PutString("s", "Grüße")
      .PutString("sn", std::nullopt)
      .PutBytes("y", Bytes{0, 1, 255})
      .PutBytes("yn", std::nullopt)
      .PutObject("o", nested)
      .PutArray("a", ids);

  EXPECT_TRUE(o.GetBool("b"));
  EXPECT_EQ(o.GetInt("i"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(o.GetLong("l"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(o.GetFloat("f"), -0.25f);
  EXPECT_EQ(o.GetString("s"), "Grüße");
  EXPECT_FALSE(o.GetString("sn").has_value());
  EXPECT_TRUE(o.Contains("sn"));  // a none string is a present key
  EXPECT_EQ(o.GetBytes("y"), (Bytes{0, 1, 255}));
  EXPECT_FALSE(o.GetBytes("yn").has_value());
  EXPECT_EQ(o.GetObject("o").GetArray("ids").At(1).GetInt("id"), 7);
  ASSERT_EQ(o.GetArray("a").size(), 2u);
  EXPECT_EQ(o.GetArray("a").At(0).GetInt("id"), 4);

  // Listed in the order of the puts, since index i is compared with entries()[i]. "sn" and "yn"
  // still report String and Bytes although they hold none.
  const std::vector<std::pair<std::string, TypedKind>> kinds = {
      {"b", TypedKind::Bool},    {"i", TypedKind::Int},     {"l", TypedKind::Long},   {"f", TypedKind::Float},
      {"s", TypedKind::String},  {"sn", TypedKind::String}, {"y", TypedKind::Bytes},  {"yn", TypedKind::Bytes},
      {"o", TypedKind::Object},  {"a", TypedKind::Array}};
  // Fatal on a mismatch, because the loop would otherwise index past the end of a shorter entry
  // list.
  ASSERT_EQ(o.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(o.entries()[i].key, kinds[i].first) << "insertion order";
    EXPECT_EQ(o.KindOf(kinds[i].first), kinds[i].second) << kinds[i].first;
  }
  EXPECT_FALSE(o.KindOf("missing").has_value());

  TypedObject copy = o;  // deep copy
  EXPECT_EQ(copy, o);
  // Changing the copy must leave the source at the int32 minimum; storage shared between the two
  // would change both.
  copy.PutInt("i", 1);
  EXPECT_NE(copy, o);
  EXPECT_EQ(o.GetInt("i"), std::numeric_limits<std::int32_t>::min());
}

TEST(TypedObject, GettersFailOnAnotherKindWithoutWideningOrNarrowing) {
  TypedObject o;
  // The scalars are all 1 or true, so a getter that converted between kinds would return a
  // plausible value instead of failing.
  o.PutBool("b", true).PutInt("i", 1).PutLong("l", 1).PutFloat("f", 1).PutString("s", "1").PutBytes("y", Bytes{1});
  o.PutObject("o", {}).PutArray("a", {});

  struct Read {
    const char* name;
    TypedKind kind;
    std::function<void(const TypedObject&, const std::string&)> get;
  };
  // Entry r reads the kind stored under keys[r], so both lists must stay in the same order. The
  // lambdas drop the result, as what matters is whether the call throws.
  const std::vector<Read> reads = {
      {"bool", TypedKind::Bool, [](auto& x, auto& k) { x.GetBool(k); }},
      {"int", TypedKind::Int, [](auto& x, auto& k) { x.GetInt(k); }},
      {"long", TypedKind::Long, [](auto& x, auto& k) { x.GetLong(k); }},
      {"float", TypedKind::Float, [](auto& x, auto& k) { x.GetFloat(k); }},
      {"string", TypedKind::String, [](auto& x, auto& k) { x.GetString(k); }},
      {"bytes", TypedKind::Bytes, [](auto& x, auto& k) { x.GetBytes(k); }},
      {"object", TypedKind::Object, [](auto& x, auto& k) { x.GetObject(k); }},
      {"array", TypedKind::Array, [](auto& x, auto& k) { x.GetArray(k); }},
  };
  const std::vector<std::string> keys = {"b", "i", "l", "f", "s", "y", "o", "a"};
  for (std::size_t r = 0; r < reads.size(); ++r) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // Of the 64 pairs, the 8 on the diagonal must succeed and the other 56 must throw. For r = 1
      // and k = 2, GetInt("l") has to report key "l", expected Int and actual Long.
      if (r == k) {
        EXPECT_NO_THROW(reads[r].get(o, keys[k])) << reads[r].name;
        continue;
      }
      try {
        reads[r].get(o, keys[k]);
        ADD_FAILURE() << reads[r].name << " read of key " << keys[k] << " did not fail";
      } catch (const TypedError& e) {
        EXPECT_EQ(e.key(), keys[k]);
        EXPECT_EQ(e.expected(), reads[r].kind);
        EXPECT_EQ(e.actual(), o.KindOf(keys[k]));
      }
    }
  }
  // The non-throwing forms say "no" for the same pairs.
  EXPECT_FALSE(o.TryGetLong("i").has_value());
  EXPECT_FALSE(o.TryGetInt("l").has_value());
  EXPECT_EQ(o.TryGetInt("i"), 1);
  EXPECT_EQ(o.TryGetString("y"), nullptr);
  // The stored array is empty, yet the pointer is not null: null means absent or of another kind,
  // not empty.
  EXPECT_NE(o.TryGetArray("a"), nullptr);
  EXPECT_EQ(o.TryGetObject("a"), nullptr);
}

TEST(TypedObject, AbsentKeysReadAsDefaultsButObjectsAndArraysFail) {
  const TypedObject o;
  EXPECT_FALSE(o.GetBool("k"));
  EXPECT_EQ(o.GetInt("k"), 0);
  EXPECT_EQ(o.GetLong("k"), 0);
  EXPECT_EQ(o.GetFloat("k"), 0.0f);
  // An absent string reads just like a stored none; Contains tells the two apart.
  EXPECT_FALSE(o.GetString("k").has_value());
  EXPECT_FALSE(o.GetBytes("k").has_value());
  EXPECT_THROW(o.GetObject("k"), TypedError);
  EXPECT_THROW(o.GetArray("k"), TypedError);
  EXPECT_FALSE(o.TryGetInt("k").has_value());
  EXPECT_EQ(o.TryGetString("k"), nullptr);
  EXPECT_THROW(TypedArray().At(0), TypedError);
}

TEST(TypedObject, PutOnAnExistingKeyKeepsItsPlaceAndTakesTheNewKind) {
  TypedObject o;
  o.PutInt("a", 1).PutInt("b", 2).PutInt("c", 3);
  // Replacing "b" keeps it at index 1 while its kind goes from Int to String.
  o.PutString("b", "two");
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o.entries()[1].key, "b");
  EXPECT_EQ(o.KindOf("b"), TypedKind::String);
  // The result tells whether the key was there, so the second call returns false. The entries
  // behind close up, which moves "b" from index 1 to 0.
  EXPECT_TRUE(o.Remove("a"));
  EXPECT_FALSE(o.Remove("a"));
  EXPECT_EQ(o.entries()[0].key, "b");
  EXPECT_THROW(o.PutInt("", 1), TypedError);
  // The limit is inclusive: kMaxKeyBytes bytes are accepted and one more throws.
  EXPECT_THROW(o.PutInt(std::string(kMaxKeyBytes + 1, 'k'), 1), TypedError);
  EXPECT_NO_THROW(o.PutInt(std::string(kMaxKeyBytes, 'k'), 1));
}

TEST(TypedObject, LargeObjectsFindEveryKeyThroughPutsReplacesAndRemoves) {
  TypedObject o;
  constexpr int kKeys = 2000;
  for (int i = 0; i < kKeys; ++i) o.PutInt(Numbered("k", i), i);
  // Every third key changes from Int to Long, so a stale value left behind shows up as a wrong
  // kind as well as a wrong number.
  for (int i = 0; i < kKeys; i += 3) o.PutLong(Numbered("k", i), i * 10LL);
  for (int i = 1; i < kKeys; i += 7) ASSERT_TRUE(o.Remove(Numbered("k", i)));
  TypedObject copy = o;
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = Numbered("k", i);
    // Removal has to be tested first because the two groups overlap: k15 was replaced (15 % 3 = 0)
    // and then removed (15 % 7 = 1). By contrast, k9 reads as long 90 and k10 as int 10.
    if (i % 7 == 1) {
      EXPECT_FALSE(copy.Contains(key)) << key;
    } else if (i % 3 == 0) {
      EXPECT_EQ(copy.GetLong(key), i * 10LL) << key;
    } else {
      EXPECT_EQ(copy.GetInt(key), i) << key;
    }
  }
  EXPECT_EQ(copy.entries().front().key, "k0");
}

TEST(TypedObject, CopiesMovesAndRemovesKeepEveryEntryAtEverySize) {
  // Sizes on both sides of the entries an object keeps inside itself and of its hash index; the
  // values own heap memory (long texts, bytes, nested trees) so that a lost or doubled entry shows.
  constexpr std::size_t kInline = TypedObject::kInlineEntries;
  const std::size_t sizes[] = {0, 1, kInline - 1, kInline, kInline + 1, 2 * kInline + 1, 40};
  // Equal n gives equal objects. The kind cycles with i % 3: key0 holds 40 letters 'a', key1 holds
  // 21 bytes of value 1, and key2 an object with id 2.
  auto make = [](std::size_t n) {
    TypedObject o;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string key = Numbered("key", static_cast<int>(i));
      if (i % 3 == 0) o.PutString(key, std::string(40, static_cast<char>('a' + i % 26)));
      else if (i % 3 == 1) o.PutBytes(key, Bytes(i + 20, static_cast<std::uint8_t>(i)));
      else o.PutObject(key, Id(static_cast<int>(i)));
    }
    return o;
  };
  for (std::size_t n : sizes) {
    SCOPED_TRACE("size " + std::to_string(n));
    const TypedObject original = make(n);
    ASSERT_EQ(original.size(), n);

    TypedObject copy = original;
    EXPECT_EQ(copy, original);
    TypedObject moved = std::move(copy);
    EXPECT_EQ(moved, original);
    copy.PutInt("again", 1);  // a moved-from object stays usable
    EXPECT_EQ(copy.GetInt("again"), 1);

    // Assignment must drop what the target held and take over the source's size, so each source
    // size is assigned over each target size, smaller and larger.
    for (std::size_t other : sizes) {
      TypedObject target = make(other);
      target = original;
      EXPECT_EQ(target, original) << "copy-assigned over size " << other;
      TypedObject source = original;
      TypedObject into = make(other);
      into = std::move(source);
      EXPECT_EQ(into, original) << "move-assigned over size " << other;
    }
    TypedObject self = original;
    const TypedObject& alias = self;
    // An assignment that cleared its target before reading the source would leave self empty here.
    self = alias;
    EXPECT_EQ(self, original);

    if (n == 0) continue;
    TypedObject removed = original;
    ASSERT_TRUE(removed.Remove("key0"));
    ASSERT_EQ(removed.size(), n - 1);
    // With key0 gone, the old entry i must sit at i - 1 with its value intact.
    for (std::size_t i = 1; i < n; ++i) {
      EXPECT_EQ(removed.entries()[i - 1].key, Numbered("key", static_cast<int>(i)));
      EXPECT_TRUE(ValuesEqual(removed.entries()[i - 1].value, original.entries()[i].value)) << i;
    }
    // Puts that grow the object with a key that points into the object itself.
    removed.PutInt("zzzzzzzzz", -1);
    for (int i = 0; i < 8; ++i) {
      // Fetched anew in each round, since the put below may move the entries and leave the
      // reference dangling.
      const std::string& last = removed.entries().back().key;
      // The key is a view into the last entry's own text, so a put that grows the storage must
      // copy it before releasing the old memory. Each round drops one z: nine become eight with
      // value 0, and the last round stores "z" with value 7.
      removed.PutInt(std::string_view(last).substr(0, last.size() - 1), i);
    }
    // n - 1 entries were left after the removal; the nine-z key and the eight shortened ones add
    // 9.
    EXPECT_EQ(removed.size(), n - 1 + 9) << removed.Dump();
    EXPECT_EQ(removed.GetInt("zzzzzzzz"), 0);
    EXPECT_EQ(removed.GetInt("z"), 7);
  }
}

TEST(TypedObject, FloatsCompareBitForBit) {
  TypedObject a, b;
  // Ordinary float comparison would call two NaNs different, so an object holding one would not
  // even equal its own copy.
  a.PutFloat("f", std::nanf(""));
  b.PutFloat("f", std::nanf(""));
  EXPECT_EQ(a, b);
  // The reverse case: 0.0f == -0.0f is true, but the sign bits differ, so the objects must too.
  a.PutFloat("f", 0.0f);
  b.PutFloat("f", -0.0f);
  EXPECT_NE(a, b);
}

TEST(TypedObject, DumpShowsKindsKeysAndValuesInOrder) {
  TypedObject o;
  TypedArray ids;
  ids.Add(Id(4)).Add({});
  o.PutInt("id", 4)
      .PutString("name", "A \"quoted\"\nname")
      .PutString("token", std::nullopt)
      .PutBytes("state", Bytes(40, 0xab))
      .PutFloat("x", 1.5f)
      .PutObject("empty", {})
      .PutArray("ids", ids);
  // Nesting adds two spaces per level, and empty objects stay on one line as {}. A none string is
  // unquoted, which sets it apart from the text "none". Long byte values give their full length of
  // 40 before the shortened listing.
  const std::string expected =
      "{\n"
      "  (int) id: 4\n"
      "  (string) name: \"A \\\"quoted\\\"\\nname\"\n"
      "  (string) token: none\n"
      "  (bytes) state: 40 bytes: ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab "
      "ab ab ab ab ab ab ...\n"
      "  (float) x: 1.5\n"
      "  (object) empty: {}\n"
      "  (array) ids: [\n"
      "    {\n"
      "      (int) id: 4\n"
      "    }\n"
      "    {}\n"
      "  ]\n"
      "}";
  EXPECT_EQ(o.Dump(), expected);
}

TEST(TypedObject, DumpLineIsOneLineWithLongStringsCutAndKeysEscaped) {
  TypedObject inner;
  inner.PutInt("id", 4);
  TypedArray items;
  items.Add(inner).Add({});
  TypedObject o;
  o.PutString("name", "A\nB")
      .PutString("long", std::string(10, 'z'))
      .PutInt("forged\nkey", 1)
      .PutObject("inner", inner)
      .PutArray("items", items);
  // The limit of 4 cuts string values, not keys: ten z's become four plus the full length, while
  // the longer key "forged\nkey" stays whole. Escaping its newline keeps a key from starting what
  // looks like a separate log line.
  EXPECT_EQ(o.DumpLine(4),
            "{(string) name: \"A\\nB\", (string) long: \"zzzz\"... (10 bytes), (int) forged\\nkey: 1, "
            "(object) inner: {(int) id: 4}, (array) items: [{(int) id: 4}, {}]}");
}

}  // namespace
}  // namespace eng::net
