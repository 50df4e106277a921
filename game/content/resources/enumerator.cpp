/*
 * Turns C++ coroutines into the IEnumerator objects that the scheduler steps, and adapts two kinds
 * of engine request to IAsyncOperation so they are polled alike. A routine starts suspended, so
 * none of its body runs before the first MoveNext.
 */
#include "game/content/resources/enumerator.h"

namespace game::resources {

namespace {

class CoroutineEnumerator final : public IEnumerator {
 public:
  explicit CoroutineEnumerator(Enumerator::Handle h) : h_(h) {}
  ~CoroutineEnumerator() override {
    if (h_) h_.destroy();
  }
  // The destructor destroys the coroutine frame, so a copy would destroy it twice.
  CoroutineEnumerator(const CoroutineEnumerator&) = delete;
  CoroutineEnumerator& operator=(const CoroutineEnumerator&) = delete;

  bool MoveNext() override {
    if (!h_ || h_.done()) return false;
    // Cleared first so that the previous wait is released and a routine that ends leaves no stale
    // value in Current.
    h_.promise().current = YieldValue();
    h_.resume();
    if (h_.promise().error) {
      // Taken out of the promise so it is thrown once; the routine is then done, and the next
      // MoveNext returns false.
      std::exception_ptr e = std::exchange(h_.promise().error, nullptr);
      std::rethrow_exception(e);
    }
    return !h_.done();
  }
  const YieldValue& Current() const override { return h_.promise().current; }

 private:
  Enumerator::Handle h_;
};

class EngineAsyncOperation final : public IAsyncOperation {
 public:
  explicit EngineAsyncOperation(std::shared_ptr<eng::AsyncOperation> op) : op_(std::move(op)) {}
  bool isDone() const override { return op_->isDone(); }
  float progress() const override { return op_->progress(); }

 private:
  std::shared_ptr<eng::AsyncOperation> op_;
};

class ResourceRequestOperation final : public IAsyncOperation {
 public:
  explicit ResourceRequestOperation(std::shared_ptr<eng::ResourceRequest> r) : r_(std::move(r)) {}
  bool isDone() const override { return r_->isDone(); }
  float progress() const override { return r_->progress(); }

 private:
  std::shared_ptr<eng::ResourceRequest> r_;
};

}  // namespace

Enumerator Enumerator::promise_type::get_return_object() {
  return Enumerator(std::make_shared<CoroutineEnumerator>(Handle::from_promise(*this)));
}

YieldValue::YieldValue(std::shared_ptr<eng::AsyncOperation> operation) {
  // A null operation stays Kind::None, a one-tick wait.
  if (operation) {
    kind_ = Kind::AsyncOperation;
    async_ = std::make_shared<EngineAsyncOperation>(std::move(operation));
  }
}

YieldValue::YieldValue(std::shared_ptr<eng::ResourceRequest> request) {
  if (request) {
    kind_ = Kind::AsyncOperation;
    async_ = std::make_shared<ResourceRequestOperation>(std::move(request));
  }
}

}  // namespace game::resources
