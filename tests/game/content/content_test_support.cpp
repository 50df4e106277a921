/*
 * Gives each dictionary test its own folder tree and preference store, and points the static file
 * paths and preference access at them. SetUp has to finish before a test resolves the DB or writes
 * a file, and TearDown detaches the static users before it destroys what they point to. Load goes
 * straight to the DB's parse step, so tests that use it involve neither download nor cache.
 */
#include "content_test_support.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/services.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "game/content/dictionary_loader.h"
#include "game/content/membership_status.h"
#include "game/core/dependency_injector.h"
#include "game/core/localization_manager.h"
#include "game/core/platform_services.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/web_access.h"

namespace game::test {

namespace {
/// The texts the records look up in these tests.
constexpr const char* kEnglishTable =
    "# English texts of the dictionary tests\n"
    "league_name_beginner,Beginner League\n"
    "league_name_pro,Pro League\n"
    "league_name_by_id,LEAGUE {0}\n"
    "league_type_2,PRO\n"
    "chest_name_silver,Silver Chest\n"
    "iap_name_gems_small,Handful of Gems\n"
    "mission_desc,\"Combo x#minComboMultiplierVal#, then #minDriftPointsVal# DP, again #minComboMultiplierVal#\"\n"
    "mission_desc_speed,Keep #minSpeedKmPHVal# km/h for #minDriftTimeVal# s\n"
    "club_col_cars_body,Club cars\n";
}  // namespace

void ContentTest::SetUp() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The random number keeps processes running at the same time apart, and the counter does the
  // same for cases within one process.
  root = std::filesystem::temp_directory_path() /
         ("kv_content_test_" + std::to_string(rd()) + "_" + std::to_string(counter.fetch_add(1)));
  persistent = root / "persistent";
  data = root / "data";
  std::filesystem::create_directories(persistent);
  std::filesystem::create_directories(data);
  eng::Services::ResetAll();
  auto p = eng::PreferenceStore::Open((root / "prefs.db").string());
  ASSERT_TRUE(p) << p.error();
  prefs = std::move(p).value();
  // The static access gets a raw pointer while the fixture owns the store, so TearDown must clear
  // the pointer before prefs.reset().
  TryCatchPrefs::SetStore(prefs.get());
  eng::Files::SetPersistentDataPath(persistent.string());
  eng::Files::SetDataPath(data.string());
  Write("data/Locales/locales - english.csv", kEnglishTable);
}

void ContentTest::TearDown() {
  eng::Services::ResetAll();
  TryCatchPrefs::SetStore(nullptr);
  prefs.reset();
  eng::Files::SetPersistentDataPath("");
  eng::Files::SetDataPath("");
  std::error_code ec;
  // The error_code overload does not throw, so a folder that cannot be removed does not fail the
  // case.
  std::filesystem::remove_all(root, ec);
}

DB& ContentTest::db() { return *DI::DependencyInjector::Resolve<DB>(); }

bool ContentTest::Load(const std::string& json) { return db().FinishLoadDictionaries(json); }

std::filesystem::path ContentTest::Write(const std::string& relative, const std::string& content) const {
  std::filesystem::path p = root / relative;
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps line ends as given, so the file holds exactly the bytes of the text.
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p;
}

// A file that cannot be opened gives an empty text, not an error, so the failure shows up in the
// test that uses it.
std::string ContentTest::SampleText() {
  std::ifstream in(KV_SOURCE_DIR "/assets/Dictionary/dictionaries_korvessa.json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace game::test
