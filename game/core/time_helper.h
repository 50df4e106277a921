#pragma once
// The game's one scheduler for work that must happen later or on the main thread: one-shot
// callbacks after a delay in real seconds, actions posted from other threads, repeating callbacks
// and routines that must run on a long-lived object.
//
// The pending lists are static, so any code can schedule at any time, even before a TimeHelper
// object exists; the TimeHelper component's per-frame Update drains them, in this order:
//   1. updateDeltaRealtime = real time now - lastUpdateRealtime
//   2. actions posted from any thread move (under their lock) to the end of the one-shot list
//   3. one-shot callbacks: on a copy of the list, each holder whose due time has come (real time
//      read again per holder) is removed from the list and then called
//   4. repeating callbacks: on a copy taken under their lock, each due holder is called and its
//      due time moves on by one period (at most one run per update, no catching up)
//   5. routines queued by RunCoroutine start on the TimeHelper object (ones queued meanwhile too)
//   6. routines queued by RemoveCoroutine stop
//   7. the static onUpdate, then the instance OnUpdate (ITimeProvider), each logged if it throws
//   8. lastUpdateRealtime = real time now
// So a callback added with delay 0 runs in the next update, a callback added inside a callback
// runs in a later update at the earliest, and a throwing callback ("Exception in delayed callback: ")
// does not stop the others. Delays are real (unscaled) time: they go on while the game is paused.
//
// Threads: CallFromMainThread (both forms), CallFromMainThreadRepeat and RemoveRepeatCallback
// (both forms) may be called from any thread; each takes its list's lock for the append or removal
// only. Everything else, and every callback, runs on the main thread. No callback runs while a lock
// is held and the two locks are never held together.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/core/action_holder.h"
#include "game/core/time_provider.h"

namespace game {

/// A routine handed to TimeHelper::RunCoroutine: queued until the next update, then running on the
/// TimeHelper object.
class ScheduledRoutine {
 public:
  explicit ScheduledRoutine(eng::Routine routine) : routine_(std::move(routine)) {}
  bool started() const { return started_; }
  /// The running routine; empty until started.
  const eng::RoutineHandle& handle() const { return handle_; }
  /// True once started and ended.
  bool done() const { return started_ && handle_.done(); }

 private:
  friend class TimeHelper;
  eng::Routine routine_;
  eng::RoutineHandle handle_;
  bool started_ = false;
};

class TimeHelper : public eng::Component, public ITimeProvider {
 public:
  // ---- one-shot callbacks (main thread) ----
  /// Calls `callback` once, in the first update at least `delay` real seconds from now; none for a
  /// missing callback.
  static std::shared_ptr<ActionHolder> AddCallback(float delay, Action callback);
  static std::shared_ptr<ActionHolder> AddCallback(float delay, std::function<void()> callback) {
    return callback ? AddCallback(delay, MakeAction(std::move(callback))) : nullptr;
  }
  template <class T>
  static std::shared_ptr<ActionHolder> AddCallback(float delay, T* target, void (T::*member)()) {
    return AddCallback(delay, Action(target, member));
  }
  /// Removes that holder from the pending one-shot callbacks.
  static void RemoveCallback(const std::shared_ptr<ActionHolder>& holder);
  /// Removes every pending one-shot callback with this identity.
  static void RemoveCallback(const Action& callback);
  template <class T>
  static void RemoveCallback(T* target, void (T::*member)()) {
    RemoveCallback(Action(target, member));
  }

  // ---- posting from any thread ----
  static void CallFromMainThread(Action action);
  static void CallFromMainThread(std::function<void()> action) {
    if (action) CallFromMainThread(MakeAction(std::move(action)));
  }
  template <class T>
  static void CallFromMainThread(std::function<void(T)> action, T param) {
    PostSync(std::make_shared<ActionHolderWParam<T>>(0.0f, std::move(action), std::move(param)));
  }
  /// Calls `action` every `period` real seconds, first after `delay`; returns its holder.
  static std::shared_ptr<ActionHolder> CallFromMainThreadRepeat(Action action, float delay, float period);
  static std::shared_ptr<ActionHolder> CallFromMainThreadRepeat(std::function<void()> action, float delay,
                                                                float period) {
    return action ? CallFromMainThreadRepeat(MakeAction(std::move(action)), delay, period) : nullptr;
  }
  static void RemoveRepeatCallback(const std::shared_ptr<ActionHolder>& holder);
  /// Removes the first repeating callback with this identity (only the first).
  static void RemoveRepeatCallback(const Action& callbackAction);

  // ---- routines (main thread) ----
  /// Queues the routine to start on the TimeHelper object at its next update; none for none.
  static std::shared_ptr<ScheduledRoutine> RunCoroutine(eng::Routine coroutine);
  /// Queues the routine to be stopped at the next update (after that update's starts).
  static void RemoveCoroutine(const std::shared_ptr<ScheduledRoutine>& coroutine);

  // ---- helpers without users in the game ----
  /// Runs `actionWithCallback` with a done callback; whichever comes first of done and `timeout`
  /// real seconds is reported (onDoneCallback or timeoutCallback), the later one does nothing.
  static void CallWithTimeout(std::function<void(std::function<void()>)> actionWithCallback, float timeout,
                              std::function<void()> onDoneCallback, std::function<void()> timeoutCallback);
  /// Runs `job` on a worker thread and hands its result to `callback` on the main thread. A job
  /// that cannot be started logs "Could not queue thread pool job" and its callback never runs.
  template <class T>
  static void RunInThreadPool(std::function<T()> job, std::function<void(T)> callback);

  // ---- clocks and events ----
  /// Real seconds between the start of the latest update and the end of the one before.
  static float updateDeltaRealtime();
  /// Real time at the end of the previous update, s (0 before the first).
  static float lastUpdateRealtime();
  /// Raised at the end of every update (no subscribers in the game).
  static eng::Event<>& onUpdate();
  /// Raised once when the application quits.
  static eng::Event<>& onApplicationQuit();

  // ITimeProvider: the engine's frame time (scaled) and the end-of-update event.
  float deltaTime() const override;
  eng::Event<>& OnUpdate() override { return onUpdateInstance_; }

  /// Creates the scheduler's object ("TimeHelper"), kept across scene loads.
  static TimeHelper* Spawn();
  /// Drops everything pending and resets the clocks. The game never calls it; tests do.
  static void ResetStaticState();

  void Update() override;
  void OnApplicationQuit() override;

 private:
  static void PostSync(std::shared_ptr<ActionHolder> holder);
  static float Now();

  eng::Event<> onUpdateInstance_;
};

// ---------------------------------------------------------------------------------------------

template <class T>
void TimeHelper::RunInThreadPool(std::function<T()> job, std::function<void(T)> callback) {
  if (!job) return;
  try {
    std::thread([job = std::move(job), callback = std::move(callback)]() mutable {
      try {
        T result = job();
        CallFromMainThread<T>(std::move(callback), std::move(result));
      } catch (const std::exception& e) {
        eng::Log::Exception(e);  // a failing job gives no result and no callback
      } catch (...) {
        eng::Log::Exception(std::current_exception());
      }
    }).detach();
  } catch (const std::system_error&) {
    eng::Log::Error("Could not queue thread pool job");
  }
}

}  // namespace game
