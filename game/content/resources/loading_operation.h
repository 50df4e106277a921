#pragma once
// Loading operations: what a caller holds for one owner's request of one address. An operation
// completes exactly once, with a resource, an error or the cancelled flag, and raises
// OnResourceLoaded then; OnLoadStep gets the worker's progress reports. It is a wait object: a
// routine that yields it resumes once it is completed.
//
// Callbacks are called directly; an exception of a caller's callback passes to the code that
// completed the operation. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/routine.h"
#include "game/content/resources/any_resource.h"
#include "game/content/resources/resource_events.h"
#include "game/content/resources/weak_object.h"

namespace game::resources {

/// The outcome handed to an operation, for any resource type.
struct ResourceLoadedEventArgsAny {
  std::string Uri;
  AnyResource Resource;
  resources::Error Error;
  bool IsCanceled = false;
};

/// The outcome a caller receives.
template <class T>
class ResourceLoadedEventArgs {
 public:
  ResourceLoadedEventArgs(std::string uri, std::shared_ptr<T> result, resources::Error exception, bool isCanceled)
      : Uri(std::move(uri)), Resource(std::move(result)), Error(std::move(exception)), IsCanceled(isCanceled) {}
  static ResourceLoadedEventArgs CompletedSuccess(std::string uri, std::shared_ptr<T> result) {
    return {std::move(uri), std::move(result), nullptr, false};
  }
  static ResourceLoadedEventArgs CompletedError(std::string uri, resources::Error error) {
    return {std::move(uri), nullptr, std::move(error), false};
  }
  static ResourceLoadedEventArgs Canceled(std::string uri) { return {std::move(uri), nullptr, nullptr, true}; }

  const std::string Uri;
  const std::shared_ptr<T> Resource;
  const resources::Error Error;
  const bool IsCanceled;
};

/// The worker's view of an operation.
class IResourceSystemLoadingOperation {
 public:
  virtual ~IResourceSystemLoadingOperation() = default;
  virtual const WeakObject& Owner() const = 0;
  virtual void LoadingProgressChange(const ResourceLoadingProgressEventArgs& args) = 0;
  virtual void LoadingCanceled() = 0;
  /// For the library's loaders: completes the operation.
  virtual void LoadingComplete(const ResourceLoadedEventArgsAny& args) = 0;
  /// The resource type it was made for.
  virtual std::type_index ResourceType() const = 0;
  virtual bool IsCompleted() const = 0;
};
using LoadingOperationPtr = std::shared_ptr<IResourceSystemLoadingOperation>;

/// The caller's view of an operation; a wait object that keeps waiting until it is completed.
template <class T>
class ILoadingOperation : public eng::Waitable {
 public:
  using LoadedCallback = std::function<void(const ResourceLoadedEventArgs<T>&)>;
  using StepCallback = std::function<void(const ResourceLoadingProgressEventArgs&)>;
  virtual ~ILoadingOperation() = default;
  virtual const std::string& Uri() const = 0;
  virtual const std::shared_ptr<T>& Resource() const = 0;
  virtual float Progress() const = 0;
  virtual bool IsCompleted() const = 0;
  virtual const LoadedCallback& OnResourceLoaded() const = 0;
  virtual void SetOnResourceLoaded(LoadedCallback callback) = 0;
  virtual const StepCallback& OnLoadStep() const = 0;
  virtual void SetOnLoadStep(StepCallback callback) = 0;
  virtual bool IsCanceled() const = 0;
  virtual const resources::Error& Error() const = 0;
  virtual void CancelLoading() = 0;
};

template <class T>
class LoadingOperation final : public ILoadingOperation<T>,
                               public IResourceSystemLoadingOperation,
                               public std::enable_shared_from_this<LoadingOperation<T>> {
 public:
  using CancelAction = std::function<void(const LoadingOperationPtr&)>;
  using typename ILoadingOperation<T>::LoadedCallback;
  using typename ILoadingOperation<T>::StepCallback;

  LoadingOperation(WeakObject owner, std::string uri, CancelAction onCancel)
      : _onCancel(std::move(onCancel)), uri_(std::move(uri)), owner_(std::move(owner)) {}

  /// An operation made completed with a resource, without a cancel action.
  static std::shared_ptr<LoadingOperation> GetCompletedLoadingOperation(WeakObject owner, std::string uri,
                                                                        std::shared_ptr<T> loadedResource) {
    auto op = std::make_shared<LoadingOperation>(std::move(owner), std::move(uri), nullptr);
    op->resource_ = std::move(loadedResource);
    op->completed_ = true;
    return op;
  }
  /// An operation made completed with an error, without a cancel action.
  static std::shared_ptr<LoadingOperation> GetFailedLoadingOperation(WeakObject owner, std::string uri,
                                                                     resources::Error error) {
    auto op = std::make_shared<LoadingOperation>(std::move(owner), std::move(uri), nullptr);
    op->error_ = std::move(error);
    op->completed_ = true;
    return op;
  }

  // Waitable
  bool keepWaiting() const override { return !completed_; }

  // ILoadingOperation
  const std::string& Uri() const override { return uri_; }
  const std::shared_ptr<T>& Resource() const override { return resource_; }
  float Progress() const override { return progress_; }
  bool IsCompleted() const override { return completed_; }
  const LoadedCallback& OnResourceLoaded() const override { return _onLoad; }
  void SetOnResourceLoaded(LoadedCallback callback) override { _onLoad = std::move(callback); }
  const StepCallback& OnLoadStep() const override { return _onStep; }
  void SetOnLoadStep(StepCallback callback) override { _onStep = std::move(callback); }
  bool IsCanceled() const override { return canceled_; }
  const resources::Error& Error() const override { return error_; }
  /// Nothing when completed; otherwise marks it cancelled and calls the loader's cancel action,
  /// through which it ends completed and cancelled.
  void CancelLoading() override {
    if (completed_) return;
    canceled_ = true;
    if (_onCancel) {
      CancelAction action = _onCancel;
      action(this->shared_from_this());
    }
  }

  // IResourceSystemLoadingOperation
  const WeakObject& Owner() const override { return owner_; }
  void LoadingProgressChange(const ResourceLoadingProgressEventArgs& args) override {
    progress_ = args.Progress;
    if (_onStep) _onStep(args);
  }
  void LoadingCanceled() override {
    canceled_ = true;
    LoadingComplete(ResourceLoadedEventArgsAny{uri_, {}, nullptr, true});
  }
  void LoadingComplete(const ResourceLoadedEventArgsAny& args) override {
    completed_ = true;
    error_ = args.Error;
    resource_ = args.Resource.template As<T>();
    if (_onLoad) {
      LoadedCallback callback = _onLoad;
      callback(ResourceLoadedEventArgs<T>(args.Uri, resource_, args.Error, args.IsCanceled));
    }
  }
  std::type_index ResourceType() const override { return typeid(T); }

  /// Its text form is its address.
  const std::string& ToString() const { return uri_; }

 private:
  CancelAction _onCancel;
  LoadedCallback _onLoad;
  StepCallback _onStep;
  std::string uri_;
  WeakObject owner_;
  std::shared_ptr<T> resource_;
  bool completed_ = false;
  bool canceled_ = false;
  float progress_ = 0;
  resources::Error error_;
};

}  // namespace game::resources
