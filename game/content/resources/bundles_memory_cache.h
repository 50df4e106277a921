#pragma once
// The memory cache of the asset-bundle loaders: bundles by key, without owners. A bundle that a
// pending asset-from-bundle load still depends on is never released (neither normally nor
// forced); the storage's asset-from-bundle loader says which bundles those are. A missing key is
// the empty text "". Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/web/asset_bundle.h"
#include "game/content/resources/cache.h"

namespace game::resources {

class ResourceStorage;

class BundlesMemoryCache final : public ICache<std::shared_ptr<eng::AssetBundle>> {
 public:
  using Bundle = std::shared_ptr<eng::AssetBundle>;
  BundlesMemoryCache(ResourceStorage* resourceStorage, int startCapacity) : _resourceStorage(resourceStorage) {
    _bundles.reserve(std::size_t(startCapacity > 0 ? startCapacity : 0));
  }
  void SetResourceStorage(ResourceStorage* storage) { _resourceStorage = storage; }

  bool Contains(const std::string& key) const override { return _bundles.count(key) > 0; }
  std::vector<std::string> GetAllResorceNames() const override;
  /// Stores the bundle when the key is new; the owner is ignored.
  void Add(const WeakObject& owner, const std::string& key, const Bundle& value) override;
  /// ResourceMemoryCacheException "Missing bundle in cache. Bundle name: " + key.
  Bundle Get(const WeakObject& owner, const std::string& key) override;
  EnumeratorPtr AddAsync(const WeakObject& owner, const std::string& key, const Bundle& value) override;
  std::shared_ptr<ICacheGettingOperation<Bundle>> GetAsync(const WeakObject& owner, const std::string& key) override;
  std::vector<std::string> GetUnusedResourceNames() override { return {}; }
  std::vector<std::string> GetOwnerResourcesNames(const WeakObject&) const override { return {}; }
  Released ReleaseAllResources() override { return ReleaseKeys(GetAllResorceNames()); }
  Released ReleaseResource(const WeakObject&, const std::string& uri) override { return ReleaseKeys({uri}); }
  Released ReleaseResources(const WeakObject&, const std::vector<std::string>& uris) override { return ReleaseKeys(uris); }
  Released ForceReleaseResource(const std::string& uri) override { return ReleaseKeys({uri}); }
  Released ForceReleaseResources(const std::vector<std::string>& uris) override { return ReleaseKeys(uris); }
  Released ReleaseAllOwnerResources(const WeakObject&) override { return {}; }
  Released ReleaseUnusedResources() override { return {}; }

 private:
  /// Throws when the storage has no asset-from-bundle loader (reported by the storage first).
  bool IsNeededByPendingLoad(const std::string& key) const;
  Released ReleaseKeys(const std::vector<std::string>& keys);

  ResourceStorage* _resourceStorage;
  std::unordered_map<std::string, Bundle> _bundles;
};

}  // namespace game::resources
