#pragma once
// The never-failing facade over the device's plain key-value preferences.
//
// Reads never fail: a store failure is reported (ErrorReporter::ReportPrefsError, an exception
// entry in the log) and gives the default. Every write is saved at once. A bool is stored as the
// int 1 (true) or 0 (false); any other stored int reads as false. A record is stored as its record
// text (the engine's JSON form of its listed fields, engine/data/json.h). Nothing deletes a key.
//
// A failed write is passed to the caller as PrefsWriteError, except SaveObject, which logs it
// ("SaveObject error: ...") and goes on.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/preference_store.h"
#include "game/core/error_reporter.h"

namespace game {

/// A preference that could not be written.
class PrefsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TryCatchPrefs {
 public:
  static bool HasKey(std::string_view key);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  /// True when the stored int is 1; the default when the key is absent.
  static bool GetBool(std::string_view key, bool defaultValue);

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void SetBoolAndSave(std::string_view key, bool value);

  /// Stores the record's text; any failure is logged as "SaveObject error: " + message + " " +
  /// origin, and not passed on.
  template <class T>
  static void SaveObject(std::string_view key, const T& record);
  /// None when the key is absent or holds the empty text; otherwise the record read from the text.
  /// Unreadable text is reported and gives none.
  template <class T>
  static std::optional<T> LoadObject(std::string_view key);
  template <class T>
  static T LoadObjectOrCreateDefault(std::string_view key) {
    std::optional<T> loaded = LoadObject<T>(key);
    return loaded ? std::move(*loaded) : T{};
  }

  /// The store in use: the game's plain store unless one was set.
  static eng::PreferenceStore& store();
  /// Replaces the store (tests, tools); null returns to the game's plain store.
  static void SetStore(eng::PreferenceStore* store);

  /// Throws PrefsWriteError for a failed write.
  static void Check(const eng::Status& status, std::string_view key);
};

/// Reads record text kept under a key of a store; shared by both facades.
template <class T>
std::optional<T> LoadRecordFromText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  eng::Outcome<T> parsed = eng::ReadRecordText<T>(text);
  if (!parsed) {
    ErrorReporter::ReportPrefsError(std::runtime_error("Could not read stored record: " + parsed.error()));
    return std::nullopt;
  }
  return std::move(parsed).value();
}

template <class T>
void TryCatchPrefs::SaveObject(std::string_view key, const T& record) {
  try {
    Check(store().SetString(key, eng::WriteRecordText(record)), key);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("SaveObject error: ") + e.what() + " ");
  } catch (...) {
    eng::Log::Error("SaveObject error: unknown exception ");
  }
}

template <class T>
std::optional<T> TryCatchPrefs::LoadObject(std::string_view key) {
  try {
    if (!store().HasKey(key)) return std::nullopt;
    return LoadRecordFromText<T>(store().GetString(key));
  } catch (const std::exception& e) {
    ErrorReporter::ReportPrefsError(e);
    return std::nullopt;
  }
}

}  // namespace game
