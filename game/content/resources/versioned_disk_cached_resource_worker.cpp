/*
 * Runs one load of a versioned file, either as a read from the file cache or as the inherited web
 * download, with the form fixed by the constructor used. LoadProcess branches on that form, and
 * FireComplete hands the finished worker to this class's own callback. Dispose clears the
 * callback, the entry and the bytes, so results have to be taken before it.
 */
#include "game/content/resources/versioned_disk_cached_resource_worker.h"

#include <stdexcept>

namespace game::resources {

// The base gets no callback in either constructor; completion goes through _onLoadingComplete
// instead.
VersionedDiskCachedResourceWorker::VersionedDiskCachedResourceWorker(std::string uri, AssetFileInfo assetInfo,
                                                                     std::shared_ptr<FileCache> fileCache,
                                                                     CompleteCallback callback,
                                                                     ICoroutineManager* coroutineManager,
                                                                     std::type_index requestedType)
    : WebRequestWorker(std::move(uri), nullptr, coroutineManager, nullptr, std::nullopt, requestedType),
      AssetInfo_(std::move(assetInfo)),
      _fileCache(std::move(fileCache)),
      _isLoadFromFileCache(true),
      _onLoadingComplete(std::move(callback)) {}

VersionedDiskCachedResourceWorker::VersionedDiskCachedResourceWorker(
    AssetFileInfo assetInfo, std::string uri, CompleteCallback callback, ICoroutineManager* coroutineManager,
    IAntiCacheUrlResolver* antiCacheUrlResolver, std::optional<WebRequestSettings> webRequestSettings,
    std::type_index requestedType)
    : WebRequestWorker(std::move(uri), nullptr, coroutineManager, antiCacheUrlResolver, std::move(webRequestSettings),
                       requestedType),
      AssetInfo_(std::move(assetInfo)),
      _isLoadFromFileCache(false),
      _onLoadingComplete(std::move(callback)) {}

EnumeratorPtr VersionedDiskCachedResourceWorker::LoadProcess() {
  if (!_isLoadFromFileCache) return WebRequestWorker::LoadProcess();
  // shared_from_this needs the worker to be owned by a shared_ptr already. The pointer is passed
  // by value and kept in the coroutine, so the worker outlives the suspended read.
  return LoadProcessFromFileCache(std::static_pointer_cast<VersionedDiskCachedResourceWorker>(shared_from_this()));
}

Enumerator VersionedDiskCachedResourceWorker::LoadProcessFromFileCache(
    std::shared_ptr<VersionedDiskCachedResourceWorker> self) {
  // The cache is also null after Dispose; FireComplete then finds no callback and does nothing.
  if (!self->_fileCache) {
    self->SetError(std::make_exception_ptr(std::runtime_error("Caching object is null")));
    self->FireComplete();
    co_return;
  }
  // An exception thrown here leaves the coroutine before FireComplete is reached.
  std::shared_ptr<ICacheGettingOperation<std::shared_ptr<ByteArray>>> getting =
      self->_fileCache->GetAsync(WeakObject(), self->Uri());
  co_yield getting->StartProcess();
  // Stored before completion fires, because the callback reads the bytes through LoadedData.
  self->fromCache_ = getting->Result();
  self->FireComplete();
}

void VersionedDiskCachedResourceWorker::FireComplete() {
  if (_onLoadingComplete) {
    // The local copy keeps the running function alive if the callback disposes this worker, which
    // clears the member.
    CompleteCallback callback = _onLoadingComplete;
    callback(*this);
  }
}

void VersionedDiskCachedResourceWorker::Dispose() {
  WebRequestWorker::Dispose();
  fromCache_.reset();
  AssetInfo_ = AssetFileInfo();
  _fileCache.reset();
  _onLoadingComplete = nullptr;
}

}  // namespace game::resources
