/*
 * Connects bundle addresses to manifest records, creates the matching download or folder worker,
 * and decides whether a released bundle may be unloaded. An asynchronous request is validated
 * against the manifest before the cache is asked or a worker is created, so BundleFor normally
 * finds its record. Synchronous loading only serves bundles that are already cached.
 */
#include "game/content/resources/bundles_loaders.h"

#include "engine/core/log.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_storage.h"
#include "game/content/resources/url_helper.h"

namespace game::resources {

template <class TWorker>
void BundlesLoaderBase<TWorker>::ValidateInputData(const ResourceType&, const std::string& uri) {
  const std::string name = UrlHelper::GetResourceName(uri);
  // Only the name taken from the address is checked; the requested type plays no part.
  if (!Manifest->BundleInfos.Contains(name))
    throw ResourceSystemException("Manifest not contains bundle with name:" + name);
}

template <class TWorker>
BundleInfoPtr BundlesLoaderBase<TWorker>::BundleFor(const std::string& uri) const {
  const std::string name = UrlHelper::GetResourceName(uri);
  const BundleInfoPtr* info = Manifest->BundleInfos.Find(name);
  if (!info) throw KeyNotFoundException(name);
  return *info;
}

template <class TWorker>
void BundlesLoaderBase<TWorker>::DestroyResource(const std::string& uri, const AnyResource& resource) {
  auto bundle = resource.As<eng::AssetBundle>();
  // A resource that is not an asset bundle is left alone without an error.
  if (!bundle) return;
  if (!this->_resourceStorage) throw NullReferenceException("The bundles loader is not registered with a storage");
  auto dependent = this->_resourceStorage->template GetResourceLoader<IBundleDependentWorkers>();
  // A missing dependent loader is an error rather than "no dependents", because nothing else here
  // can tell whether the bundle is still needed.
  if (!dependent) throw NullReferenceException("No asset-from-bundle loader is registered");
  // Workers still reading from this bundle keep it loaded; unloading it now would take it away in
  // the middle of their work.
  if (dependent->HasWorkersDependentOnAssetBundle(uri)) return;
  bundle->Unload(false);
}

// The template members are defined in this source file, so other sources can link against them
// only for the worker types instantiated here; a new worker type needs its own line.
template class BundlesLoaderBase<LocalFolderBundleWorker>;
template class BundlesLoaderBase<WebRequestBundleWorker>;

AnyResource LocalFolderBundlesLoader::LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                                              const std::string& uri) {
  // Callers that catch this should note the type: the web loader throws ResourceSystemException in
  // the same situation.
  if (!IsCached(uri)) throw InvalidOperationException("Cannot load WebRequest synchronously");
  return GetCachedResource(type, owner, uri);
}

std::shared_ptr<LocalFolderBundleWorker> LocalFolderBundlesLoader::CreateWorker(const ResourceType& type,
                                                                                const std::string& uri) {
  // The type is passed on so that a later request for the same pending address with another type
  // can be recognised and failed.
  return std::make_shared<LocalFolderBundleWorker>(_localFolder, uri, BundleFor(uri), CompletionFor(type),
                                                   _coroutineManager, type.type);
}

AnyResource WebRequestBundlesLoader::LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                                             const std::string& uri) {
  if (!IsCached(uri)) throw ResourceSystemException("Cannot load WebRequest synchronously");
  return GetCachedResource(type, owner, uri);
}

std::shared_ptr<WebRequestBundleWorker> WebRequestBundlesLoader::CreateWorker(const ResourceType& type,
                                                                              const std::string& uri) {
  eng::Log::Info("uri=" + uri);
  // The worker receives a raw resolver pointer, so AntiCacheUrlResolver must stay alive until the
  // worker has built its URL; with none set, the URL is used as built.
  return std::make_shared<WebRequestBundleWorker>(_serverUrl, uri, BundleFor(uri), CompletionFor(type),
                                                  _coroutineManager, AntiCacheUrlResolver.get(), _webRequestSettings,
                                                  type.type);
}

}  // namespace game::resources
