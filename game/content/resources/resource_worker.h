#pragma once
// A resource worker: one load of one address for every owner that asked for it, as the workers
// queue and the loaders see it.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "game/content/resources/any_resource.h"
#include "game/content/resources/loading_operation.h"

namespace game::resources {

class IResourceWorker {
 public:
  virtual ~IResourceWorker() = default;
  /// The operations waiting for this worker (one per owner), in registration order.
  virtual const std::vector<LoadingOperationPtr>& LoadingOperations() const = 0;
  /// Why the load failed; none on success.
  virtual const resources::Error& Error() const = 0;
  virtual bool IsLoadingCanceled() const = 0;
  /// True while the worker must not be started because resources it depends on are not loaded.
  virtual bool IsWaitDependentResource() const = 0;
  virtual const std::string& Uri() const = 0;
  virtual void RegisterLoadingOperation(const LoadingOperationPtr& operation) = 0;
  /// Cancels one operation.
  virtual void UnregisterLoadingOperation(const LoadingOperationPtr& operation) = 0;
  /// Cancels every operation of one owner.
  virtual void RemoveLoadingOperation(const WeakObject& owner) = 0;
  /// The first operation of that owner, or none.
  virtual LoadingOperationPtr GetLoadingOperationByOwner(const WeakObject& owner) const = 0;
  virtual void StartLoading() = 0;
  /// Cancels every operation.
  virtual void CancelLoading() = 0;
  virtual void Dispose() = 0;
  /// The resource type its loader builds from it.
  virtual std::type_index RequestedType() const = 0;
};
using ResourceWorkerPtr = std::shared_ptr<IResourceWorker>;

}  // namespace game::resources
