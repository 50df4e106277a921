#pragma once
// Base of every top-level tuning record, and the record store: records are JSON text resources
// under "Settings/..." loaded by name, one new instance per load.
//
//   std::shared_ptr<VehicleSettings> v = BaseSettings::LoadSettings<VehicleSettings>("drift_coupe");
//   if (!v) return;  // the error is in the log
//
// JSON form: one object whose keys are the field names of the record exactly; a missing key keeps
// the constructed default, unknown keys are ignored, nested records are nested objects, enums their
// integer values.
//
// A record class T taking part here provides `static constexpr std::string_view kClassName` and a
// Fields list; it may provide `std::optional<std::string> Validate() const`, which refuses a parsed
// record that the simulation cannot run (the error is logged and the load gives none).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/physics/settings/settings_json.h"

namespace game {

struct BaseSettings {
  std::string name;        ///< set to the requested name when the record is loaded
  std::string prefabPath;  ///< resource path of the object template built for this record

  template <class V>
  static void Fields(V& v) {
    v("name", &BaseSettings::name);
    v("prefabPath", &BaseSettings::prefabPath);
  }

  /// Record class -> resource folder ("Settings", "Settings/Vehicle", ...).
  static const std::map<std::type_index, std::string>& SettingsPaths();

  /// The folder of the class, "/" and the name; none (and the error "Unknown settings type") for a
  /// class without a folder.
  static std::optional<std::string> GetSettingsFilePath(std::string_view name, std::type_index type);
  template <class T>
  static std::optional<std::string> GetSettingsFilePath(std::string_view name) {
    return GetSettingsFilePath(name, typeid(T));
  }
  /// The file a record is saved to outside the resources: the application data folder, "/../",
  /// the settings path and ".txt".
  static std::optional<std::string> GetSettingsExternalFilePath(std::string_view name, std::type_index type);
  /// The record's file inside the shipped resources: the application data folder, "/", the
  /// settings path and ".txt".
  static std::optional<std::string> GetSettingsInternalFilePath(std::string_view name, std::type_index type);

  /// Loads the record of class T named `name` from the text resource at its settings path.
  /// None on failure: "Could not load <class> from <path>" for a missing resource, "Could not
  /// deserialize <class> from the text '<text>'" for text that does not parse.
  template <class T>
  static std::shared_ptr<T> LoadSettings(std::string_view name);

  /// Parses `json` into a new T and sets its name to `name`; none (logged) on failure.
  template <class T>
  static std::shared_ptr<T> DeserializeSettings(std::string_view json, std::string_view name);

  /// Reads the record's external file; falls back to LoadSettings when it cannot be read.
  template <class T>
  static std::shared_ptr<T> LoadSavedSettingsOrDefault(std::string_view name);

  /// Writes the record as indented JSON to its external file (or to its resource file with
  /// useInternalPath). Failures are logged as "Could not save: <reason>".
  template <class T>
  static void SaveSettings(const T& settings, bool useInternalPath);

 private:
  static std::optional<std::string> LoadResourceText(const std::string& path);
  /// Record names become file paths: refused when they would leave the settings folders.
  static bool IsSafeSettingsName(std::string_view name);
  static std::optional<std::string> ReadExternalFile(std::string_view name, const std::string& path, std::string& error);
  static void WriteSettingsFile(std::string_view className, const std::string& path, const std::string& text);
  static void LogLoadError(std::string_view className, const std::string& path);
  static void LogExternalReadWarning(const std::string& path, const std::string& error);
  static void LogDeserializeError(std::string_view className, std::string_view text, const std::string& detail);
  static void LogUnsafeSaveName(const std::string& name);
  static void LogRefused(std::string_view className, std::string_view name, const std::string& reason);
};

// ---- implementation --------------------------------------------------------------------------

template <class T>
std::shared_ptr<T> BaseSettings::DeserializeSettings(std::string_view json, std::string_view name) {
  auto parsed = ParseSettingsJson<T>(json);
  if (!parsed) {
    LogDeserializeError(T::kClassName, json, parsed.error());
    return nullptr;
  }
  auto record = std::make_shared<T>(std::move(parsed.value()));
  record->name = std::string(name);
  if constexpr (requires(const T& t) { t.Validate(); }) {
    if (std::optional<std::string> problem = record->Validate()) {
      LogRefused(T::kClassName, name, *problem);
      return nullptr;
    }
  }
  return record;
}

template <class T>
std::shared_ptr<T> BaseSettings::LoadSettings(std::string_view name) {
  std::optional<std::string> path = GetSettingsFilePath<T>(name);
  if (!path) return nullptr;
  std::optional<std::string> text = LoadResourceText(*path);
  if (!text) {
    LogLoadError(T::kClassName, *path);
    return nullptr;
  }
  return DeserializeSettings<T>(*text, name);
}

template <class T>
std::shared_ptr<T> BaseSettings::LoadSavedSettingsOrDefault(std::string_view name) {
  std::optional<std::string> path = GetSettingsExternalFilePath(name, typeid(T));
  if (!path) return nullptr;
  std::string error;
  std::optional<std::string> text = ReadExternalFile(name, *path, error);
  if (!text) {
    LogExternalReadWarning(*path, error);
    return LoadSettings<T>(name);
  }
  return DeserializeSettings<T>(*text, name);
}

template <class T>
void BaseSettings::SaveSettings(const T& settings, bool useInternalPath) {
  std::optional<std::string> path = useInternalPath ? GetSettingsInternalFilePath(settings.name, typeid(T))
                                                    : GetSettingsExternalFilePath(settings.name, typeid(T));
  if (!path) return;
  if (!IsSafeSettingsName(settings.name)) {
    LogUnsafeSaveName(settings.name);
    return;
  }
  WriteSettingsFile(T::kClassName, *path, WriteSettingsJson(settings));
}

}  // namespace game
