/*
 * Merges manifest parts and answers lookups by asset name, tag and dependency. Bundle lookups go
 * through _infoIndex, which Reindex derives from the bundles' asset lists, while tag and
 * dependency queries read AssetInfos directly and need no index. Records are told apart by
 * pointer, so one shared under several keys is returned once.
 */
#include "game/content/resources/asset_bundle_manifest.h"

#include <algorithm>
#include <set>

#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_exceptions.h"

namespace game::resources {

std::string BundleInfo::ToString() const {
  std::string s = "BundleInfo.Name = " + Name + "\n";
  s += "BundleInfo.Uri = " + Uri + "\n";
  s += "BundleInfo.Ux = " + std::to_string(Ux) + "\n";
  s += "BundleInfo.AssetInfos.Count = " + std::to_string(AssetInfos.size()) + "\n";
  for (const std::string& a : AssetInfos) s += "    " + a + "\n";
  return s;
}

std::string AssetInBundleInfo::ToString(const std::string& prefix) const {
  std::string s = prefix + "AssetInBundleInfo.Name = " + Name + "\n";
  s += prefix + "AssetInBundleInfo.Dependencies.Count = " + std::to_string(Dependencies.size()) + "\n";
  for (const std::string& d : Dependencies) s += d + "\n";
  return s;
}

void AssetBundleManifest::AddManifestPart(const OrderedMap<BundleInfoPtr>& bundleInfos,
                                          const OrderedMap<AssetInBundleInfoPtr>& assetInfos, bool allowOverrides) {
  for (const auto& [key, info] : bundleInfos) {
    if (BundleInfos.Contains(key) && !allowOverrides)
      throw BundleManifestInfoDuplicationException("Try to add double Bundle Info for " + key);
    BundleInfos.Set(key, info);
  }
  // All bundles of the part are already merged here, so a duplicate asset key leaves them in place
  // while the index still describes the earlier state.
  for (const auto& [key, info] : assetInfos) {
    if (AssetInfos.Contains(key) && !allowOverrides)
      throw BundleManifestInfoDuplicationException("Try to add double Asset Info for " + key);
    AssetInfos.Set(key, info);
  }
  Reindex();
}

void AssetBundleManifest::Reindex() {
  // Without clearing, names from the previous build would make emplace fail and be reported as
  // duplicates.
  _infoIndex.clear();
  for (const auto& [key, bundle] : BundleInfos) {
    if (!bundle) continue;
    for (const std::string& asset : bundle->AssetInfos)
      if (!_infoIndex.emplace(asset, bundle).second) throw DuplicateKeyException(asset);
  }
}

BundleInfoPtr AssetBundleManifest::GetBundleByAssetName(const std::string& assetName) const {
  if (assetName.empty()) throw ArgumentException("Asset name is empty", "assetName");
  auto it = _infoIndex.find(assetName);
  return it == _infoIndex.end() ? nullptr : it->second;
}

bool AssetBundleManifest::IsResourceExistInBundles(const std::string& assetName) {
  // Only an empty index is rebuilt; once it has entries, direct changes to the maps stay unseen
  // until Reindex is called.
  if (_infoIndex.empty()) Reindex();
  return GetBundleByAssetName(assetName) != nullptr;
}

void AssetBundleManifest::Walk(const AssetInBundleInfoPtr& asset, std::vector<const AssetInBundleInfo*>& path,
                               std::vector<AssetInBundleInfoPtr>& out) const {
  // The path holds just the chain from the root to the current asset, so meeting an asset again
  // through another branch is no cycle.
  if (std::find(path.begin(), path.end(), asset.get()) != path.end())
    throw ArgumentException("Dependency cycle through asset " + asset->Name, "asset");
  path.push_back(asset.get());
  out.push_back(asset);
  for (const std::string& name : asset->Dependencies) {
    const AssetInBundleInfoPtr* dep = AssetInfos.Find(name);
    if (!dep) throw KeyNotFoundException(name);
    if (!*dep) throw ArgumentException("AssetInBundleInfo is NULL", "asset");
    Walk(*dep, path, out);
  }
  // Leaving the asset on the path would turn a shared dependency into a false cycle when the next
  // branch reaches it.
  path.pop_back();
}

std::vector<AssetInBundleInfoPtr> AssetBundleManifest::GetAssetWithDependencies(const AssetInBundleInfoPtr& asset) const {
  if (!asset) throw ArgumentException("AssetInBundleInfo is NULL", "asset");
  std::vector<const AssetInBundleInfo*> path;
  std::vector<AssetInBundleInfoPtr> all;
  Walk(asset, path, all);
  std::vector<AssetInBundleInfoPtr> unique;
  std::set<const AssetInBundleInfo*> seen;
  // If A needs B and C, and both need D, the walk gives A, B, D, C, D and this pass keeps A, B, D,
  // C.
  for (const AssetInBundleInfoPtr& a : all)
    if (seen.insert(a.get()).second) unique.push_back(a);
  return unique;
}

std::vector<AssetInBundleInfoPtr> AssetBundleManifest::GetAssetInfosByTag(const std::string& tag) const {
  if (tag.empty()) throw ArgumentException("Tag name is empty", "tag");
  std::vector<AssetInBundleInfoPtr> found;
  std::set<const AssetInBundleInfo*> seen;
  for (const auto& [key, asset] : AssetInfos)
    if (asset && asset->GameAssetTypeTag == tag && seen.insert(asset.get()).second) found.push_back(asset);
  if (found.empty())
    throw ArgumentException("Manifest don't contains any bindles for '" + tag + "' GameAssetType.Tag ", "tag");
  return found;
}

std::vector<BundleInfoPtr> AssetBundleManifest::GetBundlesByAssetName(const std::string&) const {
  throw NotImplementedException();
}

std::string AssetBundleManifest::ToString() const {
  std::string s = "AssetBundleMainfest:\n";
  // A null bundle still prints its key, with nothing after the comma.
  for (const auto& [key, bundle] : BundleInfos) s += "[" + key + ", " + (bundle ? bundle->ToString() : "") + "]\n";
  return s;
}

}  // namespace game::resources
