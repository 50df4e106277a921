/*
 * Keeps bundles in a map and hands them back to the caller on release. Releases by key, normal or
 * forced, meet in ReleaseKeys, which asks IsNeededByPendingLoad about each cached key before
 * taking the bundle out. Releasing a cached key therefore needs a resource storage to be set
 * first, while adding and reading work without one.
 */
#include "game/content/resources/bundles_memory_cache.h"

#include "engine/core/log.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_exceptions.h"
#include "game/content/resources/resource_storage.h"

namespace game::resources {

std::vector<std::string> BundlesMemoryCache::GetAllResorceNames() const {
  std::vector<std::string> keys;
  for (const auto& [k, v] : _bundles) keys.push_back(k);
  return keys;
}

void BundlesMemoryCache::Add(const WeakObject&, const std::string& key, const Bundle& value) {
  // An existing entry wins: a second Add under the same key leaves the first bundle in place and
  // ignores the new one.
  _bundles.try_emplace(key, value);
}

BundlesMemoryCache::Bundle BundlesMemoryCache::Get(const WeakObject&, const std::string& key) {
  auto it = _bundles.find(key);
  if (it == _bundles.end()) throw ResourceMemoryCacheException("Missing bundle in cache. Bundle name: " + key);
  return it->second;
}

EnumeratorPtr BundlesMemoryCache::AddAsync(const WeakObject&, const std::string&, const Bundle&) {
  throw ResourceSystemNotSupportedException();
}

std::shared_ptr<ICacheGettingOperation<BundlesMemoryCache::Bundle>> BundlesMemoryCache::GetAsync(const WeakObject&,
                                                                                                 const std::string&) {
  throw ResourceSystemNotSupportedException();
}

bool BundlesMemoryCache::IsNeededByPendingLoad(const std::string& key) const {
  if (!_resourceStorage) throw NullReferenceException("The bundles cache has no storage");
  auto loader = _resourceStorage->GetResourceLoader<IBundleDependentWorkers>();
  if (!loader) throw NullReferenceException("No asset-from-bundle loader is registered");
  return loader->HasWorkersDependentOnAssetBundle(key);
}

BundlesMemoryCache::Released BundlesMemoryCache::ReleaseKeys(const std::vector<std::string>& keys) {
  Released released;
  for (const std::string& key : keys) {
    auto it = _bundles.find(key);
    // Absent keys are skipped before the storage is consulted. A key listed twice, as in {"a",
    // "a"}, is released once, because the second pass finds no entry.
    if (it == _bundles.end()) continue;
    if (IsNeededByPendingLoad(key)) continue;
    Bundle bundle = std::move(it->second);
    _bundles.erase(it);
    // A null bundle leaves the cache but is not reported in the result.
    if (!bundle) continue;
    if (released.count(key)) {
      eng::Log::Error("Removing resource with the same key = " + key);
      continue;
    }
    released.emplace(key, std::move(bundle));
  }
  return released;
}

}  // namespace game::resources
