#pragma once
// The workers queue: at most a given number of resource workers load at once; the others wait.
// Among the waiting workers that are ready (not waiting for a dependency) the newest starts first.
// A worker is in exactly one of the two lists from AddToQueue until LoadingComplete.
//
// Main thread only. Workers leave the lists from inside callbacks, which is why the cancel walks
// work on copies.
#include <memory>
#include <string>
#include <vector>

#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_worker.h"

namespace game::resources {

class WorkersQueue {
 public:
  explicit WorkersQueue(int maxSimultaneousResouceWorkers)
      : _maxSimultaneousResouceWorkers(maxSimultaneousResouceWorkers) {}

  int maxSimultaneousResouceWorkers() const { return _maxSimultaneousResouceWorkers; }
  /// The live lists (they must not change while walked).
  const std::vector<ResourceWorkerPtr>& GetAllWorkersInWaitingSate() const { return _workersInWaitingState; }
  const std::vector<ResourceWorkerPtr>& GetAllWorkersInProcessSate() const { return _workersInProcessState; }

  /// The waiting, then running, worker of that exact address as a T; none when there is none;
  /// InvalidCastException when it is not a T.
  template <class T>
  std::shared_ptr<T> GetExistResourceWorker(const std::string& uri) const {
    ResourceWorkerPtr found = FindWorker(uri);
    if (!found) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(found);
    if (!typed) throw InvalidCastException("The worker of " + uri + " is of another type");
    return typed;
  }
  ResourceWorkerPtr FindWorker(const std::string& uri) const;

  void AddToQueue(const ResourceWorkerPtr& worker);
  void LoadingComplete(const IResourceWorker* worker);
  /// Every worker drops that owner's operations (a worker left without any completes).
  void CancelAllRequests(const WeakObject& owner);
  /// Every worker is cancelled; both lists end empty.
  void CancelAllRequests();

 private:
  void TryToStartLoading();

  int _maxSimultaneousResouceWorkers;
  std::vector<ResourceWorkerPtr> _workersInWaitingState;
  std::vector<ResourceWorkerPtr> _workersInProcessState;
};

}  // namespace game::resources
