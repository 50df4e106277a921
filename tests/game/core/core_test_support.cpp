/*
 * Gives each core test an empty folder on disk, opens a plain and a protected preference store
 * inside it, and points the two static preference facades at them. The facades get raw pointers
 * while the fixture keeps ownership, so a facade has to be detached before its store is destroyed.
 * The services are reset on both sides of a case, so that objects made by one case do not reach
 * the next.
 */
#include "core_test_support.h"

#include <atomic>
#include <fstream>
#include <random>

#include "engine/core/services.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "game/core/dependency_injector.h"
#include "game/core/localization_manager.h"
#include "game/core/platform_services.h"
#include "game/core/settings_manager.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/try_catch_protected_prefs.h"
#include "game/core/web_access.h"

namespace game::test {

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The random number keeps test processes running side by side apart, and the counter keeps
  // folders within one process apart.
  path_ = std::filesystem::temp_directory_path() /
          ("kv_core_test_" + std::to_string(rd()) + "_" + std::to_string(counter.fetch_add(1)));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload reports a failed removal instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::Write(const std::string& relative, const std::string& content) const {
  std::filesystem::path p = path_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p;
}

void CoreTest::SetUp() {
  eng::Services::ResetAll();
  auto p = eng::PreferenceStore::Open((folder.path() / "prefs.db").string());
  auto pp = eng::PreferenceStore::OpenProtected((folder.path() / "protected.db").string());
  // A failed assertion returns from here, so the facades are set only when both stores have
  // opened.
  ASSERT_TRUE(p) << p.error();
  ASSERT_TRUE(pp) << pp.error();
  prefs = std::move(p).value();
  protectedPrefs = std::move(pp).value();
  TryCatchPrefs::SetStore(prefs.get());
  TryCatchProtectedPrefs::SetStore(protectedPrefs.get());
}

void CoreTest::TearDown() {
  eng::Services::ResetAll();
  TryCatchPrefs::SetStore(nullptr);
  TryCatchProtectedPrefs::SetStore(nullptr);
  eng::Files::SetDataPath("");
}

void CoreTest::ReopenPrefs() {
  // The facade lets go first, then the old store is destroyed, and only then is the same file
  // opened again.
  TryCatchPrefs::SetStore(nullptr);
  prefs.reset();
  auto p = eng::PreferenceStore::Open((folder.path() / "prefs.db").string());
  ASSERT_TRUE(p) << p.error();
  prefs = std::move(p).value();
  TryCatchPrefs::SetStore(prefs.get());
}

}  // namespace game::test
