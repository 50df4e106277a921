#pragma once
// The engine-asset loaders:
//   EngineResourceFolderLoader    built-in resources (engine/data/resources.h) by the name part of
//                                 the uri; the requested type's built-in kind is registered on the
//                                 loader (TextAsset, kind "text", from the start).
//   EngineResourceFromBundleLoader  single assets out of the bundles of the storage's bundles
//                                 loader: the asset's bundle and the bundles it depends on load
//                                 first (the worker waits for them), then the asset is taken out.
//                                 Destroying a released asset force-releases and unloads its whole
//                                 bundle unless another asset load still waits for it.
//   EngineResourceFromBundleLoaderEditorLocal  a development-time source the application does not
//                                 have: nothing loads.
// Assets are cached under their request uri, once per owner. Bundle assets can be requested as
// eng::AssetObject or as the kind they are (eng::BundleTextAsset, eng::SceneAsset,
// eng::AudioClipAsset, eng::Texture2D). An object template (bundle_template.h) is requested as
// eng::GameObject (its root) or, immediately, as a component type (the root's component of it).
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "game/content/resources/base_loader.h"
#include "game/content/resources/engine_resource_workers.h"
#include "game/content/resources/resource_memory_cache.h"

namespace game::resources {

class AssetBundleManifest;

/// A bundle asset seen as the requested type (none when it is not of it).
AnyResource EngineObjectAs(std::type_index type, const std::shared_ptr<eng::AssetObject>& object);

class EngineResourceFolderLoader final : public AbstractMemoryCachedLoader<EngineResourceFolderWorker, AnyResource> {
 public:
  static constexpr int kMemoryCacheCapacity = 200;
  EngineResourceFolderLoader(ICoroutineManager* coroutineManager, std::string supportsMask)
      : EngineResourceFolderLoader(std::make_shared<ResourceMemoryCache>(kMemoryCacheCapacity), coroutineManager,
                                   std::move(supportsMask)) {}
  EngineResourceFolderLoader(std::shared_ptr<ICache<AnyResource>> memoryCache, ICoroutineManager* coroutineManager,
                             std::string supportsMask);

  /// Lets T (a built-in resource type with a kResourceKind) be requested.
  template <class T>
  void RegisterResourceType() {
    kinds_[typeid(T)] = {std::string(T::kResourceKind),
                         [](const std::shared_ptr<eng::ResourceAsset>& a) {
                           return AnyResource::Of<T>(std::dynamic_pointer_cast<T>(a));
                         },
                         [](const AnyResource& r) { return std::shared_ptr<eng::ResourceAsset>(r.As<T>()); }};
  }

  bool CanLoadResourceImmediately(const ResourceType&, const WeakObject&, const std::string&) override { return true; }
  /// Cached, else loaded now; ResourceSystemException "You try to load '{0}' of type {1}. This
  /// resource not found in project." when there is none.
  AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                      const std::string& uri) override;
  /// Drops the resource from the engine's built-in cache.
  void DestroyResource(const std::string& uri, const AnyResource& resource) override;

 protected:
  AnyResource GetCachedResource(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  void ValidateInputData(const ResourceType&, const std::string&) override {}
  std::shared_ptr<EngineResourceFolderWorker> CreateWorker(const ResourceType& type, const std::string& uri) override;
  AnyResource GetResourceFromWorker(const ResourceType& type, EngineResourceFolderWorker& worker) override;

 private:
  struct Kind {
    std::string name;
    std::function<AnyResource(const std::shared_ptr<eng::ResourceAsset>&)> as;
    std::function<std::shared_ptr<eng::ResourceAsset>(const AnyResource&)> back;
  };
  const Kind& KindFor(const ResourceType& type) const;

  std::map<std::type_index, Kind> kinds_;
};

class EngineResourceFromBundleLoader final
    : public AbstractMemoryCachedLoader<EngineResourceFromBundleWorker, AnyResource>,
      public IBundleDependentWorkers {
 public:
  static constexpr int kMemoryCacheCapacity = 200;
  EngineResourceFromBundleLoader(ICoroutineManager* coroutineManager, std::string supportsMask)
      : EngineResourceFromBundleLoader(std::make_shared<ResourceMemoryCache>(kMemoryCacheCapacity), coroutineManager,
                                       std::move(supportsMask)) {}
  EngineResourceFromBundleLoader(std::shared_ptr<ICache<AnyResource>> memoryCache, ICoroutineManager* coroutineManager,
                                 std::string supportsMask)
      : AbstractMemoryCachedLoader(std::move(supportsMask), coroutineManager, std::move(memoryCache)) {}

  /// Cached, or the asset's bundle and every dependency cached in the bundles loader.
  bool CanLoadResourceImmediately(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  /// From the cached bundles: "Bundle {0} not loaded in cache", "Dependent Bundle {0} for Bundle
  /// {1} not loaded in cache", "Asset {0} not loaded from bundle".
  AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                      const std::string& uri) override;
  /// Destroys an engine object.
  void DestroyResource(const std::string& uri, const AnyResource& resource) override;
  /// A queued or running asset load that needs that bundle uri.
  bool HasWorkersDependentOnAssetBundle(const std::string& bundleUri) const override;
  /// The web bundles loader when there is one, else the local-folder one; ResourceSystemException
  /// "Not found correct bundles loader!!!" otherwise.
  std::shared_ptr<IBundlesLoader> GetExistBundlesLoader(std::shared_ptr<AssetBundleManifest>& manifest);

 protected:
  void CustomDestroyLogic(const std::string& resourceName, const AnyResource& resource) override;
  AnyResource GetCachedResource(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  void ValidateInputData(const ResourceType&, const std::string&) override {}
  std::shared_ptr<EngineResourceFromBundleWorker> CreateWorker(const ResourceType& type,
                                                               const std::string& uri) override;
  AnyResource GetResourceFromWorker(const ResourceType& type, EngineResourceFromBundleWorker& worker) override;

 private:
  std::shared_ptr<IBundlesLoader> FirstBundlesLoader(std::shared_ptr<AssetBundleManifest>& manifest);
};

class EngineResourceFromBundleLoaderEditorLocal final
    : public AbstractMemoryCachedLoader<EngineResourceFromBundleWorkerEditorLocal, AnyResource> {
 public:
  static constexpr int kMemoryCacheCapacity = 200;
  EngineResourceFromBundleLoaderEditorLocal(ICoroutineManager* coroutineManager, std::string supportsMask)
      : EngineResourceFromBundleLoaderEditorLocal(std::make_shared<ResourceMemoryCache>(kMemoryCacheCapacity),
                                                  coroutineManager, std::move(supportsMask)) {}
  EngineResourceFromBundleLoaderEditorLocal(std::shared_ptr<ICache<AnyResource>> memoryCache,
                                            ICoroutineManager* coroutineManager, std::string supportsMask)
      : AbstractMemoryCachedLoader(std::move(supportsMask), coroutineManager, std::move(memoryCache)) {}

  bool CanLoadResourceImmediately(const ResourceType&, const WeakObject&, const std::string&) override { return true; }
  /// Cached, else ResourceSystemException "Asset {0} not loaded from bundle".
  AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                      const std::string& uri) override;
  void DestroyResource(const std::string&, const AnyResource&) override {}

 protected:
  AnyResource GetCachedResource(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  void ValidateInputData(const ResourceType&, const std::string&) override {}
  std::shared_ptr<EngineResourceFromBundleWorkerEditorLocal> CreateWorker(const ResourceType& type,
                                                                          const std::string& uri) override;
  AnyResource GetResourceFromWorker(const ResourceType& type, EngineResourceFromBundleWorkerEditorLocal& worker) override;
};

}  // namespace game::resources
