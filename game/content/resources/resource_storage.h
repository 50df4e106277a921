#pragma once
// The resource library's single entry point. Callers ask for a resource of a type by address on
// behalf of an owner; the storage validates the request, picks the loader through its loader
// choice resolver and hands back the loader's loading operation. Resources stay in the loaders'
// memory caches, counted by owner, until released.
//
// Errors never leave the storage (IsResourceCached excepted): each operation hands what it meets
// to the internal-error callback (or, with none, the engine log) and returns false, none or
// nothing. Download failures are not internal errors: the loaders give them to the load-error
// callback and complete the operations with them.
//
// Main thread only; nothing is locked. After Dispose every operation fails (logged).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/content/resources/loader_choice_resolvers.h"
#include "game/content/resources/loading_operation.h"
#include "game/content/resources/resource_exceptions.h"
#include "game/content/resources/resource_loader.h"
#include "game/content/resources/workers_queue.h"
#include "game/core/type_name.h"

namespace game::resources {

class ResourceStorage {
 public:
  ResourceStorage(int maxSimultaneousResouceLoadings, std::unique_ptr<ILoaderChoiceResolver> loaderChoiceResolverOverride,
                  ErrorCallback onInternalError, ErrorCallback onResourceLoadError);
  /// With a SimpleListLoaderChoiceResolver.
  ResourceStorage(int maxSimultaneousResouceLoadings, ErrorCallback onInternalError, ErrorCallback onResourceLoadError);
  /// Disposes first when not disposed.
  ~ResourceStorage();
  ResourceStorage(const ResourceStorage&) = delete;
  ResourceStorage& operator=(const ResourceStorage&) = delete;

  void RegisterResourceLoader(const ResourceLoaderPtr& loader);
  template <class L>
  bool IsLoaderRegistered();
  /// The first registered loader that is an L; none (reported) when there is none.
  template <class L>
  std::shared_ptr<L> GetResourceLoader();
  template <class L>
  std::vector<std::shared_ptr<L>> GetResourceLoaders();

  /// Throws the validation or resolution error to the caller.
  bool IsResourceCached(const std::string& url);
  template <class T>
  bool CanLoadResourceImmediately(const WeakObject& owner, const std::string& url) {
    return Guard(false, [&] {
      std::string resolved;
      return ResolveFor(owner, url, resolved)->CanLoadResourceImmediately(ResourceType::Of<T>(), owner, resolved);
    });
  }
  template <class T>
  std::shared_ptr<T> LoadResourceImmediately(const WeakObject& owner, const std::string& url) {
    return Guard(std::shared_ptr<T>(), [&] {
      std::string resolved;
      return ResolveFor(owner, url, resolved)->LoadResourceImmediately(ResourceType::Of<T>(), owner, resolved).template As<T>();
    });
  }
  /// The loader's operation, or none (the error reported).
  template <class T>
  std::shared_ptr<ILoadingOperation<T>> LoadResource(const WeakObject& owner, const std::string& url) {
    return std::dynamic_pointer_cast<ILoadingOperation<T>>(LoadResource(ResourceType::Of<T>(), owner, url));
  }
  /// The same with callbacks; an impossible request is reported to actionOnLoad (completed with
  /// an ImpossibleToLoadResourceException) and to the load-error callback.
  template <class T>
  void LoadResource(const WeakObject& owner, const std::string& url,
                    typename ILoadingOperation<T>::LoadedCallback actionOnLoad,
                    typename ILoadingOperation<T>::StepCallback actionOnStep);

  void CancelAllRequests(const WeakObject& owner);
  void ForceReleaseFromCache(const std::string& url, bool destroy);
  void ReleaseFromCache(const WeakObject& owner, const std::string& url, bool destroy);
  void ReleaseAllOwnerResourcesFromCache(const WeakObject& owner, bool destroy);
  /// Every loader drops the resources no live owner holds. Memory is reference counted, so there
  /// is nothing to collect: `forceCollect` changes nothing.
  void UnloadUnusedResources(bool forceCollect, bool destroyResources);
  void UnloadAll();
  void Dispose();
  bool isDisposed() const { return _isDisposed; }

  /// The storage's queue (none once disposed).
  WorkersQueue* workersQueue() const { return _workersQueue.get(); }

  LoadingOperationPtr LoadResource(const ResourceType& type, const WeakObject& owner, const std::string& url);

 private:
  /// Runs `body`; an error goes to the internal error and gives `neutral`.
  template <class R, class F>
  R Guard(R neutral, F&& body) {
    try {
      return body();
    } catch (...) {
      InternalError(std::current_exception());
      return neutral;
    }
  }
  template <class F>
  void GuardVoid(F&& body) {
    try {
      body();
    } catch (...) {
      InternalError(std::current_exception());
    }
  }
  void InternalError(const Error& error);
  void ReportLoaderNotFound(const std::string& typeName);
  static void ValidateOwner(const WeakObject& owner);
  static void ValidateUrl(const std::string& url);
  ResourceLoaderPtr ResolveFor(const WeakObject& owner, const std::string& url, std::string& resolved);
  ResourceLoaderPtr Resolve(const std::string& url, std::string& resolved);

  std::vector<ResourceLoaderPtr> _loaders;
  bool _isDisposed = false;
  std::unique_ptr<ILoaderChoiceResolver> _loaderChoiceResolver;
  std::unique_ptr<WorkersQueue> _workersQueue;
  ErrorCallback _onInternalError;
  ErrorCallback _onResourceLoadError;
};

// ---------------------------------------------------------------------------------------------

template <class L>
bool ResourceStorage::IsLoaderRegistered() {
  for (const ResourceLoaderPtr& l : _loaders)
    if (std::dynamic_pointer_cast<L>(l)) return true;
  return false;
}

template <class L>
std::shared_ptr<L> ResourceStorage::GetResourceLoader() {
  try {
    for (const ResourceLoaderPtr& l : _loaders)
      if (auto typed = std::dynamic_pointer_cast<L>(l)) return typed;
  } catch (...) {
    InternalError(std::current_exception());
  }
  ReportLoaderNotFound(TypeFullName<L>());
  return nullptr;
}

template <class L>
std::vector<std::shared_ptr<L>> ResourceStorage::GetResourceLoaders() {
  std::vector<std::shared_ptr<L>> found;
  for (const ResourceLoaderPtr& l : _loaders)
    if (auto typed = std::dynamic_pointer_cast<L>(l)) found.push_back(typed);
  if (found.empty()) ReportLoaderNotFound(TypeFullName<L>());
  return found;
}

template <class T>
void ResourceStorage::LoadResource(const WeakObject& owner, const std::string& url,
                                   typename ILoadingOperation<T>::LoadedCallback actionOnLoad,
                                   typename ILoadingOperation<T>::StepCallback actionOnStep) {
  std::shared_ptr<ILoadingOperation<T>> op = LoadResource<T>(owner, url);
  if (!op) {
    const std::string message =
        "ResourceType:" + TypeFullName<T>() + " Owner:" + owner.ToString() + " Url:" + url;
    if (actionOnLoad)
      actionOnLoad(ResourceLoadedEventArgs<T>::CompletedError(
          url, std::make_exception_ptr(ImpossibleToLoadResourceException(message))));
    if (_onResourceLoadError) _onResourceLoadError(std::make_exception_ptr(ImpossibleToLoadResourceException(message)));
    return;
  }
  if (actionOnLoad) {
    if (op->Error()) {
      actionOnLoad(ResourceLoadedEventArgs<T>::CompletedError(url, op->Error()));
      return;
    }
    if (op->IsCompleted()) {
      actionOnLoad(ResourceLoadedEventArgs<T>::CompletedSuccess(url, op->Resource()));
      return;
    }
    op->SetOnResourceLoaded(std::move(actionOnLoad));
  }
  if (actionOnStep) op->SetOnLoadStep(std::move(actionOnStep));
}

}  // namespace game::resources
