/*
 * Reads and writes the protected store, falling back and reporting on a std::exception as the
 * plain facade does. The writes borrow TryCatchPrefs::Check, so a failed status becomes the same
 * PrefsWriteError. SetStringAndSave catches it on the spot, while the int, double, bool and Save
 * paths let it reach the caller.
 */
#include "game/core/try_catch_protected_prefs.h"

#include <atomic>
#include "engine/core/services.h"

namespace game {
namespace {
// Has internal linkage, so it is separate from the pointer of the same name behind TryCatchPrefs:
// replacing one store leaves the other as it was.
std::atomic<eng::PreferenceStore*> g_store{nullptr};
}  // namespace

eng::PreferenceStore& TryCatchProtectedPrefs::store() {
  eng::PreferenceStore* s = g_store.load();
  return s ? *s : eng::PreferenceStore::DefaultProtected();
}

void TryCatchProtectedPrefs::SetStore(eng::PreferenceStore* store) { g_store.store(store); }

bool TryCatchProtectedPrefs::HasKey(std::string_view key) {
  try {
    return store().HasKey(key);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return false;
  }
}

std::string TryCatchProtectedPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  try {
    return store().GetString(key, defaultValue);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return std::string(defaultValue);
  }
}

int TryCatchProtectedPrefs::GetInt(std::string_view key, int defaultValue) {
  try {
    return store().GetInt(key, defaultValue);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return defaultValue;
  }
}

double TryCatchProtectedPrefs::GetDouble(std::string_view key) {
  try {
    return store().GetDouble(key, 0.0);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return 0.0;
  }
}

bool TryCatchProtectedPrefs::GetBool(std::string_view key) {
  try {
    // A missing key needs no test of its own, because the fallback 0 already compares as false.
    return store().GetInt(key, 0) == 1;
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return false;
  }
}

void TryCatchProtectedPrefs::SetStringAndSave(std::string_view key, std::string_view value) {
  try {
    // Check sits inside the try so that a failed status, once thrown, is handled by the catch
    // below instead of leaving the method.
    TryCatchPrefs::Check(store().SetString(key, value), key);
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
  }
}

void TryCatchProtectedPrefs::SetIntAndSave(std::string_view key, int value) {
  TryCatchPrefs::Check(store().SetInt(key, value), key);
}
void TryCatchProtectedPrefs::SetDoubleAndSave(std::string_view key, double value) {
  TryCatchPrefs::Check(store().SetDouble(key, value), key);
}
void TryCatchProtectedPrefs::SetBoolAndSave(std::string_view key, bool value) { SetIntAndSave(key, value ? 1 : 0); }
// No key is involved here, so "(save)" takes its place in the error message.
void TryCatchProtectedPrefs::Save() { TryCatchPrefs::Check(store().Save(), "(save)"); }

}  // namespace game

KV_JOIN_RESET("protected preference store", eng::ResetOrder::Game, [] { game::TryCatchProtectedPrefs::SetStore(nullptr); });
