/*
 * Drives the SDL input adapter from end to end: synthetic events go into SDL's queue, one frame
 * pumps them into the world, and the static Input queries are read back. The fixture owns the
 * clock, world, window and adapter, and its helpers build the key, pad, finger and window events.
 * Helpers just queue, so nothing is visible to Input until the next Frame call. Events pushed
 * between two Frame calls land in the same frame, which is how taps and overlapping presses are
 * staged. State carries over from step to step within a test, so the order of pushes and frames
 * matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/device_bindings.h"
#include "engine/input/sdl_input.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace eng {
namespace {

// SDL with its dummy video driver and one 800x600 window; events are pushed into SDL's own queue.
class SdlInputTest : public ::testing::Test {
 protected:
  // The driver variable has to be set before the video subsystem starts, because SDL chooses its
  // driver at that moment. The window must exist before the helpers ask for its id. The flush at
  // the end drops what start-up may have queued, such as window events, so a test's first frame
  // sees just its own events.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 800, 600, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    input_ = std::make_unique<SdlInput>(SdlInputSettings{}, clock_);
    ASSERT_TRUE(input_->ok());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // Teardown runs in reverse order of setup: the adapter goes first, while the window and the
  // video subsystem still exist.
  void TearDown() override {
    input_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // One frame: SDL's queue is pumped, then the world folds input and steps.
  void Frame() {
    // The adapter shares this clock, and it advances by the same 1/60 s as the world step, so both
    // see equal frame times. Pumping comes before the step so that events queued beforehand count
    // in this frame.
    clock_->Advance(1.0 / 60);
    input_->Pump(world_);
    world_.StepFrame(1.0f / 60, 1.0f / 60);
  }
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on error. Pushing does not alter SDL's own keyboard state, so the adapter has to work
  // from the events. Just the key symbol is filled in; the scancode stays zero.
  void Key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    e.key.windowID = SDL_GetWindowID(window_);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // The default instance id matches the one in PadAxis, so buttons and sticks appear to come from
  // one pad. No controller is opened; the id exists in the events alone.
  void PadButton(SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = Uint8(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Sint16 is lopsided: full left or up is -32768 while full right or down is 32767.
  void PadAxis(SDL_GameControllerAxis a, Sint16 v, SDL_JoystickID pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = Uint8(a);
    e.caxis.value = v;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // SDL gives finger positions as fractions of the window with y growing downwards, so x = 0.25 in
  // the 800 wide window is pixel 200.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void Window(SDL_WindowEventID id, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = Uint8(id);
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.data1 = a;
    e.window.data2 = b;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // Held by shared pointer because the adapter gets it too; advancing it here is seen on both
  // sides.
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  World world_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlInput> input_;
};

// The map players are promised: each source, pressed for a frame, held for a frame, released.
TEST_F(SdlInputTest, KeysAndPadButtonsBecomeTheNamedControlsWithEdges) {
  // The pad flag tells which SDL enum code belongs to, a key symbol or a controller button, since
  // both are stored as a plain int.
  struct Case {
    const char* label;
    bool pad;
    int code;
    const char* control;
    float axis;  // 0: a button
  };
  const Case cases[] = {
      {"Left", false, SDLK_LEFT, "Horizontal", -1},
      {"A", false, SDLK_a, "Horizontal", -1},
      {"Right", false, SDLK_RIGHT, "Horizontal", 1},
      {"D", false, SDLK_d, "Horizontal", 1},
      {"Up", false, SDLK_UP, "Vertical", 1},
      {"W", false, SDLK_w, "Vertical", 1},
      {"Down", false, SDLK_DOWN, "Vertical", -1},
      {"S", false, SDLK_s, "Vertical", -1},
      {"Space", false, SDLK_SPACE, "RearHandbrake", 0},
      {"Left Shift", false, SDLK_LSHIFT, "FrontHandbrake", 0},
      {"Right Shift", false, SDLK_RSHIFT, "FrontHandbrake", 0},
      {"C", false, SDLK_c, "ChangeCamera", 0},
      {"M", false, SDLK_m, "Minimap", 0},
      {"Escape", false, SDLK_ESCAPE, "Cancel", 0},
      {"pad B", true, SDL_CONTROLLER_BUTTON_B, "Cancel", 0},
      {"pad A", true, SDL_CONTROLLER_BUTTON_A, "RearHandbrake", 0},
      {"pad X", true, SDL_CONTROLLER_BUTTON_X, "FrontHandbrake", 0},
      {"pad Y", true, SDL_CONTROLLER_BUTTON_Y, "ChangeCamera", 0},
      {"pad Back", true, SDL_CONTROLLER_BUTTON_BACK, "Minimap", 0},
      {"R", false, SDLK_r, "Respawn", 0},
      {"pad left shoulder", true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Respawn", 0},
      {"pad left", true, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Horizontal", -1},
      {"pad up", true, SDL_CONTROLLER_BUTTON_DPAD_UP, "Vertical", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto press = [&](bool down) {
      if (c.pad)
        PadButton(SDL_GameControllerButton(c.code), down);
      else
        Key(c.code, down);
    };
    // Down edge frame: an axis row expects its full value at once, with no ramp, and a button row
    // expects both the held state and the edge.
    press(true);
    Frame();
    if (c.axis != 0) {
      EXPECT_EQ(Input::GetAxis(c.control), c.axis);
    } else {
      EXPECT_TRUE(Input::GetButton(c.control));
      EXPECT_TRUE(Input::GetButtonDown(c.control));
    }
    // Nothing is pushed for this frame, so the held state must persist by itself while the down
    // edge disappears.
    Frame();
    if (c.axis != 0) {
      EXPECT_EQ(Input::GetAxis(c.control), c.axis);
    } else {
      EXPECT_TRUE(Input::GetButton(c.control));
      EXPECT_FALSE(Input::GetButtonDown(c.control));
    }
    press(false);
    Frame();
    if (c.axis != 0) {
      EXPECT_EQ(Input::GetAxis(c.control), 0.0f);
    } else {
      EXPECT_FALSE(Input::GetButton(c.control));
      EXPECT_TRUE(Input::GetButtonUp(c.control));
    }
    // An idle frame lets the up edge expire, so the next row starts clean even when it drives the
    // same control, as the two Shift rows do.
    Frame();
  }
  // The printed bindings must list the sources of Cancel in exactly this order; the search accepts
  // any text around them.
  EXPECT_NE(DescribeDeviceBindings().find("Cancel: Escape, Back, pad B"), std::string::npos);
}

// Three stages share one world: a tap inside one frame, two sources holding one button, and keys
// against the stick. F7 is pressed and never released, which gives the second frame a held key to
// check.
TEST_F(SdlInputTest, ATapWithinOneFrameGivesBothEdgesAndKeysKeepTheirNames) {
  Key(SDLK_SPACE, true);
  Key(SDLK_SPACE, false);
  Key(SDLK_F7, true);
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("RearHandbrake"));
  EXPECT_TRUE(Input::GetButtonUp("RearHandbrake"));
  // The queue ends with the key up, so the held state is false although both edges are reported.
  EXPECT_FALSE(Input::GetButton("RearHandbrake"));
  EXPECT_TRUE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::GetKeyUp("space"));
  EXPECT_TRUE(Input::GetKeyDown("f7"));
  Frame();
  EXPECT_FALSE(Input::GetButtonDown("RearHandbrake"));
  EXPECT_FALSE(Input::GetButtonUp("RearHandbrake"));
  EXPECT_TRUE(Input::GetKey("f7"));
  EXPECT_FALSE(Input::GetKeyDown("f7"));
  // Escape and pad B both hold "Cancel": it is let go when the last of them is.
  Key(SDLK_ESCAPE, true);
  PadButton(SDL_CONTROLLER_BUTTON_B, true);
  Key(SDLK_ESCAPE, false);
  // Escape is already up again when this frame runs, but pad B still holds Cancel, so there is a
  // down edge and no release yet.
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Cancel"));
  EXPECT_TRUE(Input::GetButton("Cancel"));
  PadButton(SDL_CONTROLLER_BUTTON_B, false);
  Frame();
  EXPECT_TRUE(Input::GetButtonUp("Cancel"));
  // Opposite directions cancel; a key beats the stick.
  Key(SDLK_LEFT, true);
  Key(SDLK_RIGHT, true);
  // About 0.5, well outside the dead zone. If a zero sum of the keys counted as no key held, this
  // value would leak into the axis below.
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
  Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "held keys decide, the stick waits";
  Key(SDLK_LEFT, false);
  Key(SDLK_RIGHT, false);
  Frame();
  // No new stick event was sent, so the adapter must have remembered the last position. The dead
  // zone does not rescale what lies beyond it: 16384 gives plainly 16384 / 32767.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 16384 / 32767.0f);
}

TEST_F(SdlInputTest, PadAxesWithDeadZoneTriggersAndTheTiltStandIn) {
  struct Case {
    SDL_GameControllerAxis axis;
    Sint16 value;
    const char* control;
    float expected;
  };
  // A raw -32768 / 32767 is slightly below -1, so the full-left and full-up rows also prove the
  // clamp. The value 3000 is about 0.09 of full travel and must read as exactly zero.
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 16384, "Horizontal", 16384 / 32767.0f},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, "Horizontal", -1.0f},
      {SDL_CONTROLLER_AXIS_LEFTX, 3000, "Horizontal", 0.0f},  // inside the dead zone
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, "Vertical", 1.0f},  // stick up: forward
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, "Vertical", 1.0f},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, "Vertical", -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    PadAxis(c.axis, c.value);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis(c.control), c.expected);
    // Recentre before the next row: the left stick and both triggers feed Vertical, so a leftover
    // value would mix into the following case.
    PadAxis(c.axis, 0);
    Frame();
    EXPECT_EQ(Input::GetAxis(c.control), 0.0f);
  }
  // Tilt follows the steering keys, and the right stick while it is pushed.
  Key(SDLK_d, true);
  Frame();
  // One acceleration sample is expected per frame, carrying that frame's duration.
  ASSERT_EQ(Input::accelerationEvents().size(), 1u);
  EXPECT_FLOAT_EQ(Input::acceleration().x, 1.0f);
  EXPECT_NEAR(Input::accelerationEvents()[0].deltaTime, 1.0f / 60, 1e-6);
  // D is still held, which alone would give x = 1; the pushed right stick has to win.
  PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, -16384);
  Frame();
  EXPECT_FLOAT_EQ(Input::acceleration().x, -16384 / 32767.0f);
  Vector3 g = Input::acceleration();
  // The tilt vector keeps unit length: with x near -0.5, the squares of y and z must make up the
  // other 0.75.
  EXPECT_NEAR(g.x * g.x + g.y * g.y + g.z * g.z, 1.0f, 1e-5);
}

TEST_F(SdlInputTest, TwoTouchesKeepStableIdsAndTheMouseStandsInForOne) {
  // The first finger gets a frame of its own so that it is past Began when it moves. It starts at
  // pixel 200 and moves to 400, hence the delta of 200 below.
  Finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f);
  Frame();
  Finger(SDL_FINGERDOWN, 200, 0.75f, 0.25f);
  Finger(SDL_FINGERMOTION, 100, 0.5f, 0.5f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  auto t = Input::touches();
  EXPECT_EQ(t[0].fingerId, 0);
  EXPECT_EQ(t[0].phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(t[0].position.x, 400);
  EXPECT_FLOAT_EQ(t[0].position.y, 300);
  EXPECT_FLOAT_EQ(t[0].deltaPosition.x, 200);
  EXPECT_EQ(t[1].fingerId, 1);
  EXPECT_EQ(t[1].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(t[1].position.x, 600);
  // SDL's 0.25 from the top becomes (1 - 0.25) * 600 = 450.
  EXPECT_FLOAT_EQ(t[1].position.y, 450) << "y from the bottom";

  Finger(SDL_FINGERUP, 100, 0.5f, 0.5f);
  Frame();
  t = Input::touches();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  EXPECT_EQ(t[1].fingerId, 1);
  EXPECT_EQ(t[1].phase, TouchPhase::Stationary);
  // The ended touch was reported in the previous frame; this one drops it and frees id 0.
  Frame();
  Finger(SDL_FINGERDOWN, 300, 0.1f, 0.1f);  // takes the freed id 0 once the ended touch is gone
  Frame();
  t = Input::touches();
  ASSERT_EQ(t.size(), 2u);
  // Touches are listed in order of arrival, not of id: the older finger 200 with id 1 stays in
  // front of the new one with id 0.
  EXPECT_EQ(t[0].fingerId, 1);
  EXPECT_EQ(t[1].fingerId, 0);
  EXPECT_EQ(t[1].phase, TouchPhase::Began);
  // An id is not given out while its ended touch may still be reported.
  Finger(SDL_FINGERUP, 300, 0.1f, 0.1f);
  Finger(SDL_FINGERDOWN, 400, 0.2f, 0.2f);
  Frame();
  t = Input::touches();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].fingerId, 0);
  EXPECT_EQ(t[1].phase, TouchPhase::Ended);
  // Id 0 still belongs to the ended touch and id 1 to finger 200, so the new finger gets 2.
  EXPECT_EQ(t[2].fingerId, 2);
  Finger(SDL_FINGERUP, 400, 0.1f, 0.1f);
  Finger(SDL_FINGERUP, 200, 0.1f, 0.1f);
  // Finger 300 was lifted before; a second up for it must not leave a touch behind.
  Finger(SDL_FINGERUP, 300, 0.1f, 0.1f);
  Frame();
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);

  // A mouse click that begins and ends within one frame: Began, then Ended.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 590;
  e.button.windowID = SDL_GetWindowID(window_);
  SDL_PushEvent(&e);
  // SDL copies the event when it is pushed, so the same struct can be changed and sent again.
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  Frame();
  // Both mouse events are already consumed here, but a touch shows one phase per frame, so Ended
  // waits for the next one. Keys differ: their two edges appear together.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
  // SDL counts from the top: 600 - 590 = 10 from the bottom.
  EXPECT_FLOAT_EQ(Input::touches()[0].position.y, 10);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 10);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// Records the pause calls in order. The vector belongs to the test, and the pointer must be set
// before the first pause event because it is used without a check.
struct PauseProbe : Component {
  std::vector<bool>* seen = nullptr;
  void OnApplicationPause(bool paused) override { seen->push_back(paused); }
};

TEST_F(SdlInputTest, FocusLossPausesAndReleasesWhatIsHeldResizeAndQuitReachTheirHooks) {
  std::vector<bool> seen;
  world_.CreateGameObject("probe")->AddComponent<PauseProbe>()->seen = &seen;
  std::vector<std::pair<int, int>> sizes;
  input_->onResize = [&](int w, int h) { sizes.emplace_back(w, h); };

  Key(SDLK_UP, true);
  Frame();
  EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
  // Up gets no key-up event, so the axis can return to zero just through the focus loss.
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_EQ(seen, std::vector<bool>{true});
  EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f) << "a key held when focus went is let go";
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_SetWindowSize(window_, 1280, 720);  // SDL reports the change through its queue
  Frame();
  // Exactly one call per focus change; the resize in the same frame must add none.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  ASSERT_FALSE(sizes.empty());
  // SDL may report one resize through more than one window event, so the hook can run several
  // times and the last size is what counts.
  EXPECT_EQ(sizes.back(), std::make_pair(1280, 720));

  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  // Queuing the quit event has no effect by itself; the request appears once a frame has pumped
  // it.
  EXPECT_FALSE(world_.quitRequested());
  Frame();
  EXPECT_TRUE(world_.quitRequested());
}

// The wheel reaches a scroll view under the mouse through the event system, a step per notch.
TEST_F(SdlInputTest, TheWheelScrollsTheViewUnderTheMouse) {
  // Matches the window, so that mouse pixels and canvas units agree.
  Screen::SetSize(800, 600);
  GameObject* root = world_.CreateGameObject<RectTransform>("Canvas");
  root->AddComponent<Canvas>()->Place();
  GameObject* view = world_.CreateGameObject<RectTransform>("view", root->transform());
  auto* vr = static_cast<RectTransform*>(view->transform());
  // Stretched anchors with no extra size make the view fill its parent, which puts the mouse at
  // (400, 300) over it.
  vr->SetAnchors({0, 0}, {1, 1});
  vr->SetSizeDelta({0, 0});
  view->AddComponent<Image>();
  GameObject* content = world_.CreateGameObject<RectTransform>("content", view->transform());
  auto* cr = static_cast<RectTransform*>(content->transform());
  // Anchored and pivoted at the top edge, so anchoredPosition.y is the distance scrolled down. The
  // height of 2000 leaves far more room than the 40 units reached below.
  cr->SetAnchors({0, 1}, {1, 1});
  cr->SetPivot({0.5f, 1});
  cr->SetSizeDelta({0, 2000});
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = cr;
  scroll->scrollSensitivity = 10;
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = SDL_GetWindowID(window_);
  move.motion.x = 400;
  move.motion.y = 300;
  ASSERT_EQ(SDL_PushEvent(&move), 1);
  // The pointer position gets its own frame before the wheel events arrive.
  Frame();
  struct Case {
    int notches;  // as SDL reports them in one frame (y up), over two events
    bool flipped;
    float contentY;  // afterwards
  };
  // Positions accumulate at 10 units per notch: 0 + 30 = 30, then a flipped 1 counts as -1 and
  // gives 40, then 2 notches up give 20, and an idle frame leaves 20.
  const Case cases[] = {{-3, false, 30}, {1, true, 40}, {2, false, 20}, {0, false, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notches * 10 + c.flipped);
    for (int half = 0; half < 2 && c.notches != 0; ++half) {
      SDL_Event e{};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = SDL_GetWindowID(window_);
      // Splits the notches over two events that must be summed: -3 becomes -2 and -1, 2 becomes 1
      // and 1, and 1 becomes 1 and 0.
      e.wheel.y = half == 0 ? c.notches - c.notches / 2 : c.notches / 2;
      e.wheel.direction = c.flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    Frame();
    EXPECT_FLOAT_EQ(world_.input().GetAxis("Mouse ScrollWheel"), float(c.flipped ? -c.notches : c.notches));
    EXPECT_NEAR(cr->anchoredPosition().y, c.contentY, 1e-3);
  }
  Frame();  // the axis lasts one frame
  EXPECT_EQ(world_.input().GetAxis("Mouse ScrollWheel"), 0);
}

}  // namespace
}  // namespace eng
