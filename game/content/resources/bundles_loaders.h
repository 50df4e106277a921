#pragma once
// The asset-bundle loaders. A bundle uri is mask + "://" + a bundle name of the loader's manifest;
// the bundle is read from a local folder (LocalFolderBundlesLoader) or downloaded from a server
// (WebRequestBundlesLoader) and kept in a BundlesMemoryCache under its uri, without owners. A name
// the manifest does not list fails validation before any worker exists. A bundle cannot load
// immediately: only a cached one is answered at once.
//
// Destroying a released bundle unloads it (keeping the objects already loaded from it) unless a
// pending asset-from-bundle load still depends on it; without an EngineResourceFromBundleLoader in
// the storage the destroy step reports the missing loader and leaves the bundle loaded.
//
// FakeBundlesLoader counts everything as cached: every request completes at once with nothing.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "game/content/resources/asset_bundle_manifest.h"
#include "game/content/resources/base_loader.h"
#include "game/content/resources/bundle_workers.h"
#include "game/content/resources/web_request_settings.h"

namespace game::resources {

class FakeBundlesLoader final : public BaseLoader<LocalFolderBundleWorker, AnyResource> {
 public:
  explicit FakeBundlesLoader(std::string supportsMask) : BaseLoader(std::move(supportsMask), nullptr) {}
  bool CanLoadResourceImmediately(const ResourceType&, const WeakObject&, const std::string&) override { return false; }
  AnyResource LoadResourceImmediately(const ResourceType&, const WeakObject&, const std::string&) override { return {}; }
  bool IsCached(const std::string&) override { return true; }
  ReleasedResources ReleaseAllFromCache(bool) override { return {}; }
  ReleasedResources ReleaseFromCache(const WeakObject&, const std::string&, bool) override { return {}; }
  ReleasedResources ForceReleaseFromCache(const std::string&, bool) override { return {}; }
  ReleasedResources ReleaseAllOwnerResourcesFromCache(const WeakObject&, bool) override { return {}; }
  ReleasedResources ReleaseUnusedFromCache(bool) override { return {}; }
  void DestroyResource(const std::string&, const AnyResource&) override {}

 protected:
  AnyResource GetCachedResource(const ResourceType&, const WeakObject&, const std::string&) override { return {}; }
  void ValidateInputData(const ResourceType&, const std::string&) override {}
  std::shared_ptr<LocalFolderBundleWorker> CreateWorker(const ResourceType&, const std::string&) override {
    return nullptr;
  }
  AnyResource GetResourceFromWorker(const ResourceType&, LocalFolderBundleWorker&) override { return {}; }
};

/// What the two bundle loaders share.
template <class TWorker>
class BundlesLoaderBase : public BaseLoader<TWorker, std::shared_ptr<eng::AssetBundle>>, public IBundlesLoader {
 public:
  static constexpr int kMemoryCacheCapacity = 200;
  using BundleCache = ICache<std::shared_ptr<eng::AssetBundle>>;

  BundlesLoaderBase(std::string supportsMask, ICoroutineManager* coroutineManager, std::shared_ptr<BundleCache> cache,
                    std::shared_ptr<AssetBundleManifest> manifest)
      : BaseLoader<TWorker, std::shared_ptr<eng::AssetBundle>>(std::move(supportsMask), coroutineManager),
        Manifest(manifest ? std::move(manifest) : std::make_shared<AssetBundleManifest>()) {
    this->_memoryCache = cache ? std::move(cache) : std::make_shared<BundlesMemoryCache>(nullptr, kMemoryCacheCapacity);
  }

  /// Replaceable as a whole; a loader choice may share it.
  std::shared_ptr<AssetBundleManifest> Manifest;

  std::shared_ptr<AssetBundleManifest> GetManifest() const override { return Manifest; }
  bool IsResourceExistInBundles(const std::string& assetName) const override {
    return Manifest->IsResourceExistInBundles(assetName);
  }
  bool CanLoadResourceImmediately(const ResourceType&, const WeakObject&, const std::string& uri) override {
    return this->IsCached(uri);
  }
  void DestroyResource(const std::string& uri, const AnyResource& resource) override;

 protected:
  AnyResource GetCachedResource(const ResourceType& type, const WeakObject& owner, const std::string& uri) override {
    AnyResource r = AnyResource::Of(this->_memoryCache->Get(owner, uri));
    return r.type() == type.type ? r : AnyResource();
  }
  /// ResourceSystemException "Manifest not contains bundle with name:" + name.
  void ValidateInputData(const ResourceType& type, const std::string& uri) override;
  BundleInfoPtr BundleFor(const std::string& uri) const;
  AnyResource GetResourceFromWorker(const ResourceType& type, TWorker& worker) override {
    this->_memoryCache->Add(WeakObject(), worker.Uri(), worker.AssetBundle());
    AnyResource r = AnyResource::Of(worker.AssetBundle());
    return r.type() == type.type ? r : AnyResource();
  }
};

class LocalFolderBundlesLoader final : public BundlesLoaderBase<LocalFolderBundleWorker> {
 public:
  LocalFolderBundlesLoader(std::string localFolder, ICoroutineManager* coroutineManager, std::string supportsMask,
                           std::shared_ptr<AssetBundleManifest> manifest = nullptr)
      : LocalFolderBundlesLoader(std::move(localFolder), nullptr, coroutineManager, std::move(supportsMask),
                                 std::move(manifest)) {}
  LocalFolderBundlesLoader(std::string localFolder, std::shared_ptr<BundleCache> bundleCache,
                           ICoroutineManager* coroutineManager, std::string supportsMask,
                           std::shared_ptr<AssetBundleManifest> manifest = nullptr)
      : BundlesLoaderBase(std::move(supportsMask), coroutineManager, std::move(bundleCache), std::move(manifest)),
        _localFolder(std::move(localFolder)) {}

  /// The cached bundle; InvalidOperationException "Cannot load WebRequest synchronously" otherwise.
  AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                      const std::string& uri) override;

 protected:
  std::shared_ptr<LocalFolderBundleWorker> CreateWorker(const ResourceType& type, const std::string& uri) override;

 private:
  std::string _localFolder;
};

class WebRequestBundlesLoader final : public BundlesLoaderBase<WebRequestBundleWorker> {
 public:
  WebRequestBundlesLoader(std::string serverUrl, ICoroutineManager* coroutineManager, std::string supportsMask,
                          std::optional<WebRequestSettings> webRequestSettings = std::nullopt,
                          std::shared_ptr<AssetBundleManifest> manifest = nullptr,
                          std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver = nullptr)
      : WebRequestBundlesLoader(std::move(serverUrl), nullptr, coroutineManager, std::move(supportsMask),
                                std::move(webRequestSettings), std::move(manifest), std::move(antiCacheUrlResolver)) {}
  WebRequestBundlesLoader(std::string serverUrl, std::shared_ptr<BundleCache> bundleCache,
                          ICoroutineManager* coroutineManager, std::string supportsMask,
                          std::optional<WebRequestSettings> webRequestSettings,
                          std::shared_ptr<AssetBundleManifest> manifest,
                          std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver)
      : BundlesLoaderBase(std::move(supportsMask), coroutineManager, std::move(bundleCache), std::move(manifest)),
        AntiCacheUrlResolver(std::move(antiCacheUrlResolver)),
        _serverUrl(std::move(serverUrl)),
        _webRequestSettings(std::move(webRequestSettings)) {}

  std::shared_ptr<IAntiCacheUrlResolver> AntiCacheUrlResolver;

  /// The cached bundle; ResourceSystemException "Cannot load WebRequest synchronously" otherwise.
  AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                      const std::string& uri) override;

 protected:
  std::shared_ptr<WebRequestBundleWorker> CreateWorker(const ResourceType& type, const std::string& uri) override;

 private:
  std::string _serverUrl;
  std::optional<WebRequestSettings> _webRequestSettings;
};

}  // namespace game::resources
