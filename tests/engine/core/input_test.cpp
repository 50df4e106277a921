// The input queue: events folded once per frame, sub-frame taps, axes, touches with ids, typed
// text, and the platform pump of the real-time driver.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Checks that InputState keeps pushed events waiting and turns them into held state, one-frame
// edges, touches and text when BeginFrame folds them. The tests push events, fold, read the
// result, and often fold again with nothing queued to see what expires and what stays. The last
// test runs the same folding inside a World, where a pump pushes the events and a component reads
// them through the static Input functions. Edges gathers the three answers about one control so
// that a single comparison covers them.
struct Edges {
  bool held, down, up;
  bool operator==(const Edges&) const = default;
};

TEST(InputTest, EveryPressAndReleaseInAFrameGivesItsEdge) {
  struct Case {
    const char* name;
    bool heldBefore;
    std::vector<bool> presses;  // the control's events within the frame, in order
    // `frame` is expected after the fold that takes in `presses`; `next` after one more fold
    // without events, when both edges must be gone and only the held state may remain.
    Edges frame, next;
  };
  const Case cases[] = {
      {"tap within one frame", false, {true, false}, {false, true, true}, {false, false, false}},
      {"press", false, {true}, {true, true, false}, {true, false, false}},
      {"press twice is one press", false, {true, true}, {true, true, false}, {true, false, false}},
      {"release and press again", true, {false, true}, {true, true, true}, {true, false, false}},
      {"release", true, {false}, {false, false, true}, {false, false, false}},
      {"release of a free control", false, {false}, {false, false, false}, {false, false, false}},
  };
  // The same folding for a key, a named button pushed directly, and a named button through its key.
  struct Route {
    const char* name;
    // `push` and `read` of one route must name the same control, or the cases would compare events
    // with an untouched one.
    std::function<void(InputState&, bool)> push;
    std::function<Edges(const InputState&)> read;
  };
  const Route routes[] = {
      {"key", [](InputState& in, bool p) { in.PushKey("f7", p); },
       [](const InputState& in) { return Edges{in.GetKey("f7"), in.GetKeyDown("f7"), in.GetKeyUp("f7")}; }},
      {"button", [](InputState& in, bool p) { in.PushButton("Cancel", p); },
       [](const InputState& in) { return Edges{in.GetButton("Cancel"), in.GetButtonDown("Cancel"), in.GetButtonUp("Cancel")}; }},
      {"held-state writer", [](InputState& in, bool p) { in.SetButton("RearHandbrake", p); },
       [](const InputState& in) {
         return Edges{in.GetButton("RearHandbrake"), in.GetButtonDown("RearHandbrake"), in.GetButtonUp("RearHandbrake")};
       }},
      {"mouse button", [](InputState& in, bool p) { in.SetMouseButton(0, p); },
       [](const InputState& in) { return Edges{in.GetMouseButton(0), in.GetMouseButtonDown(0), in.GetMouseButtonUp(0)}; }},
  };
  for (const Route& r : routes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.name) + ": " + c.name);
      InputState in;
      // The held start is made with the route's own push and one fold. No second fold follows, so
      // the down edge of that first press is still showing when the check before the next fold
      // reads it.
      if (c.heldBefore) {
        r.push(in, true);
        in.BeginFrame();
      }
      for (bool p : c.presses) r.push(in, p);
      EXPECT_EQ(r.read(in), (c.heldBefore ? Edges{true, true, false} : Edges{false, false, false}))
          << "queued events must wait for the fold";
      in.BeginFrame();
      // For "release and press again" the control starts held and gets false, true: the release
      // sets up, the press sets down, and it ends held, giving {true, true, true}. The next fold
      // leaves {true, false, false}.
      EXPECT_EQ(r.read(in), c.frame);
      in.BeginFrame();
      EXPECT_EQ(r.read(in), c.next);
    }
}

TEST(InputTest, AxesTakeTheirLastValueAtTheFoldAndSetAxisAtOnce) {
  InputState in;
  in.PushAxis("Horizontal", 0.5f);
  in.PushAxis("Horizontal", -0.25f);
  EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
  in.BeginFrame();
  // The last push wins: 0.5 followed by -0.25 folds to -0.25, not to their sum.
  EXPECT_EQ(in.GetAxis("Horizontal"), -0.25f);
  in.BeginFrame();
  EXPECT_EQ(in.GetAxis("Horizontal"), -0.25f) << "an axis holds until set again";
  in.SetAxis("Vertical", 1.0f);
  EXPECT_EQ(in.GetAxis("Vertical"), 1.0f);
  in.SetMousePosition({30, 40});
  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), Vector2(30, 40));
  // Reset takes effect without a fold: Vertical drops from 1 to 0 at once.
  in.Reset();
  EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
}

TEST(InputTest, TouchesKeepTheirIdsOrderAndBothEdgesOfAQuickTap) {
  InputState in;
  in.PushPointer(7, PointerPhase::Down, {10, 10});
  in.PushPointer(3, PointerPhase::Down, {50, 50});
  in.PushPointer(3, PointerPhase::Up, {50, 50});  // a tap within the frame
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[0].fingerId, 7);
  EXPECT_EQ(in.touches()[1].fingerId, 3);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  // Finger 3 is already up, yet it shows Began first. Its Ended is held back for the following
  // frame so that a reader polling once per frame sees both phases.
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Began);

  in.PushPointer(7, PointerPhase::Move, {14, 13});
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
  // The delta is measured from the previous position: {14, 13} minus {10, 10} is {4, 3}.
  EXPECT_EQ(in.touches()[0].deltaPosition, Vector2(4, 3));
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Ended);

  in.PushPointer(7, PointerPhase::Cancel, {14, 13});
  in.BeginFrame();
  // Finger 3 left the list after its one frame as Ended. The canceled finger 7 likewise stays for
  // one frame, so the next fold empties the list.
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Canceled);
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTest, TypedTextBelongsToTheFrameItWasFoldedIn) {
  InputState in;
  in.PushText("G");
  in.PushText("ü");
  EXPECT_EQ(in.inputString(), "");
  in.BeginFrame();
  EXPECT_EQ(in.inputString(), "Gü");
  in.BeginFrame();
  EXPECT_EQ(in.inputString(), "");
}

// Reads through the static Input functions while the pump writes to world.input(), so the test
// also needs both to reach the same state.
struct KeyWatcher : Component {
  std::vector<std::pair<bool, bool>> seen;  // (down, up) per frame
  void Update() override { seen.push_back({Input::GetKeyDown("f8"), Input::GetKeyUp("f8")}); }
};

TEST(InputTest, ThePlatformPumpRunsBeforeTheInputIsFolded) {
  WorldSettings settings;
  settings.targetFrameRate = 0;  // no pacing: frames back to back
  World world(settings);
  auto* watcher = world.CreateGameObject("watcher")->AddComponent<KeyWatcher>();
  int pumped = 0;
  world.SetPlatformPump([&] {
    // The second pump comes before the second frame's fold, so the tap must appear in seen[1] of
    // that very frame, with both edges set, and be gone in seen[2].
    if (++pumped == 2) {  // a tap that the device saw between two frames
      world.input().PushKey("f8", true);
      world.input().PushKey("f8", false);
    }
    // Quitting in the fourth pump ends the loop before that frame's Update, hence four pumps but
    // three entries in `seen`.
    if (pumped == 4) world.Quit();
  });
  world.RunRealTime(10);
  EXPECT_EQ(pumped, 4);
  ASSERT_EQ(watcher->seen.size(), 3u);
  EXPECT_EQ(watcher->seen[1], std::make_pair(true, true));
  EXPECT_EQ(watcher->seen[2], std::make_pair(false, false));
}

}  // namespace
}  // namespace eng
