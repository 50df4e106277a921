/*
 * Reads and writes plain preferences through one store that is looked up anew on each call, so a
 * replaced store takes effect at the next access. Reads catch a std::exception from the store,
 * report it and give the fallback value. Writes get a status back instead, and Check turns a
 * failed one into a PrefsWriteError that leaves through the setter to its caller.
 */
#include "game/core/try_catch_prefs.h"

#include <atomic>
#include "engine/core/services.h"

namespace game {
namespace {
// Null selects the default store. The pointer is not owned: nothing here deletes it, so a store
// passed to SetStore must outlive its use.
std::atomic<eng::PreferenceStore*> g_store{nullptr};
}  // namespace

eng::PreferenceStore& TryCatchPrefs::store() {
  eng::PreferenceStore* s = g_store.load();
  return s ? *s : eng::PreferenceStore::Default();
}

void TryCatchPrefs::SetStore(eng::PreferenceStore* store) { g_store.store(store); }

void TryCatchPrefs::Check(const eng::Status& status, std::string_view key) {
  if (!status) throw PrefsWriteError("Could not store preference \"" + std::string(key) + "\": " + status.error());
}

bool TryCatchPrefs::HasKey(std::string_view key) {
  try {
    return store().HasKey(key);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return false;
  }
}

int TryCatchPrefs::GetInt(std::string_view key, int defaultValue) {
  try {
    return store().GetInt(key, defaultValue);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return defaultValue;
  }
}

float TryCatchPrefs::GetFloat(std::string_view key, float defaultValue) {
  try {
    return store().GetFloat(key, defaultValue);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return defaultValue;
  }
}

std::string TryCatchPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  try {
    return store().GetString(key, defaultValue);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return std::string(defaultValue);
  }
}

bool TryCatchPrefs::GetBool(std::string_view key, bool defaultValue) {
  try {
    // The GetInt below falls back to 0, which would read as false, so absence is tested first:
    // with defaultValue true and no stored key the answer stays true.
    if (!store().HasKey(key)) return defaultValue;
    return store().GetInt(key, 0) == 1;
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return defaultValue;
  }
}

void TryCatchPrefs::SetInt(std::string_view key, int value) { Check(store().SetInt(key, value), key); }
void TryCatchPrefs::SetFloat(std::string_view key, float value) { Check(store().SetFloat(key, value), key); }
void TryCatchPrefs::SetString(std::string_view key, std::string_view value) {
  Check(store().SetString(key, value), key);
}
void TryCatchPrefs::SetBoolAndSave(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

}  // namespace game

KV_JOIN_RESET("preference store", eng::ResetOrder::Game, [] { game::TryCatchPrefs::SetStore(nullptr); });
