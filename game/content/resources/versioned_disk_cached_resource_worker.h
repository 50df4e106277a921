#pragma once
// The worker of the versioned disk-cached loader: it reads one versioned file from the disk cache
// through the cache's asynchronous read, or downloads it like WebRequestWorker. Its own completion
// callback replaces the web worker's. The library's own FileCaching has no asynchronous read, so
// with it the file-cache form ends through the routine's error handler with that error.
#include <functional>
#include <memory>
#include <optional>

#include "game/content/resources/asset_files_manifest.h"
#include "game/content/resources/cache.h"
#include "game/content/resources/web_request_worker.h"

namespace game::resources {

class VersionedDiskCachedResourceWorker final : public WebRequestWorker {
 public:
  using FileCache = ICache<std::shared_ptr<ByteArray>>;

  /// File-cache form: `uri` is the cache key.
  VersionedDiskCachedResourceWorker(std::string uri, AssetFileInfo assetInfo, std::shared_ptr<FileCache> fileCache,
                                    CompleteCallback callback, ICoroutineManager* coroutineManager,
                                    std::type_index requestedType = typeid(void));
  /// Download form: `uri` is the download URL.
  VersionedDiskCachedResourceWorker(AssetFileInfo assetInfo, std::string uri, CompleteCallback callback,
                                    ICoroutineManager* coroutineManager, IAntiCacheUrlResolver* antiCacheUrlResolver,
                                    std::optional<WebRequestSettings> webRequestSettings,
                                    std::type_index requestedType = typeid(void));

  const AssetFileInfo& AssetInfo() const { return AssetInfo_; }
  /// The bytes read or downloaded.
  const std::shared_ptr<ByteArray>& LoadedData() const {
    return _isLoadFromFileCache ? fromCache_ : WebRequestWorker::LoadedData();
  }
  bool isLoadFromFileCache() const { return _isLoadFromFileCache; }
  void Dispose() override;

 protected:
  void FireComplete() override;
  EnumeratorPtr LoadProcess() override;

 private:
  static Enumerator LoadProcessFromFileCache(std::shared_ptr<VersionedDiskCachedResourceWorker> self);

  AssetFileInfo AssetInfo_;
  std::shared_ptr<FileCache> _fileCache;
  bool _isLoadFromFileCache;
  CompleteCallback _onLoadingComplete;
  std::shared_ptr<ByteArray> fromCache_;
};

}  // namespace game::resources
