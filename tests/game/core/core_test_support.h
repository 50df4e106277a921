#pragma once
// Shared set-up of the application core tests: a fresh temporary folder, preference stores in it,
// and the static services of the core reset before and after each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/data/preference_store.h"

namespace game::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  /// Writes a file (creating folders) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

/// A case with its own plain and protected preference stores and freshly reset services
/// (eng::Services::ResetAll before and after).
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Closes and reopens the plain store, as a new run of the game would see it.
  void ReopenPrefs();

  TempFolder folder;
  std::unique_ptr<eng::PreferenceStore> prefs;
  std::unique_ptr<eng::PreferenceStore> protectedPrefs;
};

}  // namespace game::test
