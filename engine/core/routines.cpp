// The world's routine scheduler.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace eng {
namespace {
thread_local RoutineState* t_running = nullptr;

// The shared life record outlives the component, so it is tested before ownerRaw, which may dangle
// once the owner is destroyed. An inactive owner counts as gone too.
bool OwnerGone(const RoutineState& s) {
  if (!s.owner || !s.owner->alive) return true;
  GameObject* go = s.ownerRaw->gameObject();
  return !go || !go->activeInHierarchy();
}
}  // namespace

namespace detail {
double GameTimeNow() { return Time::time(); }
double RealTimeNow() { return Time::realtimeSinceStartupAsDouble(); }
}  // namespace detail

// The child runs inside StartRoutine up to its first wait, so it may already be over here. Without
// an owner it is not started; the empty handle counts as done and the parent goes straight on.
bool Routine::await_suspend(Handle parent) {
  RoutineState* parentState = parent.promise().state;
  Component* owner = parentState ? parentState->ownerRaw : nullptr;
  RoutineHandle child = owner ? World::current().StartRoutine(owner, std::move(*this)) : RoutineHandle();
  if (child.done()) return false;  // ended at once: go on without suspending
  parent.promise().wait = WaitState::OnRoutine(child.state());
  return true;
}

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
  if (!routine) return {};
  if (!owner || !owner->alive() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the the game object '" +
               std::string(owner && owner->gameObject() ? owner->gameObject()->name() : std::string("?")) +
               "' is inactive!");
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.Release();
  state->handle.promise().state = state.get();
  state->ownerRaw = owner;
  state->owner = owner->life();
  state->id = nextRoutineId_++;
  // Listed before the first run, so that a stop by owner from inside the routine finds it and an
  // immediate end can remove it.
  routines_.push_back(state);
  Resume(state);
  return RoutineHandle(state);
}

// Runs the routine to its next wait or its end. The running flag blocks a second entry and makes
// StopRoutine defer. The wait is cleared first because the awaiter fills in a new one during
// resume().
void World::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->done || s->running) return;
  RoutineState* outer = t_running;
  t_running = s.get();
  s->running = true;
  s->handle.promise().wait = WaitState{};
  s->handle.resume();
  s->running = false;
  // Stamp for the per-frame waits in ResumeRoutines: a routine that suspends in frame 10 is first
  // due in frame 11.
  if (s->handle && !s->handle.done()) s->handle.promise().wait.frame = clocks_.frameCount;
  t_running = outer;
  auto& promise = s->handle.promise();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Exception(std::current_exception());
    }
    promise.error = nullptr;
    FinishRoutine(s);
    return;
  }
  if (s->handle.done() || s->stopRequested) FinishRoutine(s);
}

// Also serves stops, so routines waiting on a stopped one go on as if it had returned. Setting
// done first makes a stop called while the frame is being destroyed return at once. Waiters are
// gathered before one is resumed, since resuming can change routines_.
void World::FinishRoutine(const std::shared_ptr<RoutineState>& s) {
  if (s->done) return;
  s->done = true;
  if (!s->running && s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
  std::erase(routines_, s);
  // Routines waiting on this one go on at once.
  std::vector<std::shared_ptr<RoutineState>> waiting;
  for (auto& r : routines_)
    if (!r->done && r->handle && r->handle.promise().wait.kind == WaitKind::Routine &&
        r->handle.promise().wait.other == s)
      waiting.push_back(r);
  for (auto& r : waiting)
    if (!OwnerGone(*r)) Resume(r);
}

void World::StopRoutine(const RoutineHandle& handle) {
  auto s = handle.state();
  if (!s || s->done) return;
  if (s->running) {
    // A coroutine frame must not be destroyed while it executes; Resume ends it once it next
    // suspends.
    s->stopRequested = true;
    return;
  }
  FinishRoutine(s);
}

void World::StopRoutines(Component* owner) {
  // StopRoutine erases from routines_, so the matches are copied before the first stop.
  std::vector<std::shared_ptr<RoutineState>> mine;
  for (auto& r : routines_)
    if (r->ownerRaw == owner) mine.push_back(r);
  for (auto& r : mine) StopRoutine(RoutineHandle(r));
}

void World::ResumeRoutines(WaitKind phase) {
  if (routines_.empty()) return;
  // Resuming can add or remove routines. The copy keeps the loop valid, and a routine started
  // meanwhile is first looked at in a later call.
  std::vector<std::shared_ptr<RoutineState>> snapshot = routines_;
  double gameNow = clocks_.time;
  double realNow = Time::realtimeSinceStartupAsDouble();
  for (auto& r : snapshot) {
    if (r->done || r->running) continue;
    if (OwnerGone(*r)) {
      StopRoutine(RoutineHandle(r));
      continue;
    }
    const WaitState& w = r->handle.promise().wait;
    bool ready = false;
    if (phase == WaitKind::FixedUpdate) {
      ready = w.kind == WaitKind::FixedUpdate;
    } else if (phase == WaitKind::EndOfFrame) {
      ready = w.kind == WaitKind::EndOfFrame;
    } else if (w.frame >= clocks_.frameCount) {
      // Never in the frame in which it suspended: a wait for the next frame means the next frame.
      ready = false;
    } else {
      // None remains when a routine suspends without describing a wait, and acts like NextFrame.
      // Timed waits end in the first frame at or past their mark: an until of 10.5 is not met at
      // 10.49 but is at 10.51.
      switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::GameSeconds: ready = gameNow >= w.until; break;
        case WaitKind::RealSeconds: ready = realNow >= w.until; break;
        case WaitKind::Predicate: {
          try {
            ready = w.ready && w.ready();
          } catch (const std::exception& e) {
            Log::Exception(e);
            // The predicate's failure ends its own routine only; continue moves the outer loop on
            // to the next one.
            StopRoutine(RoutineHandle(r));
            continue;
          }
          break;
        }
        case WaitKind::Object: ready = !w.object || !w.object->keepWaiting(); break;
        case WaitKind::Routine: ready = !w.other || w.other->done; break;
        default: break;
      }
    }
    if (ready) Resume(r);
  }
}

// Component side --------------------------------------------------------------------------------

RoutineHandle Component::StartCoroutine(Routine routine) {
  World* w = gameObject_ ? gameObject_->world_ : World::currentOrNull();
  // With no world the routine is dropped before its first step and the handle is empty.
  if (!w) return {};
  return w->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
  if (World* w = World::currentOrNull()) w->StopRoutine(handle);
}

void Component::StopAllCoroutines() {
  if (World* w = World::currentOrNull()) w->StopRoutines(this);
}

}  // namespace eng
