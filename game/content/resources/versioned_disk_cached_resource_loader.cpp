/*
 * Maps a request address through the manifest to one versioned key and uses that key for both the
 * memory and the disk cache. The immediate path looks in memory, then builds from disk bytes, and
 * throws when neither has the key. The asynchronous path goes through workers: FindExistWorker
 * looks for one already queued or running, CreateWorker picks a disk read or a download, and
 * GetResourceFromWorker turns the finished bytes into a resource, fills both caches and drops
 * older versions. The manifest and the creators have to be in place before requests are made.
 */
#include "game/content/resources/versioned_disk_cached_resource_loader.h"

#include "game/content/resources/file_caching.h"
#include "game/content/resources/resource_memory_cache.h"
#include "game/content/resources/url_helper.h"

namespace game::resources {

VersionedDiskCachedResourceLoader::VersionedDiskCachedResourceLoader(
    const std::string& diskCacheFolder, std::string serverUrl, ICoroutineManager* coroutineManager,
    std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver, std::string supportsMask)
    : VersionedDiskCachedResourceLoader(std::move(serverUrl), std::make_shared<FileCaching>(diskCacheFolder),
                                        std::make_shared<ResourceMemoryCache>(kMemoryCacheCapacity), coroutineManager,
                                        std::move(antiCacheUrlResolver), std::move(supportsMask)) {}

// Taking the caches from the caller allows a file cache that can read asynchronously, which the
// FileCaching made by the other constructor cannot.
VersionedDiskCachedResourceLoader::VersionedDiskCachedResourceLoader(
    std::string serverUrl, std::shared_ptr<FileCache> fileCache, std::shared_ptr<ICache<AnyResource>> memoryCache,
    ICoroutineManager* coroutineManager, std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver,
    std::string supportsMask)
    : AbstractMemoryCachedLoader(std::move(supportsMask), coroutineManager, std::move(memoryCache)),
      AntiCacheUrlResolver(std::move(antiCacheUrlResolver)),
      _serverUrl(std::move(serverUrl)),
      _fileCaching(std::move(fileCache)) {}

std::string VersionedDiskCachedResourceLoader::KeyFor(const AssetFileInfo& entry) const {
  return UrlHelper::GetUriWithPrefix(SupportsMask(), entry.GetVersionedResourceName());
}

bool VersionedDiskCachedResourceLoader::IsCached(const std::string& uri) {
  const std::string name = UrlHelper::GetResourceName(uri);
  if (!Manifest.HasResource(name)) return false;
  return _memoryCache->Contains(KeyFor(Manifest.GetAssetByName(name)));
}

// Touches only the memory entry of the manifest's current version; the bytes on disk stay.
ReleasedResources VersionedDiskCachedResourceLoader::ReleaseFromCache(const WeakObject& owner, const std::string& uri,
                                                                      bool destroy) {
  const std::string name = UrlHelper::GetResourceName(uri);
  if (!Manifest.HasResource(name)) return {};
  return DestroyReleasedResourcesIfNeed(_memoryCache->ReleaseResource(owner, KeyFor(Manifest.GetAssetByName(name))),
                                        destroy);
}

bool VersionedDiskCachedResourceLoader::CanLoadResourceImmediately(const ResourceType&, const WeakObject&,
                                                                   const std::string& uri) {
  // The entry is fetched before either cache is asked, so an unlisted name throws here although
  // IsCached alone would answer false.
  const AssetFileInfo& entry = Manifest.GetAssetByName(UrlHelper::GetResourceName(uri));
  return IsCached(uri) || _fileCaching->Contains(KeyFor(entry));
}

AnyResource VersionedDiskCachedResourceLoader::Create(const ResourceType& type, const std::shared_ptr<ByteArray>& bytes) {
  // Creators are asked in registration order and the first that supports the type wins, so a later
  // one for the same type is not reached.
  for (const auto& c : _resourceDataCreators)
    if (c->Supports(type.type)) return c->Create(type.type, bytes);
  return {};
}

AnyResource VersionedDiskCachedResourceLoader::LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                                                       const std::string& uri) {
  const std::string name = UrlHelper::GetResourceName(uri);
  const std::string key = KeyFor(Manifest.GetAssetByName(name));
  // A memory entry of another type ends here with an empty resource; the disk is not tried for it.
  if (IsCached(uri)) return GetCachedResource(type, owner, uri);
  if (!_fileCaching->Contains(key)) throw ResourceSystemException("Asset " + name + " not cached in memory or disk");
  AnyResource resource = Create(type, _fileCaching->Get(owner, key));
  // Older versions are left in place on this path; among the loads, GetResourceFromWorker is the
  // one that drops them.
  _memoryCache->Add(owner, key, resource);
  return resource;
}

AnyResource VersionedDiskCachedResourceLoader::GetCachedResource(const ResourceType& type, const WeakObject& owner,
                                                                 const std::string& uri) {
  const std::string name = UrlHelper::GetResourceName(uri);
  if (!Manifest.HasResource(name)) return {};
  AnyResource r = _memoryCache->Get(owner, KeyFor(Manifest.GetAssetByName(name)));
  return r.type() == type.type ? r : AnyResource();
}

std::shared_ptr<VersionedDiskCachedResourceWorker> VersionedDiskCachedResourceLoader::FindExistWorker(
    const std::string& uri) {
  const std::string name = UrlHelper::GetResourceName(uri);
  if (!Manifest.HasResource(name)) return nullptr;
  const AssetFileInfo& entry = Manifest.GetAssetByName(name);
  // Workers are matched by name, version and extension rather than by Uri(), because CreateWorker
  // gives a disk worker the cache key and a download worker the server URL. A worker for version 3
  // is not joined once the manifest says 4.
  for (const auto* list : {&_workersQueue->GetAllWorkersInWaitingSate(), &_workersQueue->GetAllWorkersInProcessSate()})
    for (const ResourceWorkerPtr& w : *list) {
      auto v = std::dynamic_pointer_cast<VersionedDiskCachedResourceWorker>(w);
      if (v && v->AssetInfo().name == entry.name && v->AssetInfo().version == entry.version &&
          v->AssetInfo().ext == entry.ext)
        return v;
    }
  return nullptr;
}

std::shared_ptr<VersionedDiskCachedResourceWorker> VersionedDiskCachedResourceLoader::CreateWorker(
    const ResourceType& type, const std::string& uri) {
  const AssetFileInfo& entry = Manifest.GetAssetByName(UrlHelper::GetResourceName(uri));
  const std::string key = KeyFor(entry);
  if (_fileCaching->Contains(key))
    return std::make_shared<VersionedDiskCachedResourceWorker>(key, entry, _fileCaching, CompletionFor(type),
                                                               _coroutineManager, type.type);
  // The worker gets a raw pointer to the resolver, so the resolver has to stay alive for as long
  // as the worker may use it.
  return std::make_shared<VersionedDiskCachedResourceWorker>(entry, _serverUrl + entry.GetVersionedResourceName(),
                                                             CompletionFor(type), _coroutineManager,
                                                             AntiCacheUrlResolver.get(), std::nullopt, type.type);
}

AnyResource VersionedDiskCachedResourceLoader::GetResourceFromWorker(const ResourceType& type,
                                                                     VersionedDiskCachedResourceWorker& worker) {
  AnyResource resource = Create(type, worker.LoadedData());
  // Held by value, because the worker's Dispose resets its own entry.
  const AssetFileInfo entry = worker.AssetInfo();
  const std::string key = KeyFor(entry);
  // One resource is built and then added once per waiting operation, so all their owners share it
  // under the same key.
  for (const LoadingOperationPtr& op : worker.LoadingOperations()) _memoryCache->Add(op->Owner(), key, resource);
  _fileCaching->Add(WeakObject(), key, worker.LoadedData());
  // Comes last, so an exception while building or storing the new version leaves the older ones in
  // place.
  RemoveOldResourceFromDiskCache(entry);
  return resource;
}

void VersionedDiskCachedResourceLoader::DestroyResource(const std::string&, const AnyResource& resource) {
  // The creator is chosen by the resource's own type with the same first-match order as Create, so
  // a resource goes back to the creator that supports its type.
  for (const auto& c : _resourceDataCreators)
    if (c->Supports(resource.type())) {
      c->Destroy(resource);
      return;
    }
}

void VersionedDiskCachedResourceLoader::RemoveOldResourceFromDiskCache(const AssetFileInfo& entry) {
  if (entry.version <= 0) return;
  std::vector<std::string> keys;
  for (const std::string& old : entry.GetOldVersionedResourceName())
    keys.push_back(UrlHelper::GetUriWithPrefix(SupportsMask(), old));
  // Both caches use the same keys, so one list serves both.
  _memoryCache->ReleaseResources(WeakObject(), keys);
  _fileCaching->ReleaseResources(WeakObject(), keys);
}

void VersionedDiskCachedResourceLoader::RemoveOldResourceFromDiskCache(const std::string& resourceName) {
  const std::string name = UrlHelper::GetResourceName(resourceName);
  if (Manifest.HasResource(name)) RemoveOldResourceFromDiskCache(Manifest.GetAssetByName(name));
}

void VersionedDiskCachedResourceLoader::RemoveOldResourcesFromDiskCache() {
  for (const auto& [name, entry] : Manifest.Entries()) RemoveOldResourceFromDiskCache(entry);
}

// Clears the disk only; resources already in memory stay usable.
void VersionedDiskCachedResourceLoader::RemoveAllResourcesFromDiskCache() { _fileCaching->ReleaseAllResources(); }

}  // namespace game::resources
