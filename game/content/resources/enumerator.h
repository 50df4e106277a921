#pragma once
// The routines of the resource library's own scheduler (CoroutineManager): enumerators that yield
// what they wait for, one value per step.
//
//   Enumerator Load(std::shared_ptr<Job> job) {
//     co_yield nullptr;                               // wait one tick
//     co_yield CoroutineSystemWaitForSeconds(0.5);    // wait 0.5 s of the provider's tick time
//     co_yield operation;                             // a wait object, until keepWaiting() is false
//     co_yield Step(job);                             // a nested routine, until it ends
//   }
//
// A routine function's parameters live in its frame: pass a shared_ptr of the object it works on
// so that the object outlives the routine. The library accepts only waits it can measure with its
// own time provider: the engine's own waits (eng::WaitForSeconds, end of frame, fixed update,
// real seconds) can be yielded but are refused by the scheduler with an error.
#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/data/resources.h"

namespace game::resources {

class ICoroutineProcessor;
class IEnumerator;
using EnumeratorPtr = std::shared_ptr<IEnumerator>;

class YieldValue;

/// A routine: MoveNext advances it to its next yield (false once it has ended); Current is the
/// value it yielded last. An exception thrown by the routine leaves MoveNext.
// Complete before YieldValue: its constraints test derivation from the routine type.
class IEnumerator {
 public:
  virtual ~IEnumerator() = default;
  virtual bool MoveNext() = 0;
  virtual const YieldValue& Current() const = 0;
};

/// The library's timed wait: `Seconds` of the scheduler's tick time (scaled frame time in the game).
class CoroutineSystemWaitForSeconds {
 public:
  explicit CoroutineSystemWaitForSeconds(double seconds) : Seconds(seconds) {}
  virtual ~CoroutineSystemWaitForSeconds() = default;
  double Seconds;
};

/// A platform asynchronous operation: polled for its done flag and its progress (0..1).
class IAsyncOperation {
 public:
  virtual ~IAsyncOperation() = default;
  virtual bool isDone() const = 0;
  virtual float progress() const = 0;
};

/// One value yielded by a routine.
class YieldValue {
 public:
  enum class Kind {
    None,              ///< none or anything else: wait one tick
    WaitForSeconds,    ///< CoroutineSystemWaitForSeconds
    CustomYield,       ///< a wait object (eng::Waitable)
    Enumerator,        ///< a nested routine
    AsyncOperation,    ///< a platform asynchronous operation
    EngineTimedWait,   ///< the engine's timed wait: refused, with the library's replacement named
    EngineInstruction, ///< another engine wait: refused
    Processor,         ///< a processor: refused
  };

  YieldValue() = default;
  YieldValue(std::nullptr_t) {}
  YieldValue(const CoroutineSystemWaitForSeconds& wait) : kind_(Kind::WaitForSeconds), seconds_(wait.Seconds) {}
  template <class W>
    requires(!std::is_same_v<W, IEnumerator>) && std::is_base_of_v<eng::Waitable, W> && (!std::is_base_of_v<eng::AsyncOperation, W>) &&
             (!std::is_base_of_v<eng::ResourceRequest, W>)
  YieldValue(std::shared_ptr<W> wait) {
    if (wait) {
      kind_ = Kind::CustomYield;
      wait_ = std::move(wait);
    }
  }
  YieldValue(EnumeratorPtr nested) {
    if (nested) {
      kind_ = Kind::Enumerator;
      nested_ = std::move(nested);
    }
  }
  template <class E>
    requires std::is_convertible_v<E, EnumeratorPtr> && (!std::is_same_v<std::decay_t<E>, EnumeratorPtr>)
  YieldValue(E&& nested) : YieldValue(EnumeratorPtr(std::forward<E>(nested))) {}
  template <class A>
    requires(!std::is_same_v<A, IEnumerator>) && std::is_base_of_v<IAsyncOperation, A>
  YieldValue(std::shared_ptr<A> operation) {
    if (operation) {
      kind_ = Kind::AsyncOperation;
      async_ = std::move(operation);
    }
  }
  /// The engine's scene loads and built-in resource loads are asynchronous operations.
  YieldValue(std::shared_ptr<eng::AsyncOperation> operation);
  YieldValue(std::shared_ptr<eng::ResourceRequest> request);
  YieldValue(const eng::WaitForSeconds&) : kind_(Kind::EngineTimedWait), engineName_("eng::WaitForSeconds") {}
  YieldValue(const eng::WaitForSecondsRealtime&)
      : kind_(Kind::EngineInstruction), engineName_("eng::WaitForSecondsRealtime") {}
  YieldValue(const eng::WaitForEndOfFrame&) : kind_(Kind::EngineInstruction), engineName_("eng::WaitForEndOfFrame") {}
  YieldValue(const eng::WaitForFixedUpdate&)
      : kind_(Kind::EngineInstruction), engineName_("eng::WaitForFixedUpdate") {}
  template <class P>
    requires(!std::is_same_v<P, IEnumerator>) && std::is_base_of_v<ICoroutineProcessor, P>
  YieldValue(std::shared_ptr<P> processor) {
    if (processor) {
      kind_ = Kind::Processor;
      processor_ = std::move(processor);
    }
  }

  Kind kind() const { return kind_; }
  double seconds() const { return seconds_; }
  const std::shared_ptr<const eng::Waitable>& wait() const { return wait_; }
  const EnumeratorPtr& nested() const { return nested_; }
  const std::shared_ptr<IAsyncOperation>& async() const { return async_; }
  /// Full class name of a refused engine wait.
  const std::string& engineName() const { return engineName_; }

 private:
  Kind kind_ = Kind::None;
  double seconds_ = 0;
  std::shared_ptr<const eng::Waitable> wait_;
  EnumeratorPtr nested_;
  std::shared_ptr<IAsyncOperation> async_;
  std::shared_ptr<ICoroutineProcessor> processor_;
  std::string engineName_;
};

/// The return type of routine functions written as coroutines; converts to EnumeratorPtr.
class Enumerator {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    YieldValue current;
    std::exception_ptr error;
    Enumerator get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    template <class V>
    std::suspend_always yield_value(V&& value) {
      current = YieldValue(std::forward<V>(value));
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  operator EnumeratorPtr() const { return impl_; }
  const EnumeratorPtr& ptr() const { return impl_; }

 private:
  explicit Enumerator(EnumeratorPtr impl) : impl_(std::move(impl)) {}
  EnumeratorPtr impl_;
};

}  // namespace game::resources
