#pragma once
// The never-failing facade over the protected (encrypted) key-value store, which holds only the
// player's user id ("user_id", "standalone_user_id"). Same conventions as TryCatchPrefs: reads
// report a failure and give the default; SetStringAndSave reports a failed write and goes on; the
// other writes pass a failure to the caller as PrefsWriteError. A bool is stored as the int 1 or 0.
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/json.h"
#include "engine/data/preference_store.h"
#include "game/core/try_catch_prefs.h"

namespace game {

class TryCatchProtectedPrefs {
 public:
  static bool HasKey(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static int GetInt(std::string_view key, int defaultValue = 0);
  /// The value, or 0 on a failure (reported).
  static double GetDouble(std::string_view key);
  /// The value, or false on a failure (reported).
  static bool GetBool(std::string_view key);

  /// Stores and saves; a failure is reported and swallowed.
  static void SetStringAndSave(std::string_view key, std::string_view value);
  static void SetIntAndSave(std::string_view key, int value);
  static void SetDoubleAndSave(std::string_view key, double value);
  static void SetBoolAndSave(std::string_view key, bool value);
  template <class T>
  static void SaveObject(std::string_view key, const T& record) {
    TryCatchPrefs::Check(store().SetString(key, eng::WriteRecordText(record)), key);
  }
  static void Save();

  template <class T>
  static std::optional<T> LoadObject(std::string_view key) {
    try {
      if (!store().HasKey(key)) return std::nullopt;
      return LoadRecordFromText<T>(store().GetString(key));
    } catch (const std::exception& e) {
      ErrorReporter::ReportPrefsError(e);
      return std::nullopt;
    }
  }
  template <class T>
  static T LoadObjectOrCreateDefault(std::string_view key) {
    std::optional<T> loaded = LoadObject<T>(key);
    return loaded ? std::move(*loaded) : T{};
  }

  /// The game's protected store unless one was set.
  static eng::PreferenceStore& store();
  /// Replaces the store (tests, tools); null returns to the game's protected store.
  static void SetStore(eng::PreferenceStore* store);
};

}  // namespace game
