// Routines: waits on game and real time, predicates, wait objects, nesting, stopping and owners.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Drives routines through a World that the tests step frame by frame, so each wait can be checked
// against an exact number of frames or seconds. The routine bodies report by writing through
// pointers into the test's locals: a counter for completion, or a vector for the order and frame
// of each resume. A test starts routines on a component, which owns them, then steps frames and
// compares what was written. Time scale is set through static calls on Time, so tests that change
// it put it back to 1.
struct Host : Component {};

// The counter is raised after the wait, so it stays 0 for a routine stopped while waiting. It must
// outlive the routine, which keeps the bare pointer.
Routine WaitGame(float s, int* done) {
  co_await WaitForSeconds{s};
  ++*done;
}
Routine WaitReal(float s, int* done) {
  co_await WaitForSecondsRealtime{s};
  ++*done;
}

class RoutineTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, and Create is handed no world, so the world stands
  // before the host.
  World world;
  Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, GameTimeWaitStopsWhilePausedRealTimeWaitDoesNot) {
  int game = 0, real = 0;
  host->StartCoroutine(WaitGame(1.0f, &game));
  host->StartCoroutine(WaitReal(1.0f, &real));
  Time::SetTimeScale(0);  // paused
  // 90 frames of 1/60 s make 1.5 s of real time but no game time at scale 0.
  world.StepFrames(90, 1.0f / 60.0f);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  Time::SetTimeScale(1);
  // 59/60 s of game time is just short of the wait; the two frames after it reach 61/60 s, which
  // leaves room for rounding.
  world.StepFrames(59, 1.0f / 60.0f);
  EXPECT_EQ(game, 0);
  world.StepFrames(2, 1.0f / 60.0f);
  EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenOncePerFrame) {
  std::vector<int> frames;
  // The vector comes in as a parameter because parameters are copied into the coroutine frame,
  // while captures stay in the lambda object.
  auto body = [](std::vector<int>* out) -> Routine {
    out->push_back(Time::frameCount());
    co_await NextFrame{};
    out->push_back(Time::frameCount());
    co_await NextFrame{};
    out->push_back(Time::frameCount());
  };
  RoutineHandle h = host->StartCoroutine(body(&frames));
  // The first entry is there before any frame was stepped, so StartCoroutine itself ran the body
  // up to its first wait.
  EXPECT_EQ(frames, (std::vector<int>{0}));
  world.StepFrames(3);
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(h.done());
}

struct Flag : Waitable {
  bool waiting = true;
  bool keepWaiting() const override { return waiting; }
};

TEST_F(RoutineTest, WaitsOnPredicatesObjectsAndOtherRoutines) {
  bool go = false;
  auto flag = std::make_shared<Flag>();
  std::vector<std::string> log;
  auto child = [](std::vector<std::string>* l) -> Routine {
    l->push_back("child start");
    co_await NextFrame{};
    l->push_back("child end");
  };
  // This lambda does capture, so the lambda object has to live as long as the routine; as a named
  // local it lasts to the end of the test.
  auto parent = [&](std::vector<std::string>* l) -> Routine {
    co_await WaitUntil{[&] { return go; }};
    l->push_back("predicate");
    co_await flag;
    l->push_back("object");
    co_await child(l);
    l->push_back("after child");
  };
  host->StartCoroutine(parent(&log));
  world.StepFrames(3);
  EXPECT_TRUE(log.empty());
  go = true;
  world.StepFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"predicate"}));
  flag->waiting = false;
  // One frame carries the parent past the flag and into the child, which runs straight to its own
  // wait.
  world.StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"predicate", "object", "child start"}));
  // The child's end and the parent's next line fall in the same frame; returning from a nested
  // routine costs no extra frame.
  world.StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"predicate", "object", "child start", "child end", "after child"}));
}

TEST_F(RoutineTest, StopByHandleStopAllAndOwnerEnds) {
  int a = 0, b = 0, c = 0;
  RoutineHandle ha = host->StartCoroutine(WaitGame(0.1f, &a));
  host->StartCoroutine(WaitGame(0.1f, &b));
  host->StopCoroutine(ha);
  EXPECT_TRUE(ha.done());
  // Both stops take effect at once: the count is read with no frame stepped in between.
  host->StopAllCoroutines();
  EXPECT_EQ(world.runningRoutineCount(), 0u);

  host->StartCoroutine(WaitGame(0.1f, &c));
  host->gameObject()->SetActive(false);  // deactivating the owner ends its routines
  host->gameObject()->SetActive(true);
  world.StepFrames(20);
  EXPECT_EQ(a + b + c, 0);

  auto* other = GameObject::Create("other")->AddComponent<Host>();
  int d = 0;
  other->StartCoroutine(WaitGame(0.1f, &d));
  world.Destroy(other->gameObject());
  world.StepFrames(20);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(world.runningRoutineCount(), 0u);

  host->gameObject()->SetActive(false);
  LogCapture log;
  EXPECT_FALSE(host->StartCoroutine(WaitGame(0.1f, &d)).valid());
  EXPECT_EQ(log.Count("inactive", LogType::Error), 1);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  LogCapture log;
  int ok = 0;
  // The throw comes after a wait, so it happens inside StepFrames and not in StartCoroutine. It
  // must not escape into the test or hold up the second routine.
  auto bad = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
  };
  host->StartCoroutine(bad());
  host->StartCoroutine(WaitGame(0.05f, &ok));
  world.StepFrames(10);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(log.Count("routine failed", LogType::Exception), 1);
}

TEST_F(RoutineTest, FixedStepsFollowGameTimeAndTheFrameHasItsPhases) {
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  world.StepFrame(0.1f, 0.1f);
  EXPECT_EQ(c->fixed, 5);
  Time::SetTimeScale(0.5f);
  // At half scale 0.1 s gives 0.05 s of game time: two fixed steps of 0.02 s, with 0.01 s left
  // over, so 5 becomes 7.
  world.StepFrame(0.1f, 0.1f);
  EXPECT_EQ(c->fixed, 7);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
  world.StepFrame(1.0f, 1.0f);  // a long frame is cut to the maximum delta
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-6);
  std::vector<std::string> order;
  auto phases = [](std::vector<std::string>* o) -> Routine {
    co_await WaitForFixedUpdate{};
    o->push_back("fixed");
    co_await WaitForEndOfFrame{};
    o->push_back("end");
  };
  Time::SetTimeScale(1);
  host->StartCoroutine(phases(&order));
  // A frame of 0.02 s is a full fixed step by itself, so both waits can end within this one frame.
  world.StepFrame(0.02f, 0.02f);
  EXPECT_EQ(order, (std::vector<std::string>{"fixed", "end"}));
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

TEST(RoutineFrameTest, ARoutineStartedDuringUpdateResumesInTheNextFrame) {
  World world;
  struct Starter : Component {
    std::vector<int> frames;
    bool started = false;
    void Update() override {
      if (started) return;
      started = true;
      StartCoroutine(Body(&frames));
    }
    // Being static, the body holds no component pointer of its own and writes through the vector
    // it is given.
    static Routine Body(std::vector<int>* out) {
      out->push_back(Time::frameCount());
      co_await NextFrame{};
      out->push_back(Time::frameCount());
    }
  };
  auto* s = GameObject::Create("s")->AddComponent<Starter>();
  world.StepFrames(3);
  EXPECT_EQ(s->frames, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace eng
