#pragma once
// The file manifest of the versioned disk-cached loader: files published in numbered versions,
// keyed by file name. Entries come in only by merging another manifest; the first entries are
// therefore supplied by whoever builds that first part (Of). Main thread only.
#include <string>
#include <vector>

#include "game/content/resources/ordered_map.h"

namespace game::resources {

struct AssetFileInfo {
  AssetFileInfo() = default;
  AssetFileInfo(std::string name_, int version_, std::string ext_)
      : name(std::move(name_)), version(version_), ext(std::move(ext_)) {}

  std::string name;
  int version = 0;
  /// Appended as it is: a separating dot belongs to it (".png").
  std::string ext;
  std::string CRC;

  /// name + "." + version + ext ("icon.3.png").
  std::string GetVersionedResourceName() const { return VersionedName(version); }
  /// The versioned names of versions 0 .. version − 1; empty for version 0 or less.
  std::vector<std::string> GetOldVersionedResourceName() const;

 private:
  std::string VersionedName(int v) const { return name + "." + std::to_string(v) + ext; }
};

class AssetFilesManifest {
 public:
  /// Adds every entry of the part in its order; a name already present fails with a
  /// DuplicateKeyException, the entries added before it staying.
  void AddManifestPart(const AssetFilesManifest& part);
  bool HasResource(const std::string& name) const { return _assetsInfos.Contains(name); }
  /// AssetInFileManifestMissingException carrying the name.
  const AssetFileInfo& GetAssetByName(const std::string& name) const;
  const OrderedMap<AssetFileInfo>& Entries() const { return _assetsInfos; }

  /// A manifest part of the given entries (DuplicateKeyException for a repeated name), for
  /// building the first part.
  static AssetFilesManifest Of(const std::vector<AssetFileInfo>& entries);

 private:
  OrderedMap<AssetFileInfo> _assetsInfos;
};

}  // namespace game::resources
