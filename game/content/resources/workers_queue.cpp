/*
 * Moves workers from a waiting list to a running list while there is room, and starts them.
 * AddToQueue and LoadingComplete both end in TryToStartLoading, so a new worker or a freed place
 * triggers the next start. A running worker keeps its place until LoadingComplete is called for it
 * or everything is cancelled.
 */
#include "game/content/resources/workers_queue.h"

#include <algorithm>

namespace game::resources {

ResourceWorkerPtr WorkersQueue::FindWorker(const std::string& uri) const {
  for (const auto* list : {&_workersInWaitingState, &_workersInProcessState})
    for (const ResourceWorkerPtr& w : *list)
      if (w->Uri() == uri) return w;
  return nullptr;
}

void WorkersQueue::AddToQueue(const ResourceWorkerPtr& worker) {
  if (!worker) return;
  _workersInWaitingState.push_back(worker);
  TryToStartLoading();
}

void WorkersQueue::LoadingComplete(const IResourceWorker* worker) {
  auto same = [worker](const ResourceWorkerPtr& w) { return w.get() == worker; };
  // Both lists are searched because a worker can complete while still waiting, when its last
  // operation is removed.
  std::erase_if(_workersInWaitingState, same);
  std::erase_if(_workersInProcessState, same);
  TryToStartLoading();
}

void WorkersQueue::TryToStartLoading() {
  const int running = int(_workersInProcessState.size());
  if (running >= _maxSimultaneousResouceWorkers || _workersInWaitingState.empty()) return;
  std::vector<ResourceWorkerPtr> collected;
  // Walks from the newest. With a limit of 5, 3 running and A, B, C waiting and ready, it collects
  // C and B and leaves A. Starting is left to the next loop, since it can change this list.
  for (auto it = _workersInWaitingState.rbegin(); it != _workersInWaitingState.rend(); ++it) {
    if (!(*it)->IsWaitDependentResource()) collected.push_back(*it);
    if (running + int(collected.size()) >= _maxSimultaneousResouceWorkers) break;
  }
  for (const ResourceWorkerPtr& w : collected) {
    auto pos = std::find(_workersInWaitingState.begin(), _workersInWaitingState.end(), w);
    if (pos == _workersInWaitingState.end()) continue;  // left the queue while an earlier one started
    _workersInWaitingState.erase(pos);
    // Listed as running before it starts, so a worker that completes inside StartLoading is found
    // and removed.
    _workersInProcessState.push_back(w);
    w->StartLoading();
  }
}

void WorkersQueue::CancelAllRequests(const WeakObject& owner) {
  const std::vector<ResourceWorkerPtr> waiting = _workersInWaitingState;
  for (const ResourceWorkerPtr& w : waiting) w->RemoveLoadingOperation(owner);
  // Copied after the first walk, to include workers that began running during it.
  const std::vector<ResourceWorkerPtr> running = _workersInProcessState;
  for (const ResourceWorkerPtr& w : running) w->RemoveLoadingOperation(owner);
}

void WorkersQueue::CancelAllRequests() {
  const std::vector<ResourceWorkerPtr> waiting = _workersInWaitingState;
  for (const ResourceWorkerPtr& w : waiting) w->CancelLoading();
  const std::vector<ResourceWorkerPtr> running = _workersInProcessState;
  for (const ResourceWorkerPtr& w : running) w->CancelLoading();
  _workersInWaitingState.clear();
  _workersInProcessState.clear();
}

}  // namespace game::resources
