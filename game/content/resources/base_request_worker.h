#pragma once
// The base of every request worker: one load of one address for every owner that asked for it.
// A loader creates it with its first operation registered; the workers queue starts it; its load
// runs as a routine of the library's scheduler with the worker as target; it relays progress to
// every operation, records an error or its result and finally calls its loader's completion
// callback (FireComplete), after which the loader disposes of it.
//
// Every outcome ends in one FireComplete: at the end of the load, from the routine's error handler
// (an exception inside the load, including one raised by the completion callback while the loader
// builds the resource; the worker then records it and completes again), or by the cancellation of
// its last operation, which aborts the request and stops the routine first.
//
// Main thread only. Workers are shared objects: the load routine holds its worker alive.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "game/content/resources/coroutine_manager.h"
#include "game/content/resources/resource_worker.h"
#include "game/content/resources/serializer.h"

namespace game::resources {

class BaseRequestWorker : public IResourceWorker, public std::enable_shared_from_this<BaseRequestWorker> {
 public:
  /// ArgumentNullException "coroutineManager" without a scheduler; ArgumentException "Uri is null
  /// or empty" ("uri") for an empty address. The scheduler is checked first.
  BaseRequestWorker(std::string uri, ICoroutineManager* coroutineManager, IAntiCacheUrlResolver* antiCacheUrlResolver,
                    std::type_index requestedType = typeid(void));

  const std::vector<LoadingOperationPtr>& LoadingOperations() const override { return _loadingOperations; }
  const resources::Error& Error() const override { return error_; }
  bool IsLoadingCanceled() const override { return canceled_; }
  const std::string& Uri() const override { return uri_; }
  void RegisterLoadingOperation(const LoadingOperationPtr& operation) override { _loadingOperations.push_back(operation); }
  void UnregisterLoadingOperation(const LoadingOperationPtr& operation) override;
  void RemoveLoadingOperation(const WeakObject& owner) override;
  LoadingOperationPtr GetLoadingOperationByOwner(const WeakObject& owner) const override;
  /// Starts LoadProcess on the scheduler with this worker as target.
  void StartLoading() override;
  void CancelLoading() override;
  void Dispose() override;
  std::type_index RequestedType() const override { return requestedType_; }

 protected:
  virtual void FireComplete() = 0;
  virtual EnumeratorPtr LoadProcess() = 0;
  virtual void InnerCancelRequest() = 0;

  /// Relays a platform operation's progress to every operation once per step, and a last time in
  /// the step in which it is seen done.
  static Enumerator UpdateLoadingOperations(std::shared_ptr<BaseRequestWorker> self,
                                            std::shared_ptr<IAsyncOperation> operation);
  void HandlerLoadProcessError(const WeakObject& owner, const resources::Error& exception);
  void InnerCancelLoading(const std::vector<LoadingOperationPtr>& stopped);
  void SetError(resources::Error e) { error_ = std::move(e); }

  std::vector<LoadingOperationPtr> _loadingOperations;
  ICoroutineManager* _coroutineManager;
  IAntiCacheUrlResolver* _antiCacheUrlResolver;

 private:
  resources::Error error_;
  std::string uri_;
  bool canceled_ = false;
  std::type_index requestedType_;
};

}  // namespace game::resources
