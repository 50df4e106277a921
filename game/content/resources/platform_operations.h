/*
 * Three adapters share one pattern: each holds a shared pointer to an engine operation and answers
 * both polls by asking it at that moment, caching nothing. The pointer must be non-null, since
 * each poll dereferences it, and the engine operation lives at least as long as its adapter.
 */
#pragma once
// The engine's pollable operations seen as the library's platform asynchronous operations, so
// that workers relay their progress.
#include <memory>

#include "engine/data/resources.h"
#include "engine/web/web_operation.h"
#include "engine/web/web_request.h"
#include "game/content/resources/enumerator.h"

namespace game::resources {

class WebOperationProgress final : public IAsyncOperation {
 public:
  explicit WebOperationProgress(std::shared_ptr<eng::WebOperation> op) : op_(std::move(op)) {}
  bool isDone() const override { return op_->isDone(); }
  float progress() const override { return op_->progress(); }

 private:
  std::shared_ptr<eng::WebOperation> op_;
};

class WebRequestProgress final : public IAsyncOperation {
 public:
  explicit WebRequestProgress(std::shared_ptr<eng::WebRequest> r) : r_(std::move(r)) {}
  bool isDone() const override { return r_->isDone(); }
  // The figure relayed for a web request is its download progress, while the other two adapters
  // forward a plain progress().
  float progress() const override { return r_->downloadProgress(); }

 private:
  std::shared_ptr<eng::WebRequest> r_;
};

class ResourceRequestProgress final : public IAsyncOperation {
 public:
  explicit ResourceRequestProgress(std::shared_ptr<eng::ResourceRequest> r) : r_(std::move(r)) {}
  bool isDone() const override { return r_->isDone(); }
  float progress() const override { return r_->progress(); }

 private:
  std::shared_ptr<eng::ResourceRequest> r_;
};

}  // namespace game::resources
