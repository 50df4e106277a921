#pragma once
// The bundle manifest: which asset bundles exist, which assets each holds and which names each
// asset depends on, with a derived index asset name → bundle. Records are shared objects (the same
// record may sit in several manifests); maps keep their insertion order and compare keys exactly.
//
// A manifest grows by merging parts (AddManifestPart) or by direct changes of its public maps,
// after which the caller calls Reindex. A merge adds each new key at the end; a key already
// present is replaced in place when overrides are allowed and stops the merge otherwise, keeping
// what was merged before it (and then the index is not rebuilt). Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/content/resources/ordered_map.h"
#include "game/content/resources/resource_events.h"

namespace game::resources {

struct BundleInfo {
  BundleInfo() = default;
  /// Sets the name; the type is not kept.
  BundleInfo(const GameAssetType& type, std::string name) : Name(std::move(name)) { (void)type; }

  std::string Uri;
  /// The bundle's file name under its server or folder, and the name part of its uri.
  std::string Name;
  std::uint32_t Ux = 0;
  /// Decimal unsigned 32-bit CRC; with Hash it turns on the versioned download cache.
  std::string CRC;
  /// 128-bit content hash as 32 hexadecimal digits.
  std::string Hash;
  std::vector<std::string> AssetInfos;
  std::map<std::string, std::string> CustomInfo;

  std::string ToString() const;
};
using BundleInfoPtr = std::shared_ptr<BundleInfo>;

struct AssetInBundleInfo {
  AssetInBundleInfo() = default;
  explicit AssetInBundleInfo(std::string name) : Name(std::move(name)) {}

  std::string GameAssetTypeTag;
  std::string Name;
  /// Asset names (keys of the manifest's AssetInfos); the asset-from-bundle loader requests each
  /// as a bundle.
  std::vector<std::string> Dependencies;
  std::map<std::string, std::string> CustomInfo;

  std::string ToString(const std::string& prefix = "") const;
};
using AssetInBundleInfoPtr = std::shared_ptr<AssetInBundleInfo>;

class AssetBundleManifest {
 public:
  OrderedMap<BundleInfoPtr> BundleInfos;
  OrderedMap<AssetInBundleInfoPtr> AssetInfos;

  void AddManifestPart(const AssetBundleManifest& part, bool allowOverrides) {
    AddManifestPart(part.BundleInfos, part.AssetInfos, allowOverrides);
  }
  /// BundleManifestInfoDuplicationException "Try to add double Bundle Info for " / "Try to add
  /// double Asset Info for " + key for a present key without overrides.
  void AddManifestPart(const OrderedMap<BundleInfoPtr>& bundleInfos, const OrderedMap<AssetInBundleInfoPtr>& assetInfos,
                       bool allowOverrides);
  /// Rebuilds the index from the bundles' asset lists; an asset listed twice fails with a
  /// duplicate-key error, keeping the names added before it.
  void Reindex();
  /// ArgumentException "Asset name is empty"; the indexed bundle or none (the index is not rebuilt).
  BundleInfoPtr GetBundleByAssetName(const std::string& assetName) const;
  /// Rebuilds an empty index first.
  bool IsResourceExistInBundles(const std::string& assetName);
  /// The asset, then the whole dependency walk of each dependency in order, each record once
  /// (first place kept). ArgumentException "AssetInBundleInfo is NULL"; a dependency missing from
  /// AssetInfos is a KeyNotFoundException; a dependency that leads back to an asset on the current
  /// path fails with an ArgumentException naming that asset.
  std::vector<AssetInBundleInfoPtr> GetAssetWithDependencies(const AssetInBundleInfoPtr& asset) const;
  /// ArgumentException "Tag name is empty", or "Manifest don't contains any bindles for '{0}'
  /// GameAssetType.Tag " when no asset carries the tag.
  std::vector<AssetInBundleInfoPtr> GetAssetInfosByTag(const std::string& tag) const;
  /// Not offered: NotImplementedException.
  std::vector<BundleInfoPtr> GetBundlesByAssetName(const std::string& resourceName) const;
  std::string ToString() const;

 private:
  void Walk(const AssetInBundleInfoPtr& asset, std::vector<const AssetInBundleInfo*>& path,
            std::vector<AssetInBundleInfoPtr>& out) const;

  std::map<std::string, BundleInfoPtr> _infoIndex;
};

}  // namespace game::resources
