// Shared helpers: number rules, time texts, formatting, list moves, gzip, streams, object trees,
// picks and JSON text resources.
#include "game/core/utils_common.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core_test_support.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "game/core/extensions_common.h"

namespace game {
namespace {

// Checks the static helpers of UtilsCommon and ExtensionsCommon group by group, mostly with tables
// of inputs and expected results run through one loop. Helpers that report a problem instead of
// throwing are checked through an eng::LogCapture created shortly before the calls whose messages
// it counts. The object-tree tests share a fixture that builds the same small tree anew for each
// test, so one test can move or destroy objects without affecting the next. The JSON resource test
// points the engine's data path at a temporary folder and resets both the path and the resource
// cache at its end.
TEST(UtilsCommonNumbers, RoundClampWrapsAndFloatToMaxIntIsACeilingWithTolerance) {
  struct Clamp {
    int index, min, max, expected;
  };
  // The upper bound is exclusive, so 5 in 0..5 gives 0 and -1 gives 4. An overshoot is not carried
  // on past the bound: 9 in 2..5 gives the minimum 2, where a modulo over the width 3 would give 2
  // + 7 % 3 = 3.
  for (const Clamp& c : {Clamp{-1, 0, 5, 4}, Clamp{5, 0, 5, 0}, Clamp{3, 0, 5, 3}, Clamp{0, 0, 5, 0}, Clamp{9, 2, 5, 2}})
    EXPECT_EQ(UtilsCommon::RoundClamp(c.index, c.min, c.max), c.expected) << c.index;

  struct Ceil {
    float value;
    int expected;
  };
  // An excess of 0.00005 over a whole number is dropped as float noise, while 0.0002 already
  // rounds up to the next one. The tolerance must stay between those two values, and exact whole
  // numbers must not move.
  for (const Ceil& c : {Ceil{2.00005f, 2}, Ceil{2.0002f, 3}, Ceil{0.0f, 0}, Ceil{7.0f, 7}, Ceil{0.5f, 1}})
    EXPECT_EQ(UtilsCommon::FloatToMaxInt(c.value), c.expected) << c.value;
  eng::LogCapture log;
  // A negative input is reported but still gets its ceiling, and the ceiling of -1.5 is -1.
  // Callers therefore receive a usable number along with the error.
  EXPECT_EQ(UtilsCommon::FloatToMaxInt(-1.5f), -1) << "computed the same way after the error";
  EXPECT_EQ(log.Count("Only for val>=0!", eng::LogType::Error), 1);

  EXPECT_FLOAT_EQ(ExtensionsCommon::MsToSecondsFloat(1500), 1.5f);
  EXPECT_FLOAT_EQ(ExtensionsCommon::IntPercentToFloatCoef(35), 0.35f);
}

TEST(UtilsCommonTimeTexts, FormatsFollowTheWorkedExamples) {
  struct Case {
    const char* what;
    std::string actual;
    const char* expected;
  };
  // One day, one hour, one minute and one second make 90061, a whole number small enough for a
  // float to hold exactly, so the seconds field cannot slip by rounding.
  const float day1h1m1s = 86400.0f + 3600.0f + 61.0f;
  // Fractions are cut, not rounded: 125.9 is two minutes and 5.9 seconds and prints 02:05. Minutes
  // also truncate toward zero, so -30 s without seconds prints 00m, where rounding down would give
  // minus one minute. With negatives allowed each part carries its own sign; with them refused the
  // text is the same 0m as for zero.
  const Case cases[] = {
      {"125.9 s", UtilsCommon::SecondsToFormattedString(125.9f), "02:05"},
      {"3725 s", UtilsCommon::SecondsToFormattedString(3725.0f), "01:02:05"},
      {"negative counts as 0", UtilsCommon::SecondsToFormattedString(-3.0f, false), "00:00"},
      {"zero hours shown", UtilsCommon::SecondsToFormattedString(59.0f, true), "00:00:59"},
      {"ride time", UtilsCommon::SecondsToFormattedStringRideTime(83.7f), "01:23.00"},
      {"ride time over an hour", UtilsCommon::SecondsToFormattedStringRideTime(3725.0f), "01:02:05.00"},
      {"season", UtilsCommon::SecondsToFormattedStringSeasonTimeLeft(125.0f), "02:05"},
      {"season over an hour", UtilsCommon::SecondsToFormattedStringSeasonTimeLeft(7384.0f), "02:03:04"},
      {"letters", UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(3725.0f, true), "01h 02m 05s"},
      {"letters without seconds", UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(3725.0f, false), "01h 02m"},
      {"letters short", UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(125.0f, true), "02m 05s"},
      {"letters of 0", UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(0.0f, true), "0m"},
      {"minutes truncate to 0", UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(-30.0f, false, true), "00m"},
      {"negative allowed", UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(-90.0f, true, true), "-01m -30s"},
      {"negative refused", UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(-90.0f, true, false), "0m"},
      {"days", UtilsCommon::SecondsToFormattedStringWithDays(day1h1m1s), "01d 01:01:01.00"},
      {"days below a day", UtilsCommon::SecondsToFormattedStringWithDays(61.0f), "00d 00:01:01.00"},
      {"not a number", UtilsCommon::SecondsToFormattedString(std::nanf("")), "00:00"},
  };
  // Each row carries its label because several rows expect the same text, and the two strings
  // alone would not tell which call failed.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(UtilsCommonTexts, TryFormatNeverFailsAndTagsAreNotCounted) {
  EXPECT_EQ(ExtensionsCommon::TryFormat("{0} of {1}", 3, "five"), "3 of five");
  EXPECT_EQ(ExtensionsCommon::TryFormat(""), "");
  // The capture starts after the two calls above, so the counts below cover only the templates
  // that cannot be filled.
  eng::LogCapture log;
  // One argument cannot fill {1}, so the template comes back untouched instead of half filled. The
  // message goes out as a plain log entry, not an error, and gives the number of arguments passed,
  // here 1.
  EXPECT_EQ(ExtensionsCommon::TryFormat("{0} and {1}", 7), "{0} and {1}");
  EXPECT_EQ(log.Count("Cant format string \"{0} and {1}\" whith parameters count = 1", eng::LogType::Log), 1);
  // An unclosed brace is a malformed template and ends the same way: the text is returned as it is
  // and the argument count 0 is logged.
  EXPECT_EQ(ExtensionsCommon::TryFormat("broken {"), "broken {");
  EXPECT_EQ(log.Count("whith parameters count = 0"), 1);

  EXPECT_EQ(UtilsCommon::GetStringLengthWithoutTags("<b>ab</b>c"), 3);
  // Each of the two letters takes two bytes in UTF-8, so counting bytes would give 4. The tag with
  // its colour attribute adds nothing.
  EXPECT_EQ(UtilsCommon::GetStringLengthWithoutTags("<color=#E2C254>ü</color>é"), 2) << "code points";
  EXPECT_EQ(UtilsCommon::GetSmallTemplateName("GUI/Panels/StorePanel"), "StorePanel");
  // A backslash separates folders just as a slash does, and a name without either comes back
  // whole.
  EXPECT_EQ(UtilsCommon::GetSmallTemplateName("a\\b"), "b");
  EXPECT_EQ(UtilsCommon::GetSmallTemplateName("plain"), "plain");
  EXPECT_EQ(UtilsCommon::GetSmallTemplateName(""), "");
}

TEST(ExtensionsCommonMove, MovesByClampedOffset) {
  struct Case {
    int item, offset;
    std::vector<int> expected;
  };
  // The offset moves the item's index and the result is held inside the list. Item 2 sits at index
  // 1, so -9 stops at index 0 and gives {2, 1, 3}; item 3 by -1 goes from index 2 to 1.
  const Case cases[] = {
      {3, +1, {1, 2, 3}},   // last by +1: removed and appended, order unchanged
      {1, +5, {2, 3, 1}},   // first of three by +5: last
      {3, -1, {1, 3, 2}},
      {2, -9, {2, 1, 3}},
      {2, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // Move edits the list in place, so every case needs a fresh one.
    std::vector<int> list{1, 2, 3};
    ExtensionsCommon::Move(list, c.item, c.offset);
    EXPECT_EQ(list, c.expected) << c.item << " by " << c.offset;
  }
  std::vector<int> list{1, 2};
  // An item that is not in the list is an error of the caller and throws; it is not ignored.
  EXPECT_THROW(ExtensionsCommon::Move(list, 9, 1), std::invalid_argument);
}

TEST(UtilsCommonCompression, GzipRoundTripsTextAndStreamsCopyInBlocks) {
  // The text mixes multi-byte characters with a long run of one letter, so the round trip covers
  // both bytes outside ASCII and data that compresses strongly.
  const std::string text = "Drift king ☃ — ünïcödé, 日本語\n" + std::string(5000, 'x');
  std::vector<std::uint8_t> packed = UtilsCommon::Compress(text);
  // This has to be a fatal check, because the next two lines index the first two bytes, which are
  // the gzip signature.
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x1f);
  EXPECT_EQ(packed[1], 0x8b);
  EXPECT_EQ(UtilsCommon::Decompress(packed), text);
  const std::vector<std::uint8_t> notGzip{'{', '}', 1, 2, 3};
  // Input without that signature throws instead of being handed back as if it were plain text.
  EXPECT_THROW(UtilsCommon::Decompress(notGzip), std::runtime_error);

  // Three full blocks plus 17 bytes force a last, partly filled read. A copy that dropped the tail
  // or wrote a whole block there would change the length.
  std::string big(3 * UtilsCommon::kCopyStreamBlock + 17, '\0');
  // Since 31 is odd, the low byte of i * 31 repeats only every 256 positions. The data starts with
  // a zero byte, so a copy that treated it as C text would stop at once.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31);
  std::istringstream in(big);
  std::ostringstream out;
  UtilsCommon::CopyStream(in, out);
  EXPECT_EQ(out.str(), big);
}

class UtilsCommonTree : public ::testing::Test {
 protected:
  // Declared before the object pointers because members are initialised in order, and the world
  // has to exist when the Create calls below run.
  eng::World world;
  // root
  //   a (tag "Wheel")
  //     target
  //   hidden (inactive)
  //     target
  //   b
  //     target
  eng::GameObject* root = eng::GameObject::Create("root");
  eng::GameObject* a = eng::GameObject::Create("a", root->transform());
  eng::GameObject* aTarget = eng::GameObject::Create("target", a->transform());
  eng::GameObject* hidden = eng::GameObject::Create("hidden", root->transform());
  eng::GameObject* hiddenTarget = eng::GameObject::Create("target", hidden->transform());
  eng::GameObject* b = eng::GameObject::Create("b", root->transform());
  eng::GameObject* bTarget = eng::GameObject::Create("target", b->transform());
  // The tags are placed to tell the search rules apart: root shows whether the starting object
  // counts, a is an ordinary active match, and hiddenTarget carries the tag inside the branch that
  // is switched off here.
  void SetUp() override {
    a->SetTag("Wheel");
    root->SetTag("Wheel");
    hiddenTarget->SetTag("Wheel");
    hidden->SetActive(false);
  }
};

TEST_F(UtilsCommonTree, SearchesSkipTheObjectItselfAndInactiveBranches) {
  // Three objects are called target. The search returns the one under a, the first active branch
  // in child order.
  EXPECT_EQ(UtilsCommon::FindChild(root->transform(), "target"), aTarget->transform());
  EXPECT_EQ(UtilsCommon::FindChild(root->transform(), "root"), nullptr) << "the object itself is skipped";
  // hiddenTarget itself was not switched off; it stays out of reach because the search starts at
  // an inactive object.
  EXPECT_EQ(UtilsCommon::FindChild(hidden->transform(), "target"), nullptr) << "inactive branch";
  EXPECT_THROW(UtilsCommon::FindChild(nullptr, "x"), std::invalid_argument);

  // Names that are not found get no entry, so three requested names give a map of two.
  auto found = UtilsCommon::FindChilds(root->transform(), {"target", "b", "missing"});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 2u);
  EXPECT_EQ(found->at("target"), bTarget->transform()) << "a later object of the same name replaces";
  // The plural search answers a null start with an empty result, unlike FindChild, which throws
  // for it.
  EXPECT_FALSE(UtilsCommon::FindChilds(nullptr, {"a"}));

  auto tagged = UtilsCommon::FindChildsByTag(root->transform(), "Wheel");
  ASSERT_TRUE(tagged);
  // The tag search does include its starting object, in contrast to the searches by name, and
  // lists parents before their children. hiddenTarget is left out with its inactive branch.
  EXPECT_EQ(*tagged, (std::vector<eng::Transform*>{root->transform(), a->transform()}));
}

TEST_F(UtilsCommonTree, LayersReachInactiveObjectsOnlyWhenAsked) {
  UtilsCommon::SetLayerForObject(root, 5, false);
  EXPECT_EQ(bTarget->layer(), 5);
  EXPECT_EQ(hiddenTarget->layer(), 0);
  // A second value, 7, is used so that objects already on layer 5 visibly change too, together
  // with the inactive ones.
  UtilsCommon::SetLayerForObject(root, 7, true);
  EXPECT_EQ(hiddenTarget->layer(), 7);
  EXPECT_EQ(root->layer(), 7);

  struct Marker : eng::Component {};
  bTarget->AddComponent<Marker>();
  // The typed form filters by component while walking the same tree: bTarget carries the marker
  // and gets 9, its parent b keeps the 7 from before.
  UtilsCommon::SetLayerForObject<Marker>(root, 9, false);
  EXPECT_EQ(bTarget->layer(), 9);
  EXPECT_EQ(b->layer(), 7) << "only the objects carrying the component";

  eng::LogCapture log;
  UtilsCommon::SetLayerForObject(nullptr, 1, true);
  EXPECT_EQ(log.Count("gameObject == null!", eng::LogType::Error), 1);
}

TEST_F(UtilsCommonTree, ObjectsAreCreatedDestroyedAndSpawnedFromTemplates) {
  eng::GameObject* made = UtilsCommon::CreateObject("made", b->transform(), eng::Vector3(1, 2, 3), eng::Quaternion::identity);
  EXPECT_EQ(made->transform()->parent(), b->transform());
  EXPECT_EQ(made->transform()->position(), eng::Vector3(1, 2, 3));

  // The null entry checks that a gap in the array is skipped and the real object beside it is
  // still switched on.
  eng::GameObject* gone[] = {hidden, nullptr};
  UtilsCommon::SetObjectsActive(gone, true);
  EXPECT_TRUE(hidden->activeSelf());

  UtilsCommon::DestroyChilds(b->transform());
  // The children are counted after a frame has been stepped, so the check does not depend on
  // destruction taking effect within the call.
  world.StepFrame(0.02f, 0.02f);
  EXPECT_EQ(b->transform()->childCount(), 0);

  // A template is a function that builds a new object tree under a path; the child lets the last
  // check see that the whole tree was spawned.
  world.RegisterTemplate("GUI/Panels/Loading", [] {
    eng::GameObject* t = eng::GameObject::Create("Loading");
    eng::GameObject::Create("Spinner", t->transform());
    return t;
  });
  eng::LogCapture log;
  // An empty name and an unknown path both give null but log different errors. Each is counted
  // once over the two calls, so the empty name must return before any loading is tried.
  EXPECT_EQ(UtilsCommon::LoadAndSpawnTemplate("", eng::Vector3(), eng::Quaternion::identity), nullptr);
  EXPECT_EQ(UtilsCommon::LoadAndSpawnTemplate("GUI/Panels/None", eng::Vector3(), eng::Quaternion::identity), nullptr);
  EXPECT_EQ(log.Count("templateName == null!", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Loaded template is null!", eng::LogType::Error), 1);
  // Moving the parent to x = 10 separates world from local coordinates: were (0, 5, 0) taken as a
  // local position, the spawned object would stand at (10, 5, 0).
  a->transform()->SetPosition(eng::Vector3(10, 0, 0));
  eng::GameObject* spawned =
      UtilsCommon::LoadAndSpawnTemplate("GUI/Panels/Loading", eng::Vector3(0, 5, 0), eng::Quaternion::identity, a->transform());
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->transform()->parent(), a->transform());
  EXPECT_EQ(spawned->transform()->position(), eng::Vector3(0, 5, 0)) << "re-parented keeping its world pose";
  EXPECT_NE(UtilsCommon::FindChild(spawned->transform(), "Spinner"), nullptr);
}

TEST(UtilsCommonPicks, RandomPicksRespectEmptinessExclusionsAndWeights) {
  UtilsCommon::SetRandomSeed(1234);
  std::vector<int> empty;
  // With no list or an empty one the pick is a value-initialised element, which is 0 for int. The
  // items below therefore leave 0 out, so that it can only mean that nothing was picked.
  EXPECT_EQ(UtilsCommon::GetRandom<int>(nullptr), 0);
  EXPECT_EQ(UtilsCommon::GetRandom(&empty), 0);
  const std::vector<int> items{1, 2, 3, 4};
  std::function<float(const int&)> weight = [](const int& v) { return v == 4 ? 9.0f : 1.0f; };
  // The predicate names what to leave out, not what to keep: it returns true for the excluded
  // item.
  std::function<bool(const int&)> noTwo = [](const int& v) { return v == 2; };
  std::map<int, int> counts;
  // Without item 2 the weights add up to 11, so about 3270 of the 4000 picks should be 4 and about
  // 360 should be 1. The factor of 5 checked below leaves wide room under the expected 9.
  for (int i = 0; i < 4000; ++i) ++counts[UtilsCommon::GetRandom(&items, weight, noTwo)];
  // Uses count() because indexing the map would insert the key that must be absent.
  EXPECT_EQ(counts.count(2), 0u) << "excluded";
  EXPECT_EQ(counts[0], 0) << "always picks something";
  EXPECT_GT(counts[4], counts[1] * 5) << "weight 9 against 1";
  for (int i = 0; i < 200; ++i) {
    int v = UtilsCommon::GetRandom(&items);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 4);
  }
  EXPECT_TRUE(UtilsCommon::RandomCheck(99));
  EXPECT_FALSE(UtilsCommon::RandomCheck(-1));
}

struct TuningRecord {
  float grip = 1.0f;
  std::string name;
  // Fields hands each JSON key with its member pointer to whatever visitor is passed in, so one
  // list describes the record for both loading and saving.
  template <class V>
  static void Fields(V& v) {
    v("grip", &TuningRecord::grip);
    v("name", &TuningRecord::name);
  }
};

TEST(UtilsCommonResources, JsonTextResourcesLoadAndSaveInsideTheAssetsFolder) {
  test::TempFolder assets;
  eng::Files::SetDataPath(assets.path().string());
  // Resources loaded earlier are dropped after the path changes, so the loads below read from the
  // temporary folder.
  eng::Resources::UnloadAll();
  assets.Write("Settings/tuning.json", R"({"grip": 1.25, "name": "street"})");
  // The text breaks off after the key, which makes it a file that exists but cannot be parsed.
  assets.Write("Settings/bad.json", R"({"grip": )");

  // Loading takes a resource path without the extension, while saving further down takes the file
  // name with it.
  auto tuning = UtilsCommon::TryLoadObjectFromJsonResources<TuningRecord>("Settings/tuning");
  ASSERT_TRUE(tuning);
  EXPECT_FLOAT_EQ(tuning->grip, 1.25f);
  eng::LogCapture log;
  EXPECT_FALSE(UtilsCommon::TryLoadObjectFromJsonResources<TuningRecord>("Settings/none"));
  EXPECT_EQ(log.Count("Can not load textAsset at path Settings/none", eng::LogType::Error), 1);
  // A parse failure is logged as an exception and comes back as an empty result; nothing is thrown
  // to the caller.
  EXPECT_FALSE(UtilsCommon::TryLoadObjectFromJsonResources<TuningRecord>("Settings/bad"));
  EXPECT_EQ(log.Count("", eng::LogType::Exception), 1);

  TuningRecord saved{0.5f, "saved"};
  // The folder Settings/out does not exist yet, so saving has to create it.
  EXPECT_TRUE(UtilsCommon::SaveObjectToJsonResources("Settings/out/saved.json", &saved));
  EXPECT_TRUE(log.Contains("File saved! "));
  auto text = eng::Files::ReadText((assets.path() / "Settings/out/saved.json").string());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"name\": \"saved\""), std::string::npos) << *text;
  EXPECT_FALSE(UtilsCommon::SaveObjectToJsonResources<TuningRecord>("Settings/x.json", nullptr));
  EXPECT_EQ(log.Count("SaveObjectToJsonResources data = null!", eng::LogType::Error), 1);
  // A path that climbs out of the data folder is refused, and the next line confirms that nothing
  // was written beside that folder.
  EXPECT_FALSE(UtilsCommon::SaveObjectToJsonResources("../escape.json", &saved));
  EXPECT_FALSE(std::filesystem::exists(assets.path().parent_path() / "escape.json"));
  // The data path and the resource cache outlive this test, so both are reset before the temporary
  // folder disappears.
  eng::Files::SetDataPath("");
  eng::Resources::UnloadAll();
}

TEST(UtilsCommonGeoIp, CountryCodeComesFromEitherMemberOrIsEmpty) {
  struct Case {
    const char* answer;
    const char* expected;
  };
  // A non-empty country_code wins, so FR beats DE. When it is empty or absent the code inside
  // country is used, and every other answer, including text that is not JSON, gives an empty
  // string.
  const Case cases[] = {
      {R"({"country_code": "", "country": {"code": "DE"}})", "DE"},
      {R"({"country_code": "FR", "country": {"code": "DE"}})", "FR"},
      {R"({"ip": "1.2.3.4", "country_code": "TR"})", "TR"},
      {R"({"country_code": ""})", ""},
      {R"({"country": {"name": "x"}})", ""},
      {"this is not json", ""},
      {"null", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UtilsCommon::GetCountryCodeFromString(c.answer), c.expected) << c.answer;
  eng::LogCapture log;
  // The call is repeated under a capture because the table shows only the empty result; JSON null
  // parses well and is reported by its own error.
  UtilsCommon::GetCountryCodeFromString("null");
  EXPECT_EQ(log.Count("GetCountryCodeFromString geoData == null!", eng::LogType::Error), 1);
  // One byte above the size limit is enough to give the empty result.
  EXPECT_EQ(UtilsCommon::GetCountryCodeFromString(std::string(UtilsCommon::kMaxGeoIpAnswerBytes + 1, ' ')), "");
}

}  // namespace
}  // namespace game
