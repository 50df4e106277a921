#pragma once
// The workers of the engine-asset loaders:
//   EngineResourceFolderWorker           one built-in resource (engine/data/resources.h) loaded
//                                        asynchronously; none → "Asset not in engine resource
//                                        folder path:" + uri.
//   EngineResourceFromBundleWorker       one asset out of an asset bundle. It holds the loading
//                                        operations of its bundle and of the bundles its asset
//                                        depends on; the queue starts it only once all of them
//                                        completed, and it fails with the first error among them.
//                                        An object template (bundle_template.h) is built once
//                                        loaded: LoadedTemplate is its root, never woken, and a
//                                        faulty template text fails the load with the loader's error.
//   EngineResourceFromBundleWorkerEditorLocal  stands for a development-time source the
//                                        application does not have: completes at once with nothing.
// Loaded objects are LoadedEngineObject: a built-in resource or a bundle asset.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset_object.h"
#include "engine/data/resources.h"
#include "engine/web/asset_bundle.h"
#include "game/content/resources/base_request_worker.h"

namespace eng {
class GameObject;
}

namespace game::resources {

class EngineResourceFolderWorker final : public BaseRequestWorker {
 public:
  using CompleteCallback = std::function<void(IResourceWorker&)>;
  /// `kind` is the built-in resource kind of the requested type.
  EngineResourceFolderWorker(std::string uri, CompleteCallback callback, ICoroutineManager* coroutineManager,
                             std::string kind = "text", std::type_index requestedType = typeid(void));

  const std::shared_ptr<eng::ResourceAsset>& LoadedEngineObject() const { return loaded_; }
  bool IsWaitDependentResource() const override { return false; }
  void Dispose() override;

 protected:
  void FireComplete() override;
  EnumeratorPtr LoadProcess() override;
  void InnerCancelRequest() override {}

 private:
  static Enumerator Load(std::shared_ptr<EngineResourceFolderWorker> self);

  CompleteCallback _onLoadingComplete;
  std::string kind_;
  std::shared_ptr<eng::ResourceRequest> _loadingAsyncOperation;
  std::shared_ptr<eng::ResourceAsset> loaded_;
};

class EngineResourceFromBundleWorker final : public BaseRequestWorker {
 public:
  using CompleteCallback = std::function<void(IResourceWorker&)>;
  using BundleOperation = std::shared_ptr<ILoadingOperation<eng::AssetBundle>>;
  EngineResourceFromBundleWorker(std::string uri, CompleteCallback callback, ICoroutineManager* coroutineManager,
                                 std::type_index requestedType = typeid(void));

  /// An operation of an asset bundle, or none to clear; another type: InvalidCastException.
  void RegisterMainDependency(const LoadingOperationPtr& operation);
  /// Appends an operation of an asset bundle (none is ignored); another type: InvalidCastException.
  void RegisterSecondDependency(const LoadingOperationPtr& operation);
  /// False for ""; true when the main or a dependency operation loads exactly that bundle uri.
  bool IsDependentOnAssetBundle(const std::string& bundleUri) const;
  /// While the main operation or a dependency is not completed (no main operation: not waiting).
  bool IsWaitDependentResource() const override;

  const std::shared_ptr<eng::AssetObject>& LoadedEngineObject() const { return loaded_; }
  /// The template's root when the asset is an object template; null otherwise. The world owns it.
  eng::GameObject* LoadedTemplate() const { return template_; }
  void Dispose() override;

 protected:
  void FireComplete() override;
  EnumeratorPtr LoadProcess() override;
  /// Cancels the main operation, then every dependency in order.
  void InnerCancelRequest() override;

 private:
  static Enumerator Load(std::shared_ptr<EngineResourceFromBundleWorker> self);
  static BundleOperation AsBundleOperation(const LoadingOperationPtr& operation);

  CompleteCallback _onLoadingComplete;
  BundleOperation _loadingOperationForMainBundle;
  std::vector<BundleOperation> _loadingOperationForDependentBundles;
  std::shared_ptr<eng::AssetLoadRequest> _loadingAsyncOperation;
  std::shared_ptr<eng::AssetObject> loaded_;
  eng::GameObject* template_ = nullptr;
};

class EngineResourceFromBundleWorkerEditorLocal final : public BaseRequestWorker {
 public:
  using CompleteCallback = std::function<void(IResourceWorker&)>;
  EngineResourceFromBundleWorkerEditorLocal(std::string uri, CompleteCallback callback,
                                            ICoroutineManager* coroutineManager,
                                            std::type_index requestedType = typeid(void));
  void RegisterMainDependency(const LoadingOperationPtr&) {}
  void RegisterSecondDependency(const LoadingOperationPtr&) {}
  const std::shared_ptr<eng::AssetObject>& LoadedEngineObject() const { return loaded_; }
  bool IsWaitDependentResource() const override { return false; }
  void Dispose() override;

 protected:
  void FireComplete() override;
  EnumeratorPtr LoadProcess() override;
  void InnerCancelRequest() override {}

 private:
  static Enumerator Load(std::shared_ptr<EngineResourceFromBundleWorkerEditorLocal> self);

  CompleteCallback _onLoadingComplete;
  std::shared_ptr<eng::AssetObject> loaded_;
};

}  // namespace game::resources
