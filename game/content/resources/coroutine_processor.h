#pragma once
// Processors: what advances one routine or one wait of the library's scheduler per tick.
//
// EnumeratorCoroutineProcessor runs a routine. Each Update advances it until it waits: a yielded
// wait or nested routine becomes the inner processor, updated in the same call; when that inner
// one completes, the routine continues in the same call (and a timed wait started then gets the
// tick's delta added back, since its own first Update subtracts the tick again). Exceptions of the
// routine leave Update; the scheduler records them.
//
// Single-threaded: the thread that raises the time provider's tick.
#include <exception>
#include <memory>

#include "engine/core/event.h"
#include "game/content/resources/coroutine_state.h"
#include "game/content/resources/enumerator.h"
#include "game/core/time_provider.h"

namespace game::resources {

class ICoroutineProcessor {
 public:
  virtual ~ICoroutineProcessor() = default;
  virtual bool IsCompleted() = 0;
  virtual std::exception_ptr Exception() const = 0;
  /// Raised with the processor when it completes.
  virtual eng::Event<ICoroutineProcessor*>& OnComplete() = 0;
  virtual void Update() = 0;
  virtual void Stop() = 0;
};

class ICoroutineProcessorPausable : public ICoroutineProcessor {
 public:
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

/// A timed wait of the provider's tick time, s.
class WaitForSecondsCoroutineProcessor final : public ICoroutineProcessor {
 public:
  WaitForSecondsCoroutineProcessor(double seconds, ITimeProvider* timeProvider)
      : _currentTimer(seconds), _timeProvider(timeProvider) {}
  /// True once the timer is ≤ 0; raises OnComplete each time it is asked while that holds.
  bool IsCompleted() override;
  std::exception_ptr Exception() const override { return nullptr; }
  eng::Event<ICoroutineProcessor*>& OnComplete() override { return onComplete_; }
  void Update() override { _currentTimer -= _timeProvider->deltaTime(); }
  void Stop() override {}

 private:
  double _currentTimer;
  ITimeProvider* _timeProvider;
  eng::Event<ICoroutineProcessor*> onComplete_;
};

/// A platform asynchronous operation, complete when it reports done.
class AsyncOperationProcessor final : public ICoroutineProcessor {
 public:
  explicit AsyncOperationProcessor(std::shared_ptr<IAsyncOperation> operation)
      : _asyncOperation(std::move(operation)), _isComplete(_asyncOperation->isDone()) {}
  bool IsCompleted() override;
  std::exception_ptr Exception() const override { return nullptr; }
  eng::Event<ICoroutineProcessor*>& OnComplete() override { return onComplete_; }
  void Update() override {}
  void Stop() override {}

 private:
  std::shared_ptr<IAsyncOperation> _asyncOperation;
  bool _isComplete;
  eng::Event<ICoroutineProcessor*> onComplete_;
};

/// A wait object, complete once it no longer asks to keep waiting.
class EngineCustomYieldCoroutineProcessor final : public ICoroutineProcessor {
 public:
  explicit EngineCustomYieldCoroutineProcessor(std::shared_ptr<const eng::Waitable> instruction)
      : _customInstruction(std::move(instruction)), _isComplete(!_customInstruction->keepWaiting()) {}
  bool IsCompleted() override;
  std::exception_ptr Exception() const override { return nullptr; }
  eng::Event<ICoroutineProcessor*>& OnComplete() override { return onComplete_; }
  void Update() override {}
  void Stop() override {}

 private:
  std::shared_ptr<const eng::Waitable> _customInstruction;
  bool _isComplete;
  eng::Event<ICoroutineProcessor*> onComplete_;
};

class EnumeratorCoroutineProcessor final : public ICoroutineProcessorPausable {
 public:
  EnumeratorCoroutineProcessor(ITimeProvider* timeProvider, EnumeratorPtr enumerator)
      : _timeProvider(timeProvider), _enumerator(std::move(enumerator)) {}

  CoroutineState State() const { return _state; }
  /// Stores a new state; on a change raises OnStateChange, and OnComplete when finished.
  void SetState(CoroutineState state);
  eng::Event<CoroutineState>& OnStateChange() { return onStateChange_; }

  bool IsCompleted() override { return IsFinished(_state); }
  std::exception_ptr Exception() const override { return Exception_; }
  void SetException(std::exception_ptr e) { Exception_ = std::move(e); }
  eng::Event<ICoroutineProcessor*>& OnComplete() override { return onComplete_; }
  void Update() override;
  /// Stopped, from any state.
  void Stop() override { SetState(CoroutineState::Stopped); }
  /// Throws CoroutineWrongStateException from a finished state.
  void Pause() override;
  void Resume() override;

  const EnumeratorPtr& enumerator() const { return _enumerator; }

 private:
  std::exception_ptr Exception_;
  ITimeProvider* _timeProvider;
  std::shared_ptr<ICoroutineProcessor> _innerCoroutineProcessor;
  CoroutineState _state = CoroutineState::NotStarted;
  EnumeratorPtr _enumerator;
  eng::Event<ICoroutineProcessor*> onComplete_;
  eng::Event<CoroutineState> onStateChange_;
};

}  // namespace game::resources
