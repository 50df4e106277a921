/*
 * Runs delayed, repeating and cross-thread actions, along with queued routines, from a component's
 * Update. The static methods mostly edit process-wide lists, and Update works through those lists
 * in a fixed order: posted actions, one-shots, repeats, routine starts, routine stops, then the
 * update events. The posted and repeating lists each have a mutex because other threads may use
 * them; the remaining lists have none and belong to the main thread.
 */
#include "game/core/time_helper.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/core/services.h"
#include "engine/core/type_registry.h"

namespace game {
namespace {

using HolderList = std::vector<std::shared_ptr<ActionHolder>>;

// The scheduler's static lists, created on first use.
struct SchedulerState {
  HolderList callbacks;  // main thread only
  std::mutex syncMutex;
  HolderList syncCallbacks;  // guarded by syncMutex
  std::mutex repeatMutex;
  HolderList syncCallbacksRepeat;  // guarded by repeatMutex
  HolderList tempSyncCallbacksRepeat;  // inside the update only
  std::vector<std::shared_ptr<ScheduledRoutine>> coroutinesToStart;
  std::vector<std::shared_ptr<ScheduledRoutine>> coroutinesToStop;
  eng::Event<> onUpdate;
  eng::Event<> onApplicationQuit;
  float lastUpdateRealtime = 0.0f;
  float updateDeltaRealtime = 0.0f;
};

SchedulerState& S() {
  static SchedulerState state;
  return state;
}

}  // namespace

float TimeHelper::Now() { return eng::Time::realtimeSinceStartup(); }

// An empty callback queues nothing and gives null. Added at 12.0 with delay 1.5, an action is due
// at 13.5 and runs in the first update at or after that time.
std::shared_ptr<ActionHolder> TimeHelper::AddCallback(float delay, Action callback) {
  if (!callback) return nullptr;
  auto holder = std::make_shared<ActionHolder>(Now() + delay, std::move(callback), 0.0f);
  S().callbacks.push_back(holder);
  return holder;
}

// A holder that has already run is no longer listed, so removing it again does nothing.
void TimeHelper::RemoveCallback(const std::shared_ptr<ActionHolder>& holder) {
  auto& list = S().callbacks;
  auto it = std::find(list.begin(), list.end(), holder);
  if (it != list.end()) list.erase(it);
}

// Removes every entry with an equal action, whereas RemoveRepeatCallback by action stops at the
// first.
void TimeHelper::RemoveCallback(const Action& callback) {
  std::erase_if(S().callbacks, [&](const std::shared_ptr<ActionHolder>& h) { return h->action() == callback; });
}

void TimeHelper::PostSync(std::shared_ptr<ActionHolder> holder) {
  std::lock_guard lock(S().syncMutex);
  S().syncCallbacks.push_back(std::move(holder));
}

// Queues even when called on the main thread; the action is not run inside this call.
void TimeHelper::CallFromMainThread(Action action) {
  PostSync(std::make_shared<ActionHolder>(0.0f, std::move(action), 0.0f));
}

// With period 0 the action runs on each update once the delay has passed.
std::shared_ptr<ActionHolder> TimeHelper::CallFromMainThreadRepeat(Action action, float delay, float period) {
  auto holder = std::make_shared<ActionHolder>(Now() + delay, std::move(action), period);
  std::lock_guard lock(S().repeatMutex);
  S().syncCallbacksRepeat.push_back(holder);
  return holder;
}

void TimeHelper::RemoveRepeatCallback(const std::shared_ptr<ActionHolder>& holder) {
  std::lock_guard lock(S().repeatMutex);
  auto& list = S().syncCallbacksRepeat;
  auto it = std::find(list.begin(), list.end(), holder);
  if (it != list.end()) list.erase(it);
}

void TimeHelper::RemoveRepeatCallback(const Action& callbackAction) {
  std::lock_guard lock(S().repeatMutex);
  auto& list = S().syncCallbacksRepeat;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::shared_ptr<ActionHolder>& h) { return h->action() == callbackAction; });
  if (it != list.end()) list.erase(it);
}

std::shared_ptr<ScheduledRoutine> TimeHelper::RunCoroutine(eng::Routine coroutine) {
  if (!coroutine) return nullptr;
  auto scheduled = std::make_shared<ScheduledRoutine>(std::move(coroutine));
  S().coroutinesToStart.push_back(scheduled);
  return scheduled;
}

// Only queues the stop. Starts are handled first, so a routine queued and removed before the same
// update is started and then stopped.
void TimeHelper::RemoveCoroutine(const std::shared_ptr<ScheduledRoutine>& coroutine) {
  if (coroutine) S().coroutinesToStop.push_back(coroutine);
}

void TimeHelper::CallWithTimeout(std::function<void(std::function<void()>)> actionWithCallback, float timeout,
                                 std::function<void()> onDoneCallback, std::function<void()> timeoutCallback) {
  struct Flags {
    bool timeouted = false;
    bool fulfilled = false;
  };
  // Shared on the heap because both lambdas can outlive this call. Whichever runs first sets its
  // flag and so silences the other's callback.
  auto flags = std::make_shared<Flags>();
  // The entry stays listed after success and does nothing when it comes due.
  AddCallback(timeout, std::function<void()>([flags, timeoutCallback = std::move(timeoutCallback)] {
    flags->timeouted = true;
    if (!flags->fulfilled && timeoutCallback) timeoutCallback();
  }));
  // Without an action nothing can report completion, so the timeout callback will fire.
  if (!actionWithCallback) return;
  actionWithCallback([flags, onDoneCallback = std::move(onDoneCallback)] {
    flags->fulfilled = true;
    if (!flags->timeouted && onDoneCallback) onDoneCallback();
  });
}

// Measured from the end of one Update to the start of the next, leaving out time spent inside
// Update: an end at 5.00 and a start at 5.02 give 0.02.
float TimeHelper::updateDeltaRealtime() { return S().updateDeltaRealtime; }
float TimeHelper::lastUpdateRealtime() { return S().lastUpdateRealtime; }
eng::Event<>& TimeHelper::onUpdate() { return S().onUpdate; }
eng::Event<>& TimeHelper::onApplicationQuit() { return S().onApplicationQuit; }

float TimeHelper::deltaTime() const { return eng::Time::deltaTime(); }

TimeHelper* TimeHelper::Spawn() {
  eng::GameObject* go = eng::GameObject::Create("TimeHelper");
  eng::DontDestroyOnLoad(go);
  return go->AddComponent<TimeHelper>();
}

void TimeHelper::ResetStaticState() {
  SchedulerState& s = S();
  s.callbacks.clear();
  {
    std::lock_guard lock(s.syncMutex);
    s.syncCallbacks.clear();
  }
  {
    std::lock_guard lock(s.repeatMutex);
    s.syncCallbacksRepeat.clear();
  }
  s.tempSyncCallbacksRepeat.clear();
  s.coroutinesToStart.clear();
  s.coroutinesToStop.clear();
  s.onUpdate.Clear();
  s.onApplicationQuit.Clear();
  s.lastUpdateRealtime = 0.0f;
  s.updateDeltaRealtime = 0.0f;
}

void TimeHelper::Update() {
  SchedulerState& s = S();
  // 1.
  s.updateDeltaRealtime = Now() - s.lastUpdateRealtime;

  // 2. Cross-thread actions join the one-shot list; their due time 0 has always passed.
  {
    std::lock_guard lock(s.syncMutex);
    if (!s.syncCallbacks.empty()) {
      s.callbacks.insert(s.callbacks.end(), s.syncCallbacks.begin(), s.syncCallbacks.end());
      s.syncCallbacks.clear();
    }
  }

  // 3. One-shot callbacks, on a copy: what a callback adds waits for a later update.
  if (!s.callbacks.empty()) {
    HolderList copy = s.callbacks;
    for (const auto& holder : copy) {
      if (holder->timeToExecute <= Now()) {
        // Erased before the call, so an action that throws is not run again by the next update.
        RemoveCallback(holder);
        holder->Call();
      }
    }
  }

  // 4. Repeating callbacks, at most once each per update.
  s.tempSyncCallbacksRepeat.clear();
  {
    // Copied under the lock but called without it. An action that adds or removes a repeat takes
    // this mutex itself, and std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(s.repeatMutex);
    if (!s.syncCallbacksRepeat.empty()) s.tempSyncCallbacksRepeat = s.syncCallbacksRepeat;
  }
  for (std::size_t i = 0; i < s.tempSyncCallbacksRepeat.size(); ++i) {
    std::shared_ptr<ActionHolder> holder = s.tempSyncCallbacksRepeat[i];
    if (holder->timeToExecute <= Now()) {
      holder->Call();
      // Advances from the due time, not from now, so the rhythm does not drift: due at 10.0 with
      // period 1.0 and run at 10.3, it is next due at 11.0. Runs missed in a long stall are made
      // up one per update.
      holder->timeToExecute += holder->periodToExecute;
    }
  }

  // 5. Routine starts; ones queued during this pass start in it too.
  if (!s.coroutinesToStart.empty()) {
    // Starting a routine may queue others and reallocate the vector, so the loop uses an index,
    // rereads the size and keeps its own pointer.
    for (std::size_t i = 0; i < s.coroutinesToStart.size(); ++i) {
      std::shared_ptr<ScheduledRoutine> r = s.coroutinesToStart[i];
      // The routine is moved out on its first start, so an entry must not be started twice.
      if (r->started_) continue;
      r->started_ = true;
      r->handle_ = StartCoroutine(std::move(r->routine_));
    }
    s.coroutinesToStart.clear();
  }

  // 6. Routine stops.
  if (!s.coroutinesToStop.empty()) {
    for (std::size_t i = 0; i < s.coroutinesToStop.size(); ++i) {
      std::shared_ptr<ScheduledRoutine> r = s.coroutinesToStop[i];
      // A routine that was never started has no running handle to stop.
      if (r->started_) StopCoroutine(r->handle_);
    }
    s.coroutinesToStop.clear();
  }

  // 7.
  s.onUpdate.SafeInvoke();
  onUpdateInstance_.SafeInvoke();

  // 8.
  s.lastUpdateRealtime = Now();
}

void TimeHelper::OnApplicationQuit() { S().onApplicationQuit.SafeInvoke(); }

}  // namespace game

KV_JOIN_RESET("scheduler", eng::ResetOrder::Game, [] { game::TimeHelper::ResetStaticState(); });

KV_COMPONENT(game::TimeHelper, "TimeHelper");
