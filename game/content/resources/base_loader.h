#pragma once
// The base of the library's loaders. A loader checks that it can build the requested type, answers
// cached addresses at once from its memory cache (the owner becomes one of the resource's owners),
// and otherwise shares one worker per address among all owners, with one operation per owner. When
// the worker completes, the loader builds the resource, completes every operation in registration
// order, lets the queue go on and disposes of the worker.
//
// A worker serves one resource type: a request for a pending address with another type gets an
// operation completed with a ResourceSystemException (it could never be completed otherwise).
//
// Main thread only. Loaders are shared objects; workers and operations hold them weakly.
#include <memory>
#include <string>

#include "game/content/resources/bundles_memory_cache.h"
#include "game/content/resources/cache.h"
#include "game/content/resources/coroutine_manager.h"
#include "game/content/resources/resource_exceptions.h"
#include "game/content/resources/resource_loader.h"
#include "game/content/resources/resource_worker.h"
#include "game/content/resources/workers_queue.h"

namespace game::resources {

namespace detail {
inline AnyResource ToAny(const AnyResource& r) { return r; }
template <class T>
AnyResource ToAny(const std::shared_ptr<T>& r) {
  return AnyResource::Of(r);
}
}  // namespace detail

template <class TWorker, class TCache>
class BaseLoader : public virtual IResourceLoader, public std::enable_shared_from_this<BaseLoader<TWorker, TCache>> {
 public:
  BaseLoader(std::string supportsMask, ICoroutineManager* coroutineManager)
      : _coroutineManager(coroutineManager), supportsMask_(std::move(supportsMask)) {}

  void OnRegisteredToResourceStorage(ResourceStorage* storage, WorkersQueue* queue,
                                     ErrorCallback onResourceLoadError) override {
    _resourceStorage = storage;
    if (auto* bundles = dynamic_cast<BundlesMemoryCache*>(_memoryCache.get())) bundles->SetResourceStorage(storage);
    _workersQueue = queue;
    _onResourceLoadError = std::move(onResourceLoadError);
  }

  LoadingOperationPtr CreateLoadingWorkerAsync(const ResourceType& type, const WeakObject& owner,
                                               const std::string& uri) override {
    ValidateInputData(type, uri);
    if (IsCached(uri)) return type.makeCompleted(owner, uri, GetCachedResource(type, owner, uri));
    if (!_workersQueue) throw ResourceSystemException("The loader is not registered with a storage");
    std::shared_ptr<TWorker> worker = FindExistWorker(uri);
    if (!worker) {
      worker = CreateWorker(type, uri);
      _workersQueue->AddToQueue(worker);
    } else if (worker->RequestedType() != type.type) {
      return type.makeFailed(owner, uri,
                             std::make_exception_ptr(ResourceSystemException(
                                 "Resource " + uri + " is already loading as another type than " + type.fullName)));
    }
    if (LoadingOperationPtr existing = worker->GetLoadingOperationByOwner(owner)) return existing;
    std::weak_ptr<TWorker> weakWorker = worker;
    std::weak_ptr<BaseLoader> weakLoader = this->weak_from_this();
    LoadingOperationPtr op = type.makeOperation(owner, uri, [weakWorker, weakLoader](const LoadingOperationPtr& o) {
      auto loader = weakLoader.lock();
      auto w = weakWorker.lock();
      if (loader && w) loader->HandleLoadingCancel(*w, o);
      else if (o && !o->IsCompleted()) o->LoadingCanceled();
    });
    worker->RegisterLoadingOperation(op);
    return op;
  }

  const std::string& SupportsMask() const override { return supportsMask_; }
  bool IsCached(const std::string& uri) override { return _memoryCache && _memoryCache->Contains(uri); }

  ReleasedResources ReleaseAllFromCache(bool destroy) override {
    return DestroyReleasedResourcesIfNeed(_memoryCache->ReleaseAllResources(), destroy);
  }
  ReleasedResources ReleaseFromCache(const WeakObject& owner, const std::string& uri, bool destroy) override {
    return DestroyReleasedResourcesIfNeed(_memoryCache->ReleaseResource(owner, uri), destroy);
  }
  ReleasedResources ForceReleaseFromCache(const std::string& uri, bool destroy) override {
    return DestroyReleasedResourcesIfNeed(_memoryCache->ForceReleaseResource(uri), destroy);
  }
  ReleasedResources ReleaseAllOwnerResourcesFromCache(const WeakObject& owner, bool destroy) override {
    return DestroyReleasedResourcesIfNeed(_memoryCache->ReleaseAllOwnerResources(owner), destroy);
  }
  ReleasedResources ReleaseUnusedFromCache(bool destroy) override {
    return DestroyReleasedResourcesIfNeed(_memoryCache->ReleaseUnusedResources(), destroy);
  }

  /// The completion callback handed to workers.
  void HandleLoadingComplete(const ResourceType& type, IResourceWorker& worker) {
    auto keep = this->shared_from_this();
    const Error error = worker.Error();
    if (error && _onResourceLoadError) _onResourceLoadError(error);
    AnyResource resource;
    if (!error && !worker.IsLoadingCanceled()) resource = GetResourceFromWorker(type, static_cast<TWorker&>(worker));
    const std::vector<LoadingOperationPtr> ops = worker.LoadingOperations();
    for (const LoadingOperationPtr& op : ops)
      op->LoadingComplete(ResourceLoadedEventArgsAny{worker.Uri(), resource, error, worker.IsLoadingCanceled()});
    if (_workersQueue) _workersQueue->LoadingComplete(&worker);
    worker.Dispose();
  }

  ICache<TCache>* memoryCache() const { return _memoryCache.get(); }

 protected:
  /// The queued or running worker that serves this request address, or none. By default the
  /// worker whose own address is the request address.
  virtual std::shared_ptr<TWorker> FindExistWorker(const std::string& uri) {
    return _workersQueue->template GetExistResourceWorker<TWorker>(uri);
  }
  virtual void CustomDestroyLogic(const std::string& uri, const AnyResource& resource) { DestroyResource(uri, resource); }
  virtual AnyResource GetCachedResource(const ResourceType& type, const WeakObject& owner, const std::string& uri) = 0;
  virtual void ValidateInputData(const ResourceType& type, const std::string& uri) = 0;
  virtual std::shared_ptr<TWorker> CreateWorker(const ResourceType& type, const std::string& uri) = 0;
  virtual AnyResource GetResourceFromWorker(const ResourceType& type, TWorker& worker) = 0;

  ReleasedResources DestroyReleasedResourcesIfNeed(const typename ICache<TCache>::Released& released, bool destroy) {
    ReleasedResources result;
    for (const auto& [uri, value] : released) {
      AnyResource resource = detail::ToAny(value);
      if (!resource) continue;
      if (destroy) {
        CustomDestroyLogic(uri, resource);
        result[uri] = AnyResource();
      } else {
        result[uri] = resource;
      }
    }
    return result;
  }

  /// The completion callback for a worker of this type, holding the loader weakly.
  std::function<void(IResourceWorker&)> CompletionFor(const ResourceType& type) {
    std::weak_ptr<BaseLoader> weak = this->weak_from_this();
    const ResourceType* t = &type;  // descriptors are static
    return [weak, t](IResourceWorker& w) {
      if (auto loader = weak.lock()) loader->HandleLoadingComplete(*t, w);
    };
  }

  ICoroutineManager* _coroutineManager;
  ResourceStorage* _resourceStorage = nullptr;
  WorkersQueue* _workersQueue = nullptr;
  ErrorCallback _onResourceLoadError;
  std::shared_ptr<ICache<TCache>> _memoryCache;

 private:
  void HandleLoadingCancel(IResourceWorker& worker, const LoadingOperationPtr& op) { worker.UnregisterLoadingOperation(op); }

  std::string supportsMask_;
};

/// A BaseLoader whose constructor sets the memory cache.
template <class TWorker, class TCache>
class AbstractMemoryCachedLoader : public BaseLoader<TWorker, TCache> {
 public:
  AbstractMemoryCachedLoader(std::string supportsMask, ICoroutineManager* coroutineManager,
                             std::shared_ptr<ICache<TCache>> memoryCache)
      : BaseLoader<TWorker, TCache>(std::move(supportsMask), coroutineManager) {
    this->_memoryCache = std::move(memoryCache);
  }
};

}  // namespace game::resources
