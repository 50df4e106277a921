// Stored preferences: the never-failing facades, typed stored values and the key table.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs_saved_data.h"
#include "game/core/property_and_event.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"

namespace game {
namespace {

// A record for the round trip through stored text. The note starts as "fresh", which lets a test
// tell a newly created default from loaded data.
struct LevelsRecord {
  int carId = 0;
  std::vector<int> levels;
  std::string note = "fresh";
  template <class V>
  static void Fields(V& v) {
    v("carId", &LevelsRecord::carId);
    v("levels", &LevelsRecord::levels);
    v("note", &LevelsRecord::note);
  }
};

class PrefsTest : public test::CoreTest {};

TEST_F(PrefsTest, BoolsAreIntsAndOnlyOneReadsTrue) {
  struct Case {
    const char* what;
    bool store;
    int stored;
    bool defaultValue;
    bool expected;
  };
  // The default counts only when the key is absent: a stored 2 with a default of true still reads
  // false. The stored number is ignored in the rows that store nothing.
  const Case cases[] = {
      {"absent, default true", false, 0, true, true},
      {"absent, default false", false, 0, false, false},
      {"stored 1", true, 1, false, true},
      {"stored 0", true, 0, true, false},
      {"stored 2", true, 2, true, false},
      {"stored -1", true, -1, true, false},
  };
  for (const Case& c : cases) {
    // The row's description is part of the key, so no row sees a value written by another.
    const std::string key = std::string("flag ") + c.what;
    if (c.store) TryCatchPrefs::SetInt(key, c.stored);
    EXPECT_EQ(TryCatchPrefs::GetBool(key, c.defaultValue), c.expected) << c.what;
  }
  TryCatchPrefs::SetBoolAndSave("written", true);
  // A default of -5 cannot be mistaken for either number that a bool is stored as.
  EXPECT_EQ(TryCatchPrefs::GetInt("written", -5), 1);
  TryCatchPrefs::SetBoolAndSave("written", false);
  EXPECT_EQ(TryCatchPrefs::GetInt("written", -5), 0);
}

TEST_F(PrefsTest, ReadsGiveDefaultsForAbsentOrOtherKindsAndWritesSurviveARestart) {
  EXPECT_EQ(TryCatchPrefs::GetInt("missing", 42), 42);
  EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(TryCatchPrefs::GetString("missing", "dflt"), "dflt");
  TryCatchPrefs::SetString("name", "Racer");
  TryCatchPrefs::SetFloat("volume", 0.25f);
  EXPECT_EQ(TryCatchPrefs::GetInt("name", 9), 9) << "a text is not an int";
  // No save was requested after the two writes, so they have to reach the file by the time the
  // store is closed.
  ReopenPrefs();
  EXPECT_TRUE(TryCatchPrefs::HasKey("name"));
  EXPECT_EQ(TryCatchPrefs::GetString("name"), "Racer");
  EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("volume", 1.0f), 0.25f);
}

TEST_F(PrefsTest, RecordsRoundTripAndUnreadableOrEmptyTextGivesNone) {
  LevelsRecord saved;
  saved.carId = 12;
  saved.levels = {1, 3};
  // Quotes inside the text check that it is escaped on saving and restored on loading.
  saved.note = "with \"quotes\"";
  TryCatchPrefs::SaveObject(PrefKeys::kCarSelectedLevelsHolder, saved);
  auto loaded = TryCatchPrefs::LoadObject<LevelsRecord>(PrefKeys::kCarSelectedLevelsHolder);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->carId, 12);
  EXPECT_EQ(loaded->levels, (std::vector<int>{1, 3}));
  EXPECT_EQ(loaded->note, saved.note);

  EXPECT_FALSE(TryCatchPrefs::LoadObject<LevelsRecord>("absent"));
  TryCatchPrefs::SetString("empty", "");
  EXPECT_FALSE(TryCatchPrefs::LoadObject<LevelsRecord>("empty"));
  // The same empty text that gives no record above gives a default-constructed one here.
  EXPECT_EQ(TryCatchPrefs::LoadObjectOrCreateDefault<LevelsRecord>("empty").note, "fresh");

  // The capture starts after the absent and empty reads, so the single entry expected below
  // belongs to the broken text.
  eng::LogCapture log;
  // The text stops before the value, so parsing has to fail partway through the record.
  TryCatchPrefs::SetString("broken", "{\"carId\": ");
  EXPECT_FALSE(TryCatchPrefs::LoadObject<LevelsRecord>("broken"));
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].type, eng::LogType::Exception) << "reported, not thrown";
}

TEST_F(PrefsTest, ProtectedStoreKeepsTheUserIdApartFromThePlainStore) {
  EXPECT_FALSE(TryCatchProtectedPrefs::HasKey(PrefKeys::kUserId));
  EXPECT_EQ(TryCatchProtectedPrefs::GetString(PrefKeys::kUserId, "none"), "none");
  TryCatchProtectedPrefs::SetStringAndSave(PrefKeys::kUserId, "3f2a-user");
  EXPECT_EQ(TryCatchProtectedPrefs::GetString(PrefKeys::kUserId), "3f2a-user");
  // The two facades use separate files, so a key written through one does not exist for the other.
  EXPECT_FALSE(TryCatchPrefs::HasKey(PrefKeys::kUserId));
  TryCatchProtectedPrefs::SetBoolAndSave("flag", true);
  TryCatchProtectedPrefs::SetDoubleAndSave("d", 0.125);
  EXPECT_TRUE(TryCatchProtectedPrefs::GetBool("flag"));
  EXPECT_DOUBLE_EQ(TryCatchProtectedPrefs::GetDouble("d"), 0.125);
  EXPECT_FALSE(TryCatchProtectedPrefs::GetBool("absent"));
}

TEST_F(PrefsTest, SavedFloatIgnoresChangesBelowTheToleranceAndAnnouncesTheRest) {
  std::vector<float> announced;
  // The last argument is called with each value that is accepted, which lets the test count
  // announcements.
  PrefsSavedDataFloat volume("musicVolume", 1.0f, nullptr, [&](float v) { announced.push_back(v); });
  EXPECT_FLOAT_EQ(volume.GetValue(), 1.0f);
  EXPECT_FALSE(TryCatchPrefs::HasKey("musicVolume")) << "reading the default writes nothing";

  struct Step {
    float value;
    bool stored;
  };
  // A new value is compared with the one held, not with the last one offered. 1.00005 and 0.99995
  // each differ from 1.0 by 0.00005 and are dropped; 1.0002 differs by 0.0002 and is stored.
  // Offering 1.0002 again changes nothing, and 0.5 is stored.
  const Step steps[] = {{1.00005f, false}, {0.99995f, false}, {1.0002f, true}, {1.0002f, false}, {0.5f, true}};
  float expected = 1.0f;
  bool anyStored = false;
  for (const Step& s : steps) {
    std::size_t before = announced.size();
    volume.SetValue(s.value);
    if (s.stored) expected = s.value;
    anyStored = anyStored || s.stored;
    EXPECT_EQ(announced.size(), before + (s.stored ? 1 : 0)) << s.value;
    EXPECT_FLOAT_EQ(volume.GetValue(), expected) << s.value;
    // Until a step is accepted the key must stay absent, which shows as the fallback of -1.
    EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("musicVolume", -1.0f), anyStored ? expected : -1.0f) << s.value;
  }
}

TEST_F(PrefsTest, SavedValuesReadTheStoreOnceAndEqualValuesDoNothing) {
  // These go in before the saved values are created, so the first read has something other than
  // the defaults to find: 0 stands for LOW, while the default is ULTRA.
  TryCatchPrefs::SetInt("graphicsQuality", 0);
  TryCatchPrefs::SetInt("isDynamicCameraEnabled", 2);
  PrefsSavedDataGraphicsQaulitySettings quality("graphicsQuality", GraphicsQualitySettings::ULTRA);
  PrefsSavedDataBool camera("isDynamicCameraEnabled", true);
  PrefsSavedDataString name("networkPlayerName", "");
  EXPECT_EQ(quality.GetValue(), GraphicsQualitySettings::LOW);
  EXPECT_FALSE(camera.GetValue()) << "2 reads as false";

  // Later reads never look at the store again.
  TryCatchPrefs::SetInt("graphicsQuality", 1);
  EXPECT_EQ(quality.GetValue(), GraphicsQualitySettings::LOW);

  int events = 0;
  quality.onValueChangedAction().Add(eng::HandlerKey::Of("q"), [&](GraphicsQualitySettings) { ++events; });
  camera.onValueChangedAction().Add(eng::HandlerKey::Of("c"), [&](bool) { ++events; });
  name.onValueChangedAction().Add(eng::HandlerKey::Of("n"), [&](std::string) { ++events; });
  // LOW equals the value held in memory but not the 1 now in the store. Since the comparison uses
  // the held value, nothing is written and the store keeps its 1.
  quality.SetValue(GraphicsQualitySettings::LOW);
  camera.SetValue(false);
  name.SetValue("");
  EXPECT_EQ(events, 0);
  EXPECT_EQ(TryCatchPrefs::GetInt("graphicsQuality", -1), 1) << "an equal value writes nothing";
  EXPECT_FALSE(TryCatchPrefs::HasKey("networkPlayerName"));

  // The stored 2 was read as false, so true is a real change: it replaces the 2 with 1 and raises
  // the only event.
  camera.SetValue(true);
  EXPECT_EQ(TryCatchPrefs::GetInt("isDynamicCameraEnabled", -1), 1);
  EXPECT_EQ(events, 1);
}

TEST_F(PrefsTest, ChangeHandlerFailureIsLoggedAfterTheValueIsStored) {
  // The handler throws on every change, which shows the order of work: the value is written first,
  // then the handler runs, and its exception is logged instead of reaching the caller.
  PrefsSavedDataInt count("garageLoadsCount", 0, nullptr, [](int) { throw std::runtime_error("screen gone"); });
  eng::LogCapture log;
  EXPECT_NO_THROW(count.SetValue(3));
  EXPECT_EQ(TryCatchPrefs::GetInt("garageLoadsCount", 0), 3);
  EXPECT_EQ(log.Count("screen gone", eng::LogType::Exception), 1);
}

// Unlike the saved values, this property does not compare: assigning 2 twice raises two events.
TEST_F(PrefsTest, PropertyAndEventRaisesOnEveryAssignment) {
  PropertyAndEvent<int> refreshes;
  std::vector<int> seen;
  refreshes.OnChange.Add(eng::HandlerKey::Of("seen"), [&](int v) { seen.push_back(v); });
  refreshes.SetValue(2);
  refreshes.SetValue(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 2}));
  refreshes.OnChange.Add(eng::HandlerKey::Of("throws"), [](int) { throw std::logic_error("plain call"); });
  // An exception from a handler passes straight through SetValue here, so callers have to expect
  // it.
  EXPECT_THROW(refreshes.SetValue(3), std::logic_error);
}

// The parts are joined directly, so gas gives control_item_gasposX. The exact spelling matters,
// because a changed key would no longer find values stored under the old one.
TEST(PrefKeysTest, ComposedKeysHaveNoSeparators) {
  EXPECT_EQ(PrefKeys::BestLocalDriftPointKey(17), "best_local_drift_point_for_tack_id_17");
  EXPECT_EQ(PrefKeys::BestLocalDriftPointKey(0), "best_local_drift_point_for_tack_id_0");
  EXPECT_EQ(PrefKeys::ControlItemPosXKey("gas"), "control_item_gasposX");
  EXPECT_EQ(PrefKeys::ControlItemPosYKey("gas"), "control_item_gasposY");
  EXPECT_EQ(PrefKeys::ControlItemScaleKey("brake"), "control_item_brakescale");
}

}  // namespace
}  // namespace game
