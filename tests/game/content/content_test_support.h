#pragma once
// Shared set-up of the dictionary tests: a temporary folder holding the persistent data folder, the
// application data folder (with a small English locale table) and the preference store, and the
// static services reset before and after each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/data/preference_store.h"
#include "game/content/db.h"

namespace game::test {

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// The injector's DB.
  DB& db();
  /// Parses a document into the injector's DB; true when it became the current dictionary.
  bool Load(const std::string& json);
  /// Writes a file under the temporary folder (creating folders) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;
  /// The shipped sample dictionary's text.
  static std::string SampleText();

  std::filesystem::path root;
  std::filesystem::path persistent;
  std::filesystem::path data;
  std::unique_ptr<eng::PreferenceStore> prefs;
};

}  // namespace game::test
