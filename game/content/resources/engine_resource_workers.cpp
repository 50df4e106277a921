/*
 * Runs asset loads as coroutines that a scheduler steps. LoadProcess hands the static Load a
 * shared pointer to its worker; Load stores the object in loaded_ or records a failure with
 * SetError, then calls FireComplete so the owner's callback can read the outcome from the worker.
 * A bundle worker must have its bundle operations registered before it starts, because Load reads
 * their errors and takes the asset out of the main one. Dispose drops the results, the operations
 * and the callback.
 */
#include "game/content/resources/engine_resource_workers.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "game/content/resources/bundle_template.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/platform_operations.h"
#include "game/content/resources/url_helper.h"
#include "game/core/web_access.h"

namespace game::resources {

namespace {

// Invokes a local copy because the callback may dispose the worker, which clears the member;
// destroying a std::function while it is running is undefined behaviour.
template <class W>
void Fire(W& worker, const std::function<void(IResourceWorker&)>& callback) {
  if (callback) {
    std::function<void(IResourceWorker&)> keep = callback;
    keep(worker);
  }
}

}  // namespace

// ---- EngineResourceFolderWorker ------------------------------------------------------------

EngineResourceFolderWorker::EngineResourceFolderWorker(std::string uri, CompleteCallback callback,
                                                       ICoroutineManager* coroutineManager, std::string kind,
                                                       std::type_index requestedType)
    : BaseRequestWorker(std::move(uri), coroutineManager, nullptr, requestedType),
      _onLoadingComplete(std::move(callback)),
      kind_(std::move(kind)) {}

EnumeratorPtr EngineResourceFolderWorker::LoadProcess() {
  return Load(std::static_pointer_cast<EngineResourceFolderWorker>(shared_from_this()));
}

Enumerator EngineResourceFolderWorker::Load(std::shared_ptr<EngineResourceFolderWorker> self) {
  auto request = eng::Resources::LoadAsync(UrlHelper::GetResourceName(self->Uri()), self->kind_);
  self->_loadingAsyncOperation = request;
  // The asset is read only after this yield, when the request has had its chance to finish.
  co_yield UpdateLoadingOperations(self, std::make_shared<ResourceRequestProgress>(request));
  self->loaded_ = request->asset();
  // A missing asset still reaches FireComplete, so the callback runs for failures too and has to
  // look at the error.
  if (!self->loaded_)
    self->SetError(
        std::make_exception_ptr(std::runtime_error("Asset not in engine resource folder path:" + self->Uri())));
  self->FireComplete();
}

void EngineResourceFolderWorker::FireComplete() { Fire(*this, _onLoadingComplete); }

void EngineResourceFolderWorker::Dispose() {
  BaseRequestWorker::Dispose();
  loaded_.reset();
  _loadingAsyncOperation.reset();
  // With the callback empty, a later FireComplete does nothing.
  _onLoadingComplete = nullptr;
}

// ---- EngineResourceFromBundleWorker --------------------------------------------------------

EngineResourceFromBundleWorker::EngineResourceFromBundleWorker(std::string uri, CompleteCallback callback,
                                                               ICoroutineManager* coroutineManager,
                                                               std::type_index requestedType)
    : BaseRequestWorker(std::move(uri), coroutineManager, nullptr, requestedType),
      _onLoadingComplete(std::move(callback)) {}

EngineResourceFromBundleWorker::BundleOperation EngineResourceFromBundleWorker::AsBundleOperation(
    const LoadingOperationPtr& operation) {
  // Tested before the cast, since a failed dynamic cast also gives null: no operation passes
  // through as null, while one of another type throws.
  if (!operation) return nullptr;
  auto typed = std::dynamic_pointer_cast<ILoadingOperation<eng::AssetBundle>>(operation);
  if (!typed) throw InvalidCastException("The dependency operation does not load an asset bundle");
  return typed;
}

void EngineResourceFromBundleWorker::RegisterMainDependency(const LoadingOperationPtr& operation) {
  _loadingOperationForMainBundle = AsBundleOperation(operation);
}

void EngineResourceFromBundleWorker::RegisterSecondDependency(const LoadingOperationPtr& operation) {
  // Null is never stored, so the loops over this list dereference its entries unchecked.
  if (BundleOperation op = AsBundleOperation(operation)) _loadingOperationForDependentBundles.push_back(op);
}

bool EngineResourceFromBundleWorker::IsDependentOnAssetBundle(const std::string& bundleUri) const {
  if (bundleUri.empty()) return false;
  for (const BundleOperation& op : _loadingOperationForDependentBundles)
    if (op->Uri() == bundleUri) return true;
  return _loadingOperationForMainBundle && _loadingOperationForMainBundle->Uri() == bundleUri;
}

// Without a main operation this reports no wait even if dependencies are pending, so the worker
// can start and Load can report the missing bundle instead of waiting forever. With main completed
// and one of two dependencies still loading, it returns true.
bool EngineResourceFromBundleWorker::IsWaitDependentResource() const {
  if (!_loadingOperationForMainBundle) return false;
  if (!_loadingOperationForMainBundle->IsCompleted()) return true;
  for (const BundleOperation& op : _loadingOperationForDependentBundles)
    if (!op->IsCompleted()) return true;
  return false;
}

EnumeratorPtr EngineResourceFromBundleWorker::LoadProcess() {
  return Load(std::static_pointer_cast<EngineResourceFromBundleWorker>(shared_from_this()));
}

// Checks run from cheapest to latest: main operation present, main error, dependency errors in
// registration order, then the asset's presence in the bundle. Each failure sets one error, fires
// completion once and ends the routine, so a main error hides any dependency error.
Enumerator EngineResourceFromBundleWorker::Load(std::shared_ptr<EngineResourceFromBundleWorker> self) {
  // This copy lives in the coroutine frame and keeps the operation alive across the yield below,
  // even if Dispose resets the member meanwhile.
  const BundleOperation main = self->_loadingOperationForMainBundle;
  if (!main) {
    self->SetError(
        std::make_exception_ptr(std::runtime_error("Main bundle loading operation is NULL resource:" + self->Uri())));
    self->FireComplete();
    co_return;
  }
  if (main->Error()) {
    self->SetError(main->Error());
    self->FireComplete();
    co_return;
  }
  for (const BundleOperation& dep : self->_loadingOperationForDependentBundles)
    if (dep->Error()) {
      self->SetError(dep->Error());
      self->FireComplete();
      co_return;
    }
  const std::string name = UrlHelper::GetResourceName(self->Uri());
  eng::Log::Info("Try get resource from bundle " + name);
  const std::shared_ptr<eng::AssetBundle>& bundle = main->Resource();
  // An operation can complete without an error and still hold no bundle; that is reported like an
  // absent asset.
  if (!bundle || !bundle->Contains(name)) {
    self->SetError(std::make_exception_ptr(
        std::runtime_error("Bundle" + main->Uri() + " not contains resource " + self->Uri())));
    self->FireComplete();
    co_return;
  }
  eng::BackgroundQueue* queue = WebAccess::backgroundQueue();
  // This exception bypasses SetError and FireComplete: the coroutine's promise captures it and
  // MoveNext rethrows it to the code stepping the routine.
  if (!queue) throw InvalidOperationException("No background queue to load bundle assets on");
  auto request = bundle->LoadAssetAsync(name, *queue);
  self->_loadingAsyncOperation = request;
  co_yield UpdateLoadingOperations(self, std::make_shared<WebOperationProgress>(request));
  self->loaded_ = request->asset();
  if (!self->loaded_) {
    self->SetError(
        std::make_exception_ptr(std::runtime_error("Asset not in engine resource folder path: " + self->Uri())));
  } else if (IsTemplateName(name)) {
    // When building fails, loaded_ still holds the source asset and template_ is null, so the
    // error is what marks the failure, not an empty LoadedEngineObject.
    BundleTemplateResult built = BuildBundleTemplate(name, self->loaded_);
    self->template_ = built.root;
    if (!built.root) self->SetError(std::make_exception_ptr(std::runtime_error(built.error)));
  }
  self->FireComplete();
}

void EngineResourceFromBundleWorker::InnerCancelRequest() {
  if (_loadingOperationForMainBundle) _loadingOperationForMainBundle->CancelLoading();
  // Looping over a copy keeps the iterators and operations valid if a cancellation leads to
  // Dispose, which clears the member list.
  const std::vector<BundleOperation> deps = _loadingOperationForDependentBundles;
  for (const BundleOperation& op : deps) op->CancelLoading();
}

void EngineResourceFromBundleWorker::FireComplete() { Fire(*this, _onLoadingComplete); }

void EngineResourceFromBundleWorker::Dispose() {
  BaseRequestWorker::Dispose();
  loaded_.reset();
  // Only the pointer is forgotten; the template object itself is not destroyed here, as the world
  // owns it.
  template_ = nullptr;
  _loadingAsyncOperation.reset();
  _loadingOperationForMainBundle.reset();
  _loadingOperationForDependentBundles.clear();
  _onLoadingComplete = nullptr;
}

// ---- EngineResourceFromBundleWorkerEditorLocal --------------------------------------------

EngineResourceFromBundleWorkerEditorLocal::EngineResourceFromBundleWorkerEditorLocal(
    std::string uri, CompleteCallback callback, ICoroutineManager* coroutineManager, std::type_index requestedType)
    : BaseRequestWorker(std::move(uri), coroutineManager, nullptr, requestedType),
      _onLoadingComplete(std::move(callback)) {}

EnumeratorPtr EngineResourceFromBundleWorkerEditorLocal::LoadProcess() {
  return Load(std::static_pointer_cast<EngineResourceFromBundleWorkerEditorLocal>(shared_from_this()));
}

// Completes on the first step with loaded_ still null and no error set, so the callback must cope
// with an empty result. The yield after it also makes this function a coroutine; the first
// MoveNext returns true and the second ends it.
Enumerator EngineResourceFromBundleWorkerEditorLocal::Load(std::shared_ptr<EngineResourceFromBundleWorkerEditorLocal> self) {
  eng::Log::Info("Try get resource from bundle " + UrlHelper::GetResourceName(self->Uri()));
  self->FireComplete();
  co_yield nullptr;
}

void EngineResourceFromBundleWorkerEditorLocal::FireComplete() { Fire(*this, _onLoadingComplete); }

void EngineResourceFromBundleWorkerEditorLocal::Dispose() {
  BaseRequestWorker::Dispose();
  loaded_.reset();
  _onLoadingComplete = nullptr;
}

}  // namespace game::resources
