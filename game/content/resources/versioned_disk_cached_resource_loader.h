#pragma once
// The loader of files a server publishes in numbered versions. Its file manifest names each file
// with its current version; a request uri mask + "://" + name becomes the key mask + "://" +
// name.version.ext, under which the resource sits in the memory cache and the bytes in the disk
// cache. A request is answered from memory, else from the disk cache, else downloaded from the
// server URL with the versioned name appended directly (no separator is inserted). After every
// completed load the file's older versions leave both caches (memory entries only when no live
// owner holds them). Resources are built by the data creators registered on the loader.
//
// A second request for a name while its first load runs joins that worker (found by its key), so
// the file is read or downloaded once and one resource is made and cached.
//
// The library's FileCaching has no asynchronous read: with it, a file that is on disk but not in
// memory loads only through LoadResourceImmediately; the asynchronous path completes with that
// error. Main thread only; workers run on the library's routine scheduler.
#include <memory>
#include <string>
#include <vector>

#include "game/content/resources/asset_files_manifest.h"
#include "game/content/resources/base_loader.h"
#include "game/content/resources/data_creators.h"
#include "game/content/resources/versioned_disk_cached_resource_worker.h"

namespace game::resources {

class VersionedDiskCachedResourceLoader final : public AbstractMemoryCachedLoader<VersionedDiskCachedResourceWorker, AnyResource>,
                                                public IFileManifestLoader {
 public:
  using FileCache = VersionedDiskCachedResourceWorker::FileCache;
  static constexpr int kMemoryCacheCapacity = 200;

  /// Makes a ResourceMemoryCache and a FileCaching on `diskCacheFolder`.
  VersionedDiskCachedResourceLoader(const std::string& diskCacheFolder, std::string serverUrl,
                                    ICoroutineManager* coroutineManager,
                                    std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver, std::string supportsMask);
  VersionedDiskCachedResourceLoader(std::string serverUrl, std::shared_ptr<FileCache> fileCache,
                                    std::shared_ptr<ICache<AnyResource>> memoryCache, ICoroutineManager* coroutineManager,
                                    std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver, std::string supportsMask);

  AssetFilesManifest Manifest;
  std::shared_ptr<IAntiCacheUrlResolver> AntiCacheUrlResolver;

  void RegisterResourceCreator(std::shared_ptr<IResourceDataCreator> creator) {
    _resourceDataCreators.push_back(std::move(creator));
  }
  bool HasResource(const std::string& name) const override { return Manifest.HasResource(name); }

  /// False for a name the manifest does not list.
  bool IsCached(const std::string& uri) override;
  /// No map for a name the manifest does not list.
  ReleasedResources ReleaseFromCache(const WeakObject& owner, const std::string& uri, bool destroy) override;
  /// In memory or on disk; AssetInFileManifestMissingException for an unlisted name.
  bool CanLoadResourceImmediately(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  /// From memory (the owner added), else from disk (made, cached for the owner); otherwise
  /// ResourceSystemException "Asset {0} not cached in memory or disk".
  AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                      const std::string& uri) override;
  void DestroyResource(const std::string& uri, const AnyResource& resource) override;

  void RemoveOldResourcesFromDiskCache();
  void RemoveOldResourceFromDiskCache(const AssetFileInfo& entry);
  /// The entry of the name part of `resourceName`, when the manifest lists it.
  void RemoveOldResourceFromDiskCache(const std::string& resourceName);
  void RemoveAllResourcesFromDiskCache();

  /// mask + "://" + the entry's versioned name.
  std::string KeyFor(const AssetFileInfo& entry) const;
  const std::shared_ptr<FileCache>& fileCaching() const { return _fileCaching; }

 protected:
  AnyResource GetCachedResource(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  void ValidateInputData(const ResourceType&, const std::string&) override {}
  std::shared_ptr<VersionedDiskCachedResourceWorker> FindExistWorker(const std::string& uri) override;
  std::shared_ptr<VersionedDiskCachedResourceWorker> CreateWorker(const ResourceType& type,
                                                                  const std::string& uri) override;
  AnyResource GetResourceFromWorker(const ResourceType& type, VersionedDiskCachedResourceWorker& worker) override;

 private:
  AnyResource Create(const ResourceType& type, const std::shared_ptr<ByteArray>& bytes);

  std::string _serverUrl;
  std::shared_ptr<FileCache> _fileCaching;
  std::vector<std::shared_ptr<IResourceDataCreator>> _resourceDataCreators;
};

}  // namespace game::resources
