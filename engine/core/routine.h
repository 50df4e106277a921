#pragma once
// Routines: work spread over frames, written as C++20 coroutines and owned by a component.
//
//   eng::Routine Blink(Light* l) {
//     for (;;) { l->Toggle(); co_await eng::WaitForSeconds{0.5f}; }
//   }
//   RoutineHandle h = component->StartCoroutine(Blink(light));
//
// A started routine runs at once up to its first wait. Waits:
//   co_await NextFrame{}               resumes after the next frame's Update
//   co_await WaitForFixedUpdate{}      after the next fixed step's physics
//   co_await WaitForEndOfFrame{}       at the end of the frame, after rendering
//   co_await WaitForSeconds{s}         game seconds (stops while paused)
//   co_await WaitForSecondsRealtime{s} real seconds (goes on while paused)
//   co_await WaitUntil{pred} / WaitWhile{pred}
//   co_await someWaitObject            a shared_ptr to a Waitable, until keepWaiting() is false
//   co_await handle                    until another routine ends
//   co_await OtherRoutine(...)         starts it under the same owner and waits for its end
// A routine ends when it returns, when stopped, or when its owner is destroyed or deactivated;
// an exception thrown inside a routine is logged and ends that routine only.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace eng {

class Component;

/// A custom wait object: a routine that awaits it resumes once keepWaiting() is false.
class Waitable {
 public:
  virtual ~Waitable() = default;
  virtual bool keepWaiting() const = 0;
};

enum class WaitKind { None, NextFrame, FixedUpdate, EndOfFrame, GameSeconds, RealSeconds, Predicate, Object, Routine };

struct RoutineState;

/// What a suspended routine waits for.
struct WaitState {
  WaitState() = default;
  explicit WaitState(WaitKind k, double untilSeconds = 0) : kind(k), until(untilSeconds) {}
  static WaitState Predicate(std::function<bool()> f) {
    WaitState w(WaitKind::Predicate);
    w.ready = std::move(f);
    return w;
  }
  static WaitState Object(std::shared_ptr<const Waitable> o) {
    WaitState w(WaitKind::Object);
    w.object = std::move(o);
    return w;
  }
  static WaitState OnRoutine(std::shared_ptr<RoutineState> r) {
    WaitState w(WaitKind::Routine);
    w.other = std::move(r);
    return w;
  }
  WaitKind kind = WaitKind::None;
  double until = 0;                       // GameSeconds / RealSeconds
  std::function<bool()> ready;            // Predicate: resume when true
  std::shared_ptr<const Waitable> object;  // Object
  std::shared_ptr<RoutineState> other;    // Routine
  int frame = 0;                          // frame in which the routine suspended
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  explicit operator bool() const { return bool(h_); }

  // Awaiting a Routine inside another starts it under the same owner and waits for its end.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

/// Shared state of a running routine.
struct RoutineState {
  Routine::Handle handle;
  Component* ownerRaw = nullptr;
  std::shared_ptr<ObjectLife> owner;
  std::uint64_t id = 0;
  bool done = false;
  bool running = false;
  bool stopRequested = false;
  ~RoutineState() {
    if (handle) handle.destroy();
  }
};

/// Handle to a started routine; empty when the start failed.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool valid() const { return state_ != nullptr; }
  /// True once the routine has ended (returned, stopped or lost its owner).
  bool done() const { return !state_ || state_->done; }
  const std::shared_ptr<RoutineState>& state() const { return state_; }
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

  bool await_ready() const noexcept { return done(); }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitState::OnRoutine(state_);
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<RoutineState> state_;
};

namespace detail {
double GameTimeNow();
double RealTimeNow();
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState(WaitKind::NextFrame); }
  void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState(WaitKind::FixedUpdate); }
  void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState(WaitKind::EndOfFrame); }
  void await_resume() const noexcept {}
};
/// Waits game seconds (scaled time).
struct WaitForSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitState(WaitKind::GameSeconds, detail::GameTimeNow() + seconds);
  }
  void await_resume() const noexcept {}
};
/// Waits real seconds (unscaled; goes on while paused).
struct WaitForSecondsRealtime {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitState(WaitKind::RealSeconds, detail::RealTimeNow() + seconds);
  }
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState::Predicate(predicate); }
  void await_resume() const noexcept {}
};
struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Routine::Handle h) const {
    auto p = predicate;
    h.promise().wait = WaitState::Predicate([p] { return !p(); });
  }
  void await_resume() const noexcept {}
};

/// co_await on a shared wait object.
template <class W>
  requires std::is_base_of_v<Waitable, W>
struct WaitObjectAwaiter {
  std::shared_ptr<const W> object;
  bool await_ready() const { return !object || !object->keepWaiting(); }
  void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState::Object(object); }
  void await_resume() const noexcept {}
};
template <class W>
  requires std::is_base_of_v<Waitable, W>
WaitObjectAwaiter<W> operator co_await(std::shared_ptr<W> object) {
  return {std::move(object)};
}

}  // namespace eng
