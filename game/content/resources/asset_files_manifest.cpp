/*
 * Fills and reads a table of versioned file records keyed by name. Both ways of filling it test
 * for the key before Set, so a repeated name throws instead of replacing the earlier record.
 */
#include "game/content/resources/asset_files_manifest.h"

#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_exceptions.h"

namespace game::resources {

std::vector<std::string> AssetFileInfo::GetOldVersionedResourceName() const {
  std::vector<std::string> names;
  // Version 3 of "icon" with ".png" gives icon.0.png, icon.1.png and icon.2.png, leaving out the
  // current name.
  for (int v = 0; v < version; ++v) names.push_back(VersionedName(v));
  return names;
}

void AssetFilesManifest::AddManifestPart(const AssetFilesManifest& part) {
  for (const auto& [name, info] : part._assetsInfos) {
    if (_assetsInfos.Contains(name)) throw DuplicateKeyException(name);
    _assetsInfos.Set(name, info);
  }
}

const AssetFileInfo& AssetFilesManifest::GetAssetByName(const std::string& name) const {
  const AssetFileInfo* info = _assetsInfos.Find(name);
  if (!info) throw AssetInFileManifestMissingException(name);
  // The reference points at the manifest's own entry, so it must not outlive the manifest.
  return *info;
}

AssetFilesManifest AssetFilesManifest::Of(const std::vector<AssetFileInfo>& entries) {
  AssetFilesManifest m;
  for (const AssetFileInfo& e : entries) {
    if (m._assetsInfos.Contains(e.name)) throw DuplicateKeyException(e.name);
    m._assetsInfos.Set(e.name, e);
  }
  return m;
}

}  // namespace game::resources
