#pragma once
// A resource loader as the storage sees it: it serves the addresses its resolver hands it, answers
// from its memory cache and shares one worker per address. The operations take the requested
// resource type as a ResourceType; the templates below are the typed forms.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/content/resources/any_resource.h"
#include "game/content/resources/loading_operation.h"
#include "game/content/resources/resource_type.h"
#include "game/content/resources/weak_object.h"

namespace game::resources {

class AssetBundleManifest;
class ResourceStorage;
class WorkersQueue;

/// What a release took out of a cache: address → resource (none once destroyed).
using ReleasedResources = std::map<std::string, AnyResource>;
using ErrorCallback = std::function<void(const Error&)>;

class IResourceLoader {
 public:
  virtual ~IResourceLoader() = default;
  virtual void OnRegisteredToResourceStorage(ResourceStorage* resourceStorege, WorkersQueue* workersQueue,
                                             ErrorCallback onResourceLoadError) = 0;
  virtual bool CanLoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                          const std::string& uri) = 0;
  virtual AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                              const std::string& uri) = 0;
  virtual LoadingOperationPtr CreateLoadingWorkerAsync(const ResourceType& type, const WeakObject& owner,
                                                       const std::string& uri) = 0;
  virtual bool IsCached(const std::string& uri) = 0;
  virtual ReleasedResources ReleaseAllFromCache(bool destroy) = 0;
  virtual ReleasedResources ReleaseFromCache(const WeakObject& owner, const std::string& uri, bool destroy) = 0;
  virtual ReleasedResources ForceReleaseFromCache(const std::string& uri, bool destroy) = 0;
  virtual ReleasedResources ReleaseAllOwnerResourcesFromCache(const WeakObject& owner, bool destroy) = 0;
  virtual ReleasedResources ReleaseUnusedFromCache(bool destroy) = 0;
  virtual void DestroyResource(const std::string& uri, const AnyResource& resource) = 0;
  virtual const std::string& SupportsMask() const = 0;

  template <class T>
  std::shared_ptr<ILoadingOperation<T>> CreateLoadingWorkerAsync(const WeakObject& owner, const std::string& uri) {
    return std::dynamic_pointer_cast<ILoadingOperation<T>>(CreateLoadingWorkerAsync(ResourceType::Of<T>(), owner, uri));
  }
};
using ResourceLoaderPtr = std::shared_ptr<IResourceLoader>;

/// A bundles loader (its manifest lists the assets of its bundles).
class IBundlesLoader : public virtual IResourceLoader {
 public:
  virtual bool IsResourceExistInBundles(const std::string& assetName) const = 0;
  /// The manifest of its bundles; none for a loader without one.
  virtual std::shared_ptr<AssetBundleManifest> GetManifest() const { return nullptr; }
};

/// A loader of versioned files listed in a file manifest.
class IFileManifestLoader : public virtual IResourceLoader {
 public:
  virtual bool HasResource(const std::string& name) const = 0;
};

/// The loader that loads assets out of bundles: it tells whether a pending load needs a bundle.
class IBundleDependentWorkers : public virtual IResourceLoader {
 public:
  virtual bool HasWorkersDependentOnAssetBundle(const std::string& bundleUri) const = 0;
};

}  // namespace game::resources
