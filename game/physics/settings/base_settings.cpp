/*
 * Turns a record's class and name into a path and does the reading, writing and logging behind the
 * header's templates, which are left with the typed JSON step. One table from class to folder
 * drives every path, so a class missing from it can be neither loaded nor saved. Failed reads
 * return none and leave the message to the calling template, which may still fall back to another
 * source. Failed writes end the save and are logged on the spot.
 */
#include "game/physics/settings/base_settings.h"

#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/engine_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/transmission_settings.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/settings/wheel_settings.h"

namespace game {

const std::map<std::type_index, std::string>& BaseSettings::SettingsPaths() {
  // Built once, on the first call. The lookup is by exact type, so a class derived from one of
  // these records needs a row of its own.
  static const std::map<std::type_index, std::string> kPaths = {
      {typeid(OverallSettings), "Settings"},
      {typeid(VehicleSettings), "Settings/Vehicle"},
      {typeid(BodySettings), "Settings/Body"},
      {typeid(EngineSettings), "Settings/Engine"},
      {typeid(TransmissionSettings), "Settings/Transmission"},
      {typeid(SuspensionSettings), "Settings/Suspension"},
      {typeid(WheelSettings), "Settings/Wheel"},
  };
  return kPaths;
}

std::optional<std::string> BaseSettings::GetSettingsFilePath(std::string_view name, std::type_index type) {
  const auto& paths = SettingsPaths();
  auto it = paths.find(type);
  if (it == paths.end()) {
    eng::Log::Error("Unknown settings type");
    return std::nullopt;
  }
  // VehicleSettings with the name "drift_coupe" gives "Settings/Vehicle/drift_coupe". There is no
  // extension, as the resource loader takes this form; the two file variants below add ".txt".
  return it->second + "/" + std::string(name);
}

std::optional<std::string> BaseSettings::GetSettingsExternalFilePath(std::string_view name, std::type_index type) {
  std::optional<std::string> path = GetSettingsFilePath(name, type);
  if (!path) return std::nullopt;
  // The step up puts saved records in a Settings folder beside the data folder, apart from the
  // shipped ones.
  return eng::Files::dataPath() + "/../" + *path + ".txt";
}

std::optional<std::string> BaseSettings::GetSettingsInternalFilePath(std::string_view name, std::type_index type) {
  std::optional<std::string> path = GetSettingsFilePath(name, type);
  if (!path) return std::nullopt;
  return eng::Files::dataPath() + "/" + *path + ".txt";
}

std::optional<std::string> BaseSettings::LoadResourceText(const std::string& path) {
  // The resource layer refuses paths that would leave the assets folder (a record name taken from
  // the server's dictionary is outside input).
  std::shared_ptr<eng::TextAsset> asset = eng::Resources::LoadText(path);
  if (!asset) return std::nullopt;
  // Each load parses anew into a fresh record; the cached asset is not needed afterwards.
  std::string text(asset->text());
  eng::Resources::Unload(asset);
  return text;
}

bool BaseSettings::IsSafeSettingsName(std::string_view name) { return eng::Resources::IsSafeResourcePath(name); }

std::optional<std::string> BaseSettings::ReadExternalFile(std::string_view name, const std::string& path,
                                                          std::string& error) {
  // The path was already built from this name by the caller, so the check has to come before the
  // file is opened. SaveSettings makes the same check before writing.
  if (!IsSafeSettingsName(name)) {
    error = "unsafe settings name '" + std::string(name) + "'";
    return std::nullopt;
  }
  eng::Outcome<std::string> text = eng::Files::ReadText(path);
  if (!text) {
    error = text.error();
    return std::nullopt;
  }
  return std::move(text.value());
}

void BaseSettings::WriteSettingsFile(std::string_view className, const std::string& path, const std::string& text) {
  // The first save of a record class may find no folder yet, so it is created before the file is
  // written.
  eng::Status dir = eng::Files::CreateDirectory(eng::Files::DirectoryOf(path));
  if (!dir) {
    eng::Log::Error("Could not save: " + dir.error());
    return;
  }
  eng::Status written = eng::Files::WriteTextAtomic(path, text);
  if (!written) {
    eng::Log::Error("Could not save: " + written.error());
    return;
  }
  eng::Log::Info("Saved " + std::string(className) + " to the " + path);
}

void BaseSettings::LogLoadError(std::string_view className, const std::string& path) {
  eng::Log::Error("Could not load " + std::string(className) + " from " + path);
}

// A warning and not an error, because LoadSavedSettingsOrDefault goes on to load the resource
// record. A refused name also arrives here, with its reason in `error`.
void BaseSettings::LogExternalReadWarning(const std::string& path, const std::string& error) {
  eng::Log::Warning("Could not read external settings file: " + path + ", using default. Exception: " + error);
}

void BaseSettings::LogUnsafeSaveName(const std::string& name) {
  eng::Log::Error("Could not save: unsafe settings name '" + name + "'");
}

void BaseSettings::LogDeserializeError(std::string_view className, std::string_view text, const std::string& detail) {
  eng::Log::Error("Could not deserialize " + std::string(className) + " from the text '" + std::string(text) + "'");
  // The parser's detail goes out as a separate warning, so the error line keeps the form given in
  // the header; an empty detail adds no second line.
  if (!detail.empty()) eng::Log::Warning(std::string(className) + ": " + detail);
}

// Reached when the text parsed but Validate() returned a problem, so the reason concerns the
// record's values and not its JSON syntax.
void BaseSettings::LogRefused(std::string_view className, std::string_view name, const std::string& reason) {
  eng::Log::Error("Refused " + std::string(className) + " '" + std::string(name) + "': " + reason);
}

}  // namespace game
