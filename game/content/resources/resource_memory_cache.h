#pragma once
// The general memory cache of the loaders: one entry per address with the resource and the set of
// its owners, held weakly. A non-forced release takes an entry out only when no live owner is
// left; an owner counts as gone once freed or destroyed, noticed when the cache looks (releases,
// unused-key scans). Nothing expires; the start capacity is not a limit. Main thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "game/content/resources/any_resource.h"
#include "game/content/resources/cache.h"

namespace game::resources {

/// One cache entry: the resource and weak references to its owners (by identity).
class ResourceReferenceInfo {
 public:
  ResourceReferenceInfo() = default;
  explicit ResourceReferenceInfo(AnyResource resource) : Resource(std::move(resource)) {}
  /// Some reference reaches exactly that (live) object.
  bool ContainsOwner(const WeakObject& owner) const;
  void AddOwner(const WeakObject& owner) { Owners.push_back(owner); }
  /// Removes the first reference that reaches that object.
  void RemoveOwner(const WeakObject& owner);

  AnyResource Resource;
  std::vector<WeakObject> Owners;
};

class ResourceMemoryCache final : public ICache<AnyResource> {
 public:
  explicit ResourceMemoryCache(int startCapacity) { _assets.reserve(std::size_t(startCapacity > 0 ? startCapacity : 0)); }

  bool Contains(const std::string& key) const override { return _assets.count(key) > 0; }
  std::vector<std::string> GetAllResorceNames() const override;
  /// A new key gets an entry with this one owner; an existing key gains the owner and keeps its
  /// first resource.
  void Add(const WeakObject& owner, const std::string& key, const AnyResource& value) override;
  /// Adds the owner; ResourceMemoryCacheException "Missing resource in cach. Resource name: " + key.
  AnyResource Get(const WeakObject& owner, const std::string& key) override;
  /// Not offered: ResourceSystemNotSupportedException.
  EnumeratorPtr AddAsync(const WeakObject& owner, const std::string& key, const AnyResource& value) override;
  std::shared_ptr<ICacheGettingOperation<AnyResource>> GetAsync(const WeakObject& owner, const std::string& key) override;
  /// Prunes gone owners from every entry and lists the keys left without any.
  std::vector<std::string> GetUnusedResourceNames() override;
  std::vector<std::string> GetOwnerResourcesNames(const WeakObject& owner) const override;
  Released ReleaseAllResources() override;
  Released ReleaseResource(const WeakObject& owner, const std::string& uri) override;
  Released ReleaseResources(const WeakObject& owner, const std::vector<std::string>& uris) override;
  Released ForceReleaseResource(const std::string& uri) override;
  Released ForceReleaseResources(const std::vector<std::string>& uris) override;
  Released ReleaseAllOwnerResources(const WeakObject& owner) override;
  Released ReleaseUnusedResources() override;

  /// The owners recorded for a key (live or not); for inspection.
  std::vector<WeakObject> OwnersOf(const std::string& key) const;

 private:
  Released ReleaseKeys(const WeakObject& owner, const std::vector<std::string>& keys, bool forced);

  std::unordered_map<std::string, ResourceReferenceInfo> _assets;
};

}  // namespace game::resources
