/*
 * Routes each request to a loader: the owner and address are checked, the resolver picks the
 * loader and fills in the resolved address, and the loader is called with that address instead of
 * the caller's. Registration must come first, as it connects a loader to the shared workers queue
 * and makes it known to the resolver. The queue also marks the storage's life: Dispose resets it,
 * and operations that need it throw inside their guard once it is gone.
 */
#include "game/content/resources/resource_storage.h"

#include "engine/core/log.h"
#include "game/content/resources/platform_errors.h"

namespace game::resources {

ResourceStorage::ResourceStorage(int maxSimultaneousResouceLoadings,
                                 std::unique_ptr<ILoaderChoiceResolver> loaderChoiceResolverOverride,
                                 ErrorCallback onInternalError, ErrorCallback onResourceLoadError)
    : _loaderChoiceResolver(std::move(loaderChoiceResolverOverride)),
      _workersQueue(std::make_unique<WorkersQueue>(maxSimultaneousResouceLoadings)),
      _onInternalError(std::move(onInternalError)),
      _onResourceLoadError(std::move(onResourceLoadError)) {
  // A null override is accepted and replaced by the simple list resolver.
  if (!_loaderChoiceResolver) _loaderChoiceResolver = std::make_unique<SimpleListLoaderChoiceResolver>();
  // The resolver gets the address of the list, not a copy, so loaders registered later can be seen
  // through it. The list is declared before the resolver and therefore outlives it.
  _loaderChoiceResolver->Init(&_loaders);
}

ResourceStorage::ResourceStorage(int maxSimultaneousResouceLoadings, ErrorCallback onInternalError,
                                 ErrorCallback onResourceLoadError)
    : ResourceStorage(maxSimultaneousResouceLoadings, std::make_unique<SimpleListLoaderChoiceResolver>(),
                      std::move(onInternalError), std::move(onResourceLoadError)) {}

ResourceStorage::~ResourceStorage() {
  // The flag check matters because a second Dispose would find no queue in UnloadAll and log an
  // error.
  if (!_isDisposed) Dispose();
}

void ResourceStorage::InternalError(const Error& error) {
  if (_onInternalError) _onInternalError(error);
  else eng::Log::Exception(error);
}

void ResourceStorage::ReportLoaderNotFound(const std::string& typeName) {
  InternalError(std::make_exception_ptr(LoaderNotRegisteredException("Loader type not found type:" + typeName)));
}

void ResourceStorage::ValidateOwner(const WeakObject& owner) {
  if (owner.empty()) throw ResourceOwnerException();
}

void ResourceStorage::ValidateUrl(const std::string& url) {
  if (url.empty()) throw ResourceNameException();
}

ResourceLoaderPtr ResourceStorage::Resolve(const std::string& url, std::string& resolved) {
  ValidateUrl(url);
  if (!_loaderChoiceResolver) throw NullReferenceException("The storage has no loader choice resolver");
  return _loaderChoiceResolver->Resolve(url, resolved);
}

ResourceLoaderPtr ResourceStorage::ResolveFor(const WeakObject& owner, const std::string& url, std::string& resolved) {
  // The owner is checked before the address, so a request with both empty fails with
  // ResourceOwnerException.
  ValidateOwner(owner);
  return Resolve(url, resolved);
}

void ResourceStorage::RegisterResourceLoader(const ResourceLoaderPtr& loader) {
  GuardVoid([&] {
    if (!loader) throw NullReferenceException("parameter '_loader'");
    if (!_workersQueue) throw NullReferenceException("The storage has been disposed");
    // The loader is connected before it is listed: if this call throws, it is neither added nor
    // announced to the resolver. It receives the queue as a raw pointer and its own copy of the
    // load-error callback.
    loader->OnRegisteredToResourceStorage(this, _workersQueue.get(), _onResourceLoadError);
    _loaders.push_back(loader);
    _loaderChoiceResolver->NewLoaderRegistered(loader);
  });
}

bool ResourceStorage::IsResourceCached(const std::string& url) {
  std::string resolved;
  ResourceLoaderPtr loader = Resolve(url, resolved);
  return loader->IsCached(resolved);
}

LoadingOperationPtr ResourceStorage::LoadResource(const ResourceType& type, const WeakObject& owner,
                                                  const std::string& url) {
  // The none returned after an error passes through the typed overload's cast unchanged, which is
  // how the callback form recognises an impossible request.
  return Guard(LoadingOperationPtr(), [&] {
    std::string resolved;
    ResourceLoaderPtr loader = ResolveFor(owner, url, resolved);
    return loader->CreateLoadingWorkerAsync(type, owner, resolved);
  });
}

void ResourceStorage::CancelAllRequests(const WeakObject& owner) {
  GuardVoid([&] {
    ValidateOwner(owner);
    if (!_workersQueue) throw NullReferenceException("The storage has been disposed");
    _workersQueue->CancelAllRequests(owner);
  });
}

void ResourceStorage::ForceReleaseFromCache(const std::string& url, bool destroy) {
  GuardVoid([&] {
    std::string resolved;
    Resolve(url, resolved)->ForceReleaseFromCache(resolved, destroy);
  });
}

void ResourceStorage::ReleaseFromCache(const WeakObject& owner, const std::string& url, bool destroy) {
  GuardVoid([&] {
    std::string resolved;
    ResolveFor(owner, url, resolved)->ReleaseFromCache(owner, resolved, destroy);
  });
}

void ResourceStorage::ReleaseAllOwnerResourcesFromCache(const WeakObject& owner, bool destroy) {
  GuardVoid([&] {
    ValidateOwner(owner);
    // The loop walks a copy of the list, so a release that leads to a change in the registered
    // loaders cannot invalidate the iteration.
    for (const ResourceLoaderPtr& l : std::vector<ResourceLoaderPtr>(_loaders))
      l->ReleaseAllOwnerResourcesFromCache(owner, destroy);
  });
}

void ResourceStorage::UnloadUnusedResources(bool /*forceCollect*/, bool destroyResources) {
  GuardVoid([&] {
    for (const ResourceLoaderPtr& l : std::vector<ResourceLoaderPtr>(_loaders)) l->ReleaseUnusedFromCache(destroyResources);
  });
}

void ResourceStorage::UnloadAll() {
  GuardVoid([&] {
    if (!_workersQueue) throw NullReferenceException("The storage has been disposed");
    // Requests are cancelled before the caches are emptied, so pending loads are dealt with while
    // the loaders still hold their resources.
    _workersQueue->CancelAllRequests();
    for (const ResourceLoaderPtr& l : std::vector<ResourceLoaderPtr>(_loaders)) l->ReleaseAllFromCache(true);
  });
}

void ResourceStorage::Dispose() {
  // This must run first: it needs the queue, the loader list and the error callback, all of which
  // are dropped below.
  UnloadAll();
  _workersQueue.reset();
  // From here on, internal errors go to the engine log.
  _onInternalError = nullptr;
  _loaders.clear();
  _isDisposed = true;
}

}  // namespace game::resources
