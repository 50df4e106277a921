// The library's routine scheduler on a hand-ticked time provider.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/content/resources/coroutine_exceptions.h"
#include "game/content/resources/coroutine_manager.h"
#include "game/content/resources/platform_errors.h"
#include "resources_test_support.h"

namespace game::resources {
namespace {

using test::ManualTimeProvider;

// Holds no data. The tests use only the identity and lifetime of a shared_ptr to it, as the owner
// a routine is started for.
struct Target {};

/// A wait object switched by the test.
struct Flag : eng::Waitable {
  // Starts true, so a new Flag holds back the routine that yields it until the test clears the
  // field.
  bool waiting = true;
  bool keepWaiting() const override { return waiting; }
};

// A full run takes times + 1 resumptions. With times = 3, the first three each add a step and
// suspend, and the fourth adds the last step and ends, so *steps is 4. The frame keeps only the
// pointer, so the counter must outlive the routine.
Enumerator YieldNoneThenEnd(int times, int* steps) {
  for (int i = 0; i < times; ++i) {
    ++*steps;
    co_yield nullptr;
  }
  // Also counted when the loop body never runs: with times = 0 the first resumption adds one step
  // and ends the routine.
  ++*steps;
}

// *endedAt is written only after the wait is over. Callers preset it to -1, so an unchanged value
// means the routine never got past the yield.
Enumerator WaitThenMark(double seconds, int* tick, int* endedAt) {
  co_yield CoroutineSystemWaitForSeconds(seconds);
  *endedAt = *tick;
}

// The nested pointer is a by-value parameter, so the frame holds its own copy while suspended and
// the caller may pass a temporary.
Enumerator Outer(EnumeratorPtr nested, int* tick, int* endedAt) {
  co_yield nested;
  *endedAt = *tick;
}

// The vector is taken by value because the loop iterates over it across suspensions; a reference
// to the caller's list could dangle by the second resumption.
Enumerator Waits(std::vector<double> seconds, int* tick, std::vector<int>* ends) {
  for (double s : seconds) {
    // Each wait object is created only when the loop reaches it, so a later wait starts counting
    // after the earlier one has ended.
    co_yield CoroutineSystemWaitForSeconds(s);
    ends->push_back(*tick);
  }
}

// Connects one manager to a time provider that moves only when a test calls Tick(). Routines are
// resumed from inside that call, so a test can check state after an exact number of ticks without
// any real time passing.
class Scheduler : public ::testing::Test {
 protected:
  void SetUp() override { manager.SetTimeProvider(&time); }
  void Tick() {
    // Raised before the provider ticks, so a routine resumed inside time.Tick() reads the number
    // of the running tick, 1 for the first. The other order would record every end one tick too
    // low.
    ++tick;
    time.Tick();
  }
  // Declared before the manager, and so destroyed after it: the manager keeps a pointer to the
  // provider until its own destruction.
  ManualTimeProvider time;
  CoroutineManager manager;
  std::shared_ptr<Target> target = std::make_shared<Target>();
  int tick = 0;
};

TEST_F(Scheduler, RoutineStatesAndRemovalFollowTheTicks) {
  int steps = 0;
  // State() and OnStateChange() are reached through the concrete processor type. The cast is
  // unchecked, so it relies on StartCoroutine having created exactly this class for an enumerator.
  auto p = std::static_pointer_cast<EnumeratorCoroutineProcessor>(
      manager.StartCoroutine(target, YieldNoneThenEnd(3, &steps)));
  std::vector<CoroutineState> changes;
  // Subscribed before the first tick, so the list would also show an event for the move to
  // InProgress if one were raised.
  p->OnStateChange().Add(eng::HandlerKey::Of("s"), [&](CoroutineState s) { changes.push_back(s); });
  EXPECT_EQ(steps, 0) << "starting runs nothing";
  EXPECT_EQ(p->State(), CoroutineState::NotStarted);
  Tick();
  EXPECT_EQ(p->State(), CoroutineState::InProgress);
  EXPECT_TRUE(changes.empty()) << "NotStarted to InProgress is written without events";
  Tick();
  // All three yields are used up here, yet the routine counts as running: its end is reached only
  // by one more resumption, in the fourth tick.
  Tick();
  EXPECT_EQ(manager.count(), 1u);
  Tick();
  EXPECT_EQ(p->State(), CoroutineState::Completed);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(manager.count(), 0u) << "removed in the tick in which it finished";
  EXPECT_EQ(changes, std::vector<CoroutineState>{CoroutineState::Completed});
}

TEST_F(Scheduler, TimedWaitsCountTickTimeAndContinueInTheSameTick) {
  struct Case {
    const char* name;
    float delta;
    std::vector<double> waits;
    std::vector<int> endTicks;
  };
  // A wait is over once the summed deltas reach its length. For 0.5 at 0.2 the sums are 0.2, 0.4
  // and 0.6, so it ends in tick 3. At 0.25 they are 0.25 and 0.5, and being equal is enough, so it
  // ends in tick 2.
  const Case cases[] = {
      {"one wait of 0.5 at 0.2 ends in the third tick", 0.2f, {0.5}, {3}},
      {"a wait ending exactly on the sum", 0.25f, {0.5}, {2}},
      // the first wait ends in tick 1; the second starts in that tick's second pass with the delta
      // added back, so it needs ticks 2 and 3
      {"a second wait started in the same tick", 0.2f, {0.1, 0.3}, {1, 3}},
      {"a zero wait ends at once", 0.2f, {0.0, 0.0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTimeProvider t;  // outlives the manager, which unsubscribes from it
    CoroutineManager m;
    t.delta = c.delta;
    m.SetTimeProvider(&t);
    int n = 0;
    std::vector<int> ends;
    m.StartCoroutine(target, Waits(c.waits, &n, &ends));
    // The bound of ten ticks turns a wait that never ends into a failed comparison instead of a
    // hang. Otherwise the loop stops once the manager has dropped the finished routine.
    for (int i = 0; i < 10 && m.count() > 0; ++i) {
      ++n;
      t.Tick();
    }
    EXPECT_EQ(ends, c.endTicks);
  }
}

TEST_F(Scheduler, NestedRoutineAndReadyWaitObjectLetTheOuterRoutineContinueInTheSameTick) {
  time.delta = 0.2f;
  int nestedEnd = -1, outerEnd = -1;
  // The nested wait of 0.5 at 0.2 per tick ends in tick 3. The outer routine must record 3 as
  // well, because resuming it only in the following tick would give 4.
  manager.StartCoroutine(target, Outer(WaitThenMark(0.5, &tick, &nestedEnd), &tick, &outerEnd));
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(nestedEnd, 3);
  EXPECT_EQ(outerEnd, 3);

  auto ready = std::make_shared<Flag>();
  ready->waiting = false;
  int after = -1;
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine frame, while captures would stay in the lambda object and could be gone at a
  // later resumption.
  auto waitOn = [](std::shared_ptr<Flag> f, int* tickNow, int* at) -> Enumerator {
    co_yield f;
    *at = *tickNow;
  };
  // Five ticks have passed by now, so this routine must both start and finish in tick 6.
  manager.StartCoroutine(target, waitOn(ready, &tick, &after));
  Tick();
  EXPECT_EQ(after, tick) << "an already-completed wait object does not make it wait";

  auto pending = std::make_shared<Flag>();
  int later = -1;
  manager.StartCoroutine(target, waitOn(pending, &tick, &later));
  Tick();
  Tick();
  EXPECT_EQ(later, -1);
  // Nothing notifies the manager of this change. The routine continues because keepWaiting() is
  // asked again in the next tick.
  pending->waiting = false;
  Tick();
  EXPECT_EQ(later, tick);
}

TEST_F(Scheduler, TheSameEnumeratorIsRefusedUntilItsEntryHasLeft) {
  int steps = 0;
  // With no yields the routine ends in its first tick, so one Tick() is enough to free its entry.
  EnumeratorPtr e = YieldNoneThenEnd(0, &steps);
  manager.StartCoroutine(target, e);
  try {
    manager.StartCoroutine(target, e);
    FAIL() << "no exception";
  } catch (const DuplicateEnumeratorException& ex) {
    EXPECT_STREQ(ex.what(), "Can't add same enumerator twice");
    EXPECT_EQ(ex.Enumerator, e);
  }
  // The refused start neither added a second entry nor removed the first.
  EXPECT_EQ(manager.count(), 1u);
  Tick();
  EXPECT_EQ(manager.count(), 0u);
  // The enumerator has already run to its end, and starting it is still accepted. The refusal
  // therefore depends on an entry being in the list, not on whether the enumerator was used
  // before.
  EXPECT_NO_THROW(manager.StartCoroutine(target, e));
}

TEST_F(Scheduler, StartErrorsNameWhatIsMissingAndAddNothing) {
  int steps = 0;
  CoroutineManager noProvider;
  // Built directly, not through the manager, so it is a valid processor that the manager's list
  // does not contain.
  auto before = std::make_shared<EnumeratorCoroutineProcessor>(&time, YieldNoneThenEnd(1, &steps));
  struct Case {
    const char* message;
    // Each start is wrapped in a callable so that it runs inside the try block of the loop below,
    // not while the table is being built.
    std::function<void()> start;
  };
  const Case cases[] = {
      {"TimeProvider", [&] { noProvider.StartCoroutine(target, YieldNoneThenEnd(1, &steps)); }},
      {"parameter 'target'", [&] { manager.StartCoroutine(WeakObject(), YieldNoneThenEnd(1, &steps)); }},
      {"parameter 'enumerator'", [&] { manager.StartCoroutine(target, nullptr); }},
  };
  for (const Case& c : cases) {
    try {
      c.start();
      ADD_FAILURE() << c.message << ": no exception";
    } catch (const NullReferenceException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  try {
    manager.StartCoroutineBefore(target, YieldNoneThenEnd(1, &steps), before);
    ADD_FAILURE() << "no exception";
  } catch (const ArgumentException& e) {
    EXPECT_STREQ(e.what(), "There's no such element in coroutines list");
    EXPECT_EQ(e.ParamName(), "before");
  }
  // Checked after all four refused starts: arguments are rejected before anything enters the list.
  EXPECT_EQ(manager.count(), 0u);
  EXPECT_EQ(noProvider.count(), 0u);
}

TEST_F(Scheduler, StartBeforeAndPutFirstDecideTheTickOrder) {
  std::string order;
  auto mark = [](std::string* o, char c) -> Enumerator {
    *o += c;
    // Makes the lambda a coroutine, so the letter is appended when the manager resumes it and not
    // when mark() is called. The order of letters is thus the order of resumption.
    co_return;
  };
  auto b = manager.StartCoroutine(target, mark(&order, 'b'));
  // The last argument puts the entry at the front. The list goes from b to a b, then to a x b
  // through the start before b, and to a x b c as the plain start appends.
  manager.StartCoroutine(target, mark(&order, 'a'), {}, true);
  manager.StartCoroutineBefore(target, mark(&order, 'x'), b);
  manager.StartCoroutine(target, mark(&order, 'c'));
  Tick();
  EXPECT_EQ(order, "axbc");
}

TEST_F(Scheduler, PauseResumeAndStopFollowTheStateRules) {
  int steps = 0;
  auto p = std::static_pointer_cast<EnumeratorCoroutineProcessor>(
      manager.StartCoroutine(target, YieldNoneThenEnd(3, &steps)));
  Tick();
  p->Pause();
  // Two ticks pass while paused. If either resumed the routine, steps would go beyond 1.
  Tick();
  Tick();
  EXPECT_EQ(steps, 1) << "a paused routine stays without advancing";
  EXPECT_EQ(manager.count(), 1u);
  p->Resume();
  Tick();
  EXPECT_EQ(steps, 2) << "it continues where it was";
  // Two steps are done, so this tick reaches the third yield and the next one the end.
  Tick();
  Tick();
  EXPECT_EQ(p->State(), CoroutineState::Completed);

  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { p->Pause(); }, "Can't change coroutine state from Completed to Paused"},
      {[&] { p->Resume(); }, "Can't change coroutine state from Completed to InProgress"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const CoroutineWrongStateException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A refused change must leave the state as it was, otherwise the second case would report a
    // different starting state in its message.
    EXPECT_EQ(p->State(), CoroutineState::Completed);
  }
  int completes = 0;
  // Added after the routine has completed, so the count covers only what Stop() raises.
  p->OnComplete().Add(eng::HandlerKey::Of("c"), [&](ICoroutineProcessor*) { ++completes; });
  p->Stop();
  EXPECT_EQ(p->State(), CoroutineState::Stopped);
  EXPECT_EQ(completes, 1) << "Completed to Stopped raises the completion again";
  try {
    p->Resume();
    ADD_FAILURE();
  } catch (const CoroutineWrongStateException& e) {
    EXPECT_STREQ(e.what(), "Can't change coroutine state from Stopped to InProgress");
  }
}

TEST_F(Scheduler, StopByTargetStopsThatTargetsRoutinesOnly) {
  int a = 0, b = 0, c = 0;
  auto other = std::make_shared<Target>();
  auto p1 = manager.StartCoroutine(target, YieldNoneThenEnd(9, &a));
  auto p2 = manager.StartCoroutine(target, YieldNoneThenEnd(9, &b));
  manager.StartCoroutine(other, YieldNoneThenEnd(9, &c));
  Tick();
  int completes = 0;
  // The same key is used on two separate processors, each with its own handlers, so both calls
  // arrive in the one counter.
  for (auto& p : {p1, p2}) p->OnComplete().Add(eng::HandlerKey::Of("c"), [&](ICoroutineProcessor*) { ++completes; });
  manager.StopAllCoroutinesForTarget(target);
  EXPECT_EQ(completes, 2) << "both report completion at once";
  // Stopping only marks the entries. All three remain in the list until a tick removes the two
  // stopped ones.
  EXPECT_EQ(manager.count(), 3u);
  Tick();
  EXPECT_EQ(manager.count(), 1u) << "stopped ones leave at the next tick";
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_THROW(manager.StopAllCoroutinesForTarget(WeakObject()), NullReferenceException);
}

TEST_F(Scheduler, GoneTargetsStopTheirRoutinesSilently) {
  eng::World world;
  eng::GameObject* go = eng::GameObject::Create("holder");
  auto freed = std::make_shared<Target>();
  int engineSteps = 0, sharedSteps = 0, handlerCalls = 0;
  // Passed to both routines, so a vanished owner reported as an error would show up in this count.
  auto handler = [&](const WeakObject&, std::exception_ptr) { ++handlerCalls; };
  auto p1 = manager.StartCoroutine(go, YieldNoneThenEnd(9, &engineSteps), handler);
  auto p2 = manager.StartCoroutine(freed, YieldNoneThenEnd(9, &sharedSteps), handler);
  Tick();
  world.Destroy(go);
  Tick();
  EXPECT_EQ(engineSteps, 2) << "a destroyed object still exists until the end of its frame";
  // Ends the frame, and only then is the destroyed object really gone for the manager.
  world.StepFrame(0.02f, 0.02f);
  // Drops the last strong reference. This works as a test only because the manager does not keep
  // the owner alive itself.
  freed.reset();
  // This tick finds both owners gone. It completes the routines without resuming them, so both
  // step counts stay at 2.
  Tick();
  EXPECT_TRUE(p1->IsCompleted());
  EXPECT_TRUE(p2->IsCompleted());
  EXPECT_EQ(engineSteps, 2);
  EXPECT_EQ(sharedSteps, 2);
  EXPECT_EQ(handlerCalls, 0);
  EXPECT_EQ(manager.count(), 0u);
}

TEST_F(Scheduler, RefusedWaitsAndThrowingRoutinesStopWithTheirErrorRecorded) {
  struct Case {
    const char* name;
    // A factory rather than a finished enumerator, so each routine is created in its own loop
    // pass.
    std::function<Enumerator()> routine;
    std::string message;
  };
  auto yielding = [](YieldValue v) -> Enumerator { co_yield v; };
  const Case cases[] = {
      {"engine timed wait", [&] { return yielding(eng::WaitForSeconds{1}); },
       "Coroutine manager doesn't support: eng::WaitForSeconds. Use Crow analogue "
       "game::resources::CoroutineSystemWaitForSeconds"},
      {"end of frame", [&] { return yielding(eng::WaitForEndOfFrame{}); },
       "Coroutine manager doesn't support: eng::WaitForEndOfFrame. Use Crow analogue "},
      {"fixed update", [&] { return yielding(eng::WaitForFixedUpdate{}); },
       "Coroutine manager doesn't support: eng::WaitForFixedUpdate. Use Crow analogue "},
      {"a processor", [&] { return yielding(manager.CreateProcessor(yielding(nullptr))); },
       "You are not allow use IProcessor in yieldinig. Looks like you don't understand what you doing"},
      {"a throwing nested routine",
       [&] {
         return yielding(EnumeratorPtr([]() -> Enumerator {
           // The first resumption succeeds and only the second throws, so the error comes up
           // through the outer routine after a successful yield.
           co_yield nullptr;
           throw std::runtime_error("broken step");
         }()));
       },
       "broken step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string seen;
    const void* seenTarget = nullptr;
    auto p = manager.StartCoroutine(target, c.routine(), [&](const WeakObject& t, std::exception_ptr e) {
      seenTarget = t.target();
      try {
        // An exception_ptr gives no direct access to its text, so it is rethrown and caught again
        // to read what().
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        seen = ex.what();
      }
    });
    // Two ticks are needed for the throwing nested routine, which yields once before it fails.
    Tick();
    Tick();
    EXPECT_EQ(seen, c.message);
    EXPECT_EQ(seenTarget, target.get());
    EXPECT_TRUE(p->IsCompleted());
    EXPECT_TRUE(p->Exception());
    EXPECT_EQ(std::static_pointer_cast<EnumeratorCoroutineProcessor>(p)->State(), CoroutineState::Stopped);
  }
}

TEST_F(Scheduler, WithoutHandlersAnErrorGoesToOnErrorElseLeavesTheTick) {
  int later = 0;
  auto thrower = []() -> Enumerator {
    throw std::runtime_error("boom");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
    // thrower() itself, before StartCoroutine is called.
    co_return;
  };
  manager.StartCoroutine(target, thrower());
  manager.StartCoroutine(target, YieldNoneThenEnd(5, &later));
  EXPECT_THROW(Tick(), std::runtime_error);
  EXPECT_EQ(later, 0) << "the entries behind it wait for the next tick";
  // The failed routine must not throw again here. The routine behind it gets its first step, so
  // the error delayed it by one tick but did not lose it.
  Tick();
  EXPECT_EQ(later, 1);

  std::string seen;
  manager.OnError().Add(eng::HandlerKey::Of("e"), [&](const WeakObject&, std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      seen = ex.what();
    }
  });
  // Started without a handler of its own, so the error goes to the OnError subscriber and the tick
  // ends normally. The counting routine still gets its second step.
  manager.StartCoroutine(target, thrower());
  EXPECT_NO_THROW(Tick());
  EXPECT_EQ(seen, "boom");
  EXPECT_EQ(later, 2);

  manager.Dispose();
  Tick();
  EXPECT_EQ(later, 2) << "a disposed manager is no longer ticked";
}

}  // namespace
}  // namespace game::resources
