/*
 * Carries a load from its start on the scheduler to its completion, cancellation or failure,
 * leaving the request itself to derived classes. The operation list ties the parts together:
 * progress is relayed to it, owners are looked up in it, and a cancel that leaves it empty ends
 * the whole load. Dispose clears the list and the scheduler pointer, so a worker cannot be started
 * after it.
 */
#include "game/content/resources/base_request_worker.h"

#include <algorithm>

#include "game/content/resources/platform_errors.h"

namespace game::resources {

BaseRequestWorker::BaseRequestWorker(std::string uri, ICoroutineManager* coroutineManager,
                                     IAntiCacheUrlResolver* antiCacheUrlResolver, std::type_index requestedType)
    : _coroutineManager(coroutineManager),
      _antiCacheUrlResolver(antiCacheUrlResolver),
      uri_(std::move(uri)),
      requestedType_(requestedType) {
  if (!_coroutineManager) throw ArgumentNullException("coroutineManager");
  if (uri_.empty()) throw ArgumentException("Uri is null or empty", "uri");
}

void BaseRequestWorker::UnregisterLoadingOperation(const LoadingOperationPtr& operation) {
  InnerCancelLoading({operation});
}

void BaseRequestWorker::RemoveLoadingOperation(const WeakObject& owner) {
  std::vector<LoadingOperationPtr> stopped;
  for (const LoadingOperationPtr& op : _loadingOperations)
    if (op->Owner() == owner) stopped.push_back(op);
  InnerCancelLoading(stopped);
}

LoadingOperationPtr BaseRequestWorker::GetLoadingOperationByOwner(const WeakObject& owner) const {
  for (const LoadingOperationPtr& op : _loadingOperations)
    if (op->Owner() == owner) return op;
  return nullptr;
}

// The copy is needed because InnerCancelLoading erases from _loadingOperations while it walks its
// argument.
void BaseRequestWorker::CancelLoading() { InnerCancelLoading(std::vector<LoadingOperationPtr>(_loadingOperations)); }

void BaseRequestWorker::InnerCancelLoading(const std::vector<LoadingOperationPtr>& stopped) {
  for (const LoadingOperationPtr& op : stopped) {
    if (!op) continue;
    op->LoadingCanceled();
    // The position is looked up only after LoadingCanceled, since code run by that call may change
    // the list and invalidate an iterator.
    auto it = std::find(_loadingOperations.begin(), _loadingOperations.end(), op);
    if (it != _loadingOperations.end()) _loadingOperations.erase(it);
  }
  // With two owners, the first cancel shrinks the list from 2 to 1 and returns here; the second
  // empties it and goes on to abort the request.
  if (!_loadingOperations.empty()) return;
  auto keep = shared_from_this();  // the completion disposes of this worker's references
  InnerCancelRequest();
  // Must be set before FireComplete: the loader's completion reads it and then builds no resource.
  canceled_ = true;
  if (_coroutineManager) _coroutineManager->StopAllCoroutinesForTarget(WeakObject(keep));
  FireComplete();
}

void BaseRequestWorker::StartLoading() {
  std::weak_ptr<BaseRequestWorker> weak = weak_from_this();
  _coroutineManager->StartCoroutine(
      WeakObject(shared_from_this()), LoadProcess(),
      [weak](const WeakObject& owner, std::exception_ptr e) {
        if (auto self = weak.lock()) self->HandlerLoadProcessError(owner, e);
      },
      false);
}

void BaseRequestWorker::HandlerLoadProcessError(const WeakObject&, const resources::Error& exception) {
  error_ = exception;
  FireComplete();
}

Enumerator BaseRequestWorker::UpdateLoadingOperations(std::shared_ptr<BaseRequestWorker> self,
                                                      std::shared_ptr<IAsyncOperation> operation) {
  for (;;) {
    const bool done = operation->isDone();
    // Works on a copy because a progress handler may cancel its operation, which erases it from
    // the member list during the loop.
    const std::vector<LoadingOperationPtr> ops = self->_loadingOperations;
    for (const LoadingOperationPtr& op : ops)
      op->LoadingProgressChange(ResourceLoadingProgressEventArgs{self->Uri(), operation->progress()});
    if (done) co_return;
    co_yield nullptr;
  }
}

void BaseRequestWorker::Dispose() {
  _loadingOperations.clear();
  _coroutineManager = nullptr;
  uri_.clear();
}

}  // namespace game::resources
