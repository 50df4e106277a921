// The main-thread scheduler: update order, one-shot and repeating callbacks, posting from other
// threads, routines and the real-time delta.
#include "game/core/time_helper.h"

#include <gtest/gtest.h>

#include "engine/core/services.h"

#include <atomic>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/wait_for_action.h"

namespace game {
namespace {

class TimeHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Services::ResetAll();
    helper = TimeHelper::Spawn();
  }
  void TearDown() override { eng::Services::ResetAll(); }
  /// One frame of `seconds` game and real time.
  void Frame(float seconds = 0.1f) { world.StepFrame(seconds, seconds); }

  eng::World world;
  TimeHelper* helper = nullptr;
  std::vector<std::string> calls;
  // Returns a callback that appends the name on each run, so calls shows both the order and the
  // number of runs. The name is copied into the callback, which may run many frames later.
  auto Record(std::string name) {
    return [this, name] { calls.push_back(name); };
  }
};

TEST_F(TimeHelperTest, OneShotCallbacksRunInTheUpdateTheyAreDueNeverAtOnce) {
  EXPECT_EQ(TimeHelper::AddCallback(0.0f, std::function<void()>()), nullptr) << "no callback: none";
  TimeHelper::AddCallback(0.0f, Record("zero"));
  // Due at 0.25 s of real time. The frames end at 0.1, 0.2 and 0.3, so the third is the first that
  // may run it.
  TimeHelper::AddCallback(0.25f, Record("quarter"));
  EXPECT_TRUE(calls.empty()) << "a zero delay does not run at once";
  Frame();  // real time 0.1
  EXPECT_EQ(calls, (std::vector<std::string>{"zero"}));
  Frame();  // 0.2
  EXPECT_EQ(calls.size(), 1u);
  // Real time goes on while the game is paused.
  eng::Time::SetTimeScale(0);
  Frame();  // 0.3
  EXPECT_EQ(calls, (std::vector<std::string>{"zero", "quarter"}));
  Frame();
  EXPECT_EQ(calls.size(), 2u) << "one-shot callbacks run once";
}

TEST_F(TimeHelperTest, CallbacksAddedOrRemovedDuringAnUpdateTakeEffectLaterAndThrowsAreContained) {
  eng::LogCapture log;
  // Still empty when the first callback is registered. It is captured by reference, so it holds
  // the real handle by the time that callback runs.
  std::shared_ptr<ActionHolder> second;
  std::shared_ptr<ActionHolder> neverRuns = TimeHelper::AddCallback(0.0f, Record("removed before"));
  TimeHelper::AddCallback(0.0f, [&] {
    calls.push_back("first");
    TimeHelper::RemoveCallback(second);                  // already due: still runs in this update
    TimeHelper::AddCallback(0.0f, Record("added inside"));  // not in this update's copy
  });
  second = TimeHelper::AddCallback(0.0f, Record("second"));
  TimeHelper::AddCallback(0.0f, [] { throw std::runtime_error("boom"); });
  TimeHelper::AddCallback(0.0f, Record("after throw"));
  // Removed before any update has begun, so unlike "second" it must not run at all.
  TimeHelper::RemoveCallback(neverRuns);

  Frame();
  // The update works on a copy of the due callbacks. Removing "second" from inside comes too late,
  // the one added inside waits for the next frame, and the throwing callback does not stop the one
  // behind it.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "after throw"}));
  EXPECT_EQ(log.Count("Exception in delayed callback: ", eng::LogType::Error), 1);
  EXPECT_TRUE(log.Contains("boom"));
  Frame();
  EXPECT_EQ(calls.back(), "added inside");
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(TimeHelperTest, RemoveCallbackByIdentityRemovesEveryMatchAndDeadOwnersAreSkipped) {
  struct Owner : eng::Component {
    int hits = 0;
    void Hit() { ++hits; }
  };
  Owner* owner = eng::GameObject::Create("owner")->AddComponent<Owner>();
  Owner* other = eng::GameObject::Create("other")->AddComponent<Owner>();
  TimeHelper::AddCallback(0.0f, owner, &Owner::Hit);
  TimeHelper::AddCallback(0.5f, owner, &Owner::Hit);
  TimeHelper::AddCallback(0.0f, other, &Owner::Hit);
  // A match needs both the object and the method. Both registrations of owner go, while the same
  // method registered for other stays and runs.
  TimeHelper::RemoveCallback(owner, &Owner::Hit);
  Frame();
  EXPECT_EQ(owner->hits, 0);
  EXPECT_EQ(other->hits, 1);

  // A callback whose component is gone by its due time is dropped, not called on a dead object.
  TimeHelper::AddCallback(0.3f, other, &Owner::Hit);
  world.Destroy(other->gameObject());
  eng::LogCapture log;
  // Five frames of 0.1 s pass the 0.3 s due time, so the callback does come up after its object
  // was destroyed.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(log.Contains("Exception in delayed callback"));
}

TEST_F(TimeHelperTest, RepeatingCallbackRunsAtMostOncePerUpdateWithoutCatchingUp) {
  int runs = 0;
  auto holder = TimeHelper::CallFromMainThreadRepeat([&] { ++runs; }, 0.0f, 0.1f);
  Frame(0.5f);
  Frame(0.5f);
  Frame(0.5f);
  EXPECT_EQ(runs, 3) << "updates 0.5 s apart with a 0.1 s period: once each";
  // Each run moves the due time on by one period from the old due time, not from now: three runs
  // give 0.3 while real time stands at 1.5.
  EXPECT_FLOAT_EQ(holder->timeToExecute, 0.3f) << "the due time falls behind by one period per run";
  TimeHelper::RemoveRepeatCallback(holder);
  Frame(0.5f);
  EXPECT_EQ(runs, 3);

  // Removing by callback removes only the first of two registrations.
  Action tick = MakeAction([&] { ++runs; });
  TimeHelper::CallFromMainThreadRepeat(tick, 0.0f, 1.0f);
  TimeHelper::CallFromMainThreadRepeat(tick, 0.0f, 1.0f);
  TimeHelper::RemoveRepeatCallback(tick);
  runs = 0;
  Frame(1.0f);
  EXPECT_EQ(runs, 1);
}

TEST_F(TimeHelperTest, PostsFromOtherThreadsRunOnTheMainThreadAfterEarlierMainThreadCallbacks) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> threads;
  std::vector<int> order;
  TimeHelper::AddCallback(0.0f, [&] { order.push_back(0); });
  constexpr int kPosters = 4, kEach = 50;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        // Alternates between the plain form and the form that carries an argument. The plain one
        // records 1 and the other 2 to 5, depending on the thread.
        if (i % 2 == 0) {
          TimeHelper::CallFromMainThread([&] {
            // The vectors need no lock, because the posting threads only queue this work and the
            // callbacks run one after another on the main thread.
            order.push_back(1);
            threads.push_back(std::this_thread::get_id());
          });
        } else {
          TimeHelper::CallFromMainThread<int>(std::function<void(int)>([&](int v) {
                                                order.push_back(v);
                                                threads.push_back(std::this_thread::get_id());
                                              }),
                                              2 + p);
        }
      }
      // Adds and removes a repeating callback while other threads are posting. Its delay of 100 s
      // keeps it from coming due in this test.
      auto h = TimeHelper::CallFromMainThreadRepeat([] {}, 100.0f, 1.0f);
      TimeHelper::RemoveRepeatCallback(h);
    });
  }
  // All posts are queued before the frame is stepped, so a single update has to run all of them: 4
  // threads with 50 posts each, plus the first callback, make 201.
  for (auto& t : posters) t.join();
  EXPECT_TRUE(threads.empty()) << "nothing runs before the update";
  Frame();
  ASSERT_EQ(order.size(), std::size_t(1 + kPosters * kEach));
  EXPECT_EQ(order.front(), 0) << "queued on the main thread first, runs first";
  for (auto id : threads) EXPECT_EQ(id, mainThread);
}

// Writes through a pointer, so the list must outlive the routine, which is resumed in later
// frames.
eng::Routine StepTwice(std::vector<std::string>* out) {
  out->push_back("step 1");
  co_await eng::NextFrame{};
  out->push_back("step 2");
}

TEST_F(TimeHelperTest, RoutinesStartAtTheNextUpdateAndAStopInTheSameFrameEndsThemAfterTheFirstStep) {
  auto running = TimeHelper::RunCoroutine(StepTwice(&calls));
  // A routine with no body gives no handle, just as an empty callback does.
  EXPECT_EQ(TimeHelper::RunCoroutine(eng::Routine()), nullptr);
  EXPECT_TRUE(calls.empty());
  Frame();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "step 1");
  EXPECT_TRUE(running->started());
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"step 1", "step 2"}));
  EXPECT_TRUE(running->done());

  calls.clear();
  auto stopped = TimeHelper::RunCoroutine(StepTwice(&calls));
  // Removed before it has run at all, yet the first step still takes place in the next update. The
  // stop ends the routine at its first wait, so "step 2" does not follow.
  TimeHelper::RemoveCoroutine(stopped);
  Frame();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"step 1"}));
  EXPECT_TRUE(stopped->done());
}

TEST_F(TimeHelperTest, UpdateDeltaIsTheRealTimeSinceThePreviousUpdateFirstFromStartUp) {
  // The clock moves 2 s before the first update. That update has no predecessor and measures from
  // start-up, so its delta is 2 + 0.5 = 2.5.
  world.manualClock()->Advance(2.0);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(TimeHelper::updateDeltaRealtime(), 2.5f);
  EXPECT_FLOAT_EQ(TimeHelper::lastUpdateRealtime(), 2.5f);
  eng::Time::SetTimeScale(0);
  Frame(0.25f);
  EXPECT_FLOAT_EQ(TimeHelper::updateDeltaRealtime(), 0.25f) << "real time, not game time";

  int events = 0;
  helper->OnUpdate().Add(eng::HandlerKey::Of("tick"), [&] { ++events; });
  // The static event and the helper's own event are separate. The exception is caught and logged
  // once, and the other event still has to fire in the same update.
  TimeHelper::onUpdate().Add(eng::HandlerKey::Of("throws"), [] { throw std::runtime_error("handler"); });
  eng::LogCapture log;
  Frame();
  EXPECT_EQ(events, 1) << "a throwing static handler does not stop the instance event";
  EXPECT_EQ(log.Count("handler", eng::LogType::Exception), 1);
}

TEST_F(TimeHelperTest, CallWithTimeoutReportsOnlyWhicheverComesFirst) {
  std::function<void()> done;
  // Keeps the completion function instead of calling it, so the timeout wins: six frames of 0.1 s
  // pass the 0.5 s limit.
  TimeHelper::CallWithTimeout([&](std::function<void()> d) { done = d; }, 0.5f, Record("done A"), Record("timeout A"));
  // Completes inside the call itself, so "done B" is recorded before any frame, and its timeout
  // must stay silent later.
  TimeHelper::CallWithTimeout([&](std::function<void()> d) { d(); }, 0.5f, Record("done B"), Record("timeout B"));
  EXPECT_EQ(calls, (std::vector<std::string>{"done B"}));
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"done B", "timeout A"}));
  done();
  EXPECT_EQ(calls.size(), 2u) << "a late completion does nothing";
}

TEST_F(TimeHelperTest, ThreadPoolResultArrivesOnTheMainThread) {
  const std::thread::id mainThread = std::this_thread::get_id();
  // Atomic because the pool thread writes it while the test thread owns it. The result needs no
  // such care, as it is set by a callback on the main thread.
  std::atomic<bool> ran{false};
  int result = 0;
  std::thread::id where;
  TimeHelper::RunInThreadPool<int>(
      [&] {
        ran = true;
        return 42;
      },
      [&](int v) {
        result = v;
        where = std::this_thread::get_id();
      });
  // The pool's timing is not under the test's control, so frames are stepped until the result
  // arrives, with a limit of 2000 tries. Zero means "not yet", so the computed value must not be
  // zero.
  for (int i = 0; i < 2000 && result == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frame(0.001f);
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(where, mainThread);
}

TEST_F(TimeHelperTest, RoutineWaitsForAnActionHandler) {
  auto wait = std::make_shared<WaitForAction<int>>([&](int v) { calls.push_back("callback " + std::to_string(v)); });
  std::function<void(int)> handler = wait->GetHandler();
  // The lambda captures nothing and takes its data as parameters. A coroutine copies its
  // parameters into its own frame, whereas captures belong to the lambda object, which may be gone
  // when the routine resumes.
  auto body = [](std::shared_ptr<WaitForAction<int>> w, std::vector<std::string>* out) -> eng::Routine {
    co_await w;
    out->push_back("resumed with " + std::to_string(w->Arg()));
  };
  TimeHelper::RunCoroutine(body(wait, &calls));
  Frame();
  Frame();
  // Two frames pass without the action, so the routine must still be waiting and neither text may
  // appear.
  EXPECT_TRUE(calls.empty());
  handler(5);
  Frame();
  // The wrapped callback comes first, and the routine then continues and can still read the
  // argument through Arg().
  EXPECT_EQ(calls, (std::vector<std::string>{"callback 5", "resumed with 5"}));
  // An empty callback is refused when the wait is constructed, not later when the action arrives.
  EXPECT_THROW(WaitForAction<int>(std::function<void(int)>()), std::invalid_argument);
}

}  // namespace
}  // namespace game
