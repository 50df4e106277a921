#pragma once
// The resource library's own routine scheduler: a list of routines, each tied weakly to a target
// object, advanced once per tick of a time provider (in the game: TimeHelper's frame tick, whose
// delta is the scaled frame time, so timed waits stop while the game is paused).
//
// Tick: the list is walked front to back. A finished entry is removed; a live one is advanced; one
// whose target is gone (freed, or a destroyed engine object) is stopped silently and removed. A
// routine that throws is stopped, its exception recorded on its processor and handed to its own
// error handler, else to OnError; with neither, the exception leaves the tick (the rest of the list
// waits for the next tick) and the provider's event raiser logs it.
//
// Starting runs nothing: the first step comes when a tick reaches the entry (possibly in the
// current pass, when it was added behind the entry being advanced). Starting, stopping and pausing
// from inside a routine step are allowed.
//
// Single-threaded: the thread that raises the provider's tick. Nothing is locked.
#include <functional>
#include <list>
#include <memory>

#include "engine/core/event.h"
#include "game/content/resources/coroutine_processor.h"
#include "game/content/resources/enumerator.h"
#include "game/content/resources/weak_object.h"
#include "game/core/time_provider.h"

namespace game::resources {

/// A routine's error handler: (target, or empty when it has been freed; the exception).
using CoroutineErrorHandler = std::function<void(const WeakObject&, std::exception_ptr)>;

class ICoroutineManager {
 public:
  virtual ~ICoroutineManager() = default;
  virtual ITimeProvider* TimeProvider() const = 0;
  virtual void SetTimeProvider(ITimeProvider* provider) = 0;
  virtual eng::Event<const WeakObject&, std::exception_ptr>& OnError() = 0;
  virtual std::shared_ptr<ICoroutineProcessorPausable> StartCoroutine(const WeakObject& target, EnumeratorPtr enumerator,
                                                                      CoroutineErrorHandler handlerError = {},
                                                                      bool putFirst = false) = 0;
  virtual std::shared_ptr<ICoroutineProcessorPausable> StartCoroutineBefore(
      const WeakObject& target, EnumeratorPtr enumerator, const std::shared_ptr<ICoroutineProcessor>& before,
      CoroutineErrorHandler handlerError = {}) = 0;
  virtual std::shared_ptr<ICoroutineProcessorPausable> CreateProcessor(EnumeratorPtr enumerator) = 0;
  virtual void StartProcessorImmediate(const WeakObject& target, const std::shared_ptr<ICoroutineProcessor>& processor,
                                       CoroutineErrorHandler handlerError = {}) = 0;
  virtual void StopAllCoroutinesForTarget(const WeakObject& target) = 0;
  virtual void StopAllCoroutines() = 0;
};

class CoroutineManager final : public ICoroutineManager {
 public:
  /// Most Update calls StartProcessorImmediate makes before it gives up on a processor that waits
  /// for later ticks or outside work (it then throws InvalidOperationException).
  static constexpr int kMaxImmediateUpdates = 100000;

  CoroutineManager() = default;
  ~CoroutineManager() override;
  CoroutineManager(const CoroutineManager&) = delete;
  CoroutineManager& operator=(const CoroutineManager&) = delete;

  ITimeProvider* TimeProvider() const override { return _timeProvider; }
  /// Unsubscribes from the old provider's OnUpdate and subscribes to the new one's. A provider
  /// that is an engine object may be destroyed first; it is then no longer touched.
  void SetTimeProvider(ITimeProvider* provider) override;
  eng::Event<const WeakObject&, std::exception_ptr>& OnError() override { return onError_; }

  /// Throws NullReferenceException ("TimeProvider", "parameter 'target'", "parameter
  /// 'enumerator'") or DuplicateEnumeratorException; nothing is added then.
  std::shared_ptr<ICoroutineProcessorPausable> StartCoroutine(const WeakObject& target, EnumeratorPtr enumerator,
                                                              CoroutineErrorHandler handlerError = {},
                                                              bool putFirst = false) override;
  /// Inserts in front of the entry of `before`; ArgumentException when it is not in the list.
  std::shared_ptr<ICoroutineProcessorPausable> StartCoroutineBefore(
      const WeakObject& target, EnumeratorPtr enumerator, const std::shared_ptr<ICoroutineProcessor>& before,
      CoroutineErrorHandler handlerError = {}) override;
  std::shared_ptr<ICoroutineProcessorPausable> CreateProcessor(EnumeratorPtr enumerator) override;
  void StartProcessorImmediate(const WeakObject& target, const std::shared_ptr<ICoroutineProcessor>& processor,
                               CoroutineErrorHandler handlerError = {}) override;
  /// Stops every routine of that target; an empty target throws NullReferenceException.
  void StopAllCoroutinesForTarget(const WeakObject& target) override;
  void StopAllCoroutines() override;

  /// Detaches from the provider, clears OnError and stops every routine.
  void Dispose();

  /// One tick: the list walk. Subscribed to the provider's OnUpdate.
  void HandleFrameUpdate();
  /// Entries in the list (finished ones stay until a tick removes them).
  std::size_t count() const { return _coroutines.size(); }

 private:
  struct Entry {
    WeakObject _targetReference;
    bool _isEngineObject = false;
    CoroutineErrorHandler HandlerError;
    EnumeratorPtr Enumerator;
    std::shared_ptr<EnumeratorCoroutineProcessor> CoroutineProcessor;
    bool IsAlive() const { return _targetReference.alive(); }
  };

  std::shared_ptr<EnumeratorCoroutineProcessor> MakeProcessor(const EnumeratorPtr& enumerator);
  void CheckStart(const WeakObject& target) const;
  void UpdateEntry(Entry& entry);

  std::list<Entry> _coroutines;
  ITimeProvider* _timeProvider = nullptr;
  /// Set when the provider is an engine object (TimeHelper): it may be destroyed before the
  /// manager, which then has nothing to unsubscribe from.
  std::shared_ptr<eng::ObjectLife> providerLife_;
  eng::Event<const WeakObject&, std::exception_ptr> onError_;
};

}  // namespace game::resources
