/*
 * Drains SDL's event queue on each pump and translates every event it handles into a DeviceFold
 * call, a world call or a hook. Handle does the translation: it flips positions to a bottom-left
 * origin, applies the dead zone and gives each new touch a fresh key. Once the queue is empty,
 * Pump calls EndFrame, so the axes reflect all events just read. Handle uses the fold without
 * checking it, so it may run only after Pump has made one.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

// Defined here so that the header needs no SDL types. It owns the open controllers, which are
// closed on removal or by the destructor.
struct SdlInput::Pads {
  // Keyed by joystick instance id, which button, axis and removal events carry.
  std::map<SDL_JoystickID, SDL_GameController*> open;
  // Fingers by touch device and finger; each down gets a fresh key for the fold.
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::int64_t> fingers;
  std::int64_t nextFinger = 1;
};

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
// Negative, so it cannot meet the keys of real fingers, which count up from 1.
constexpr std::int64_t kMouseFinger = -1;  // the mouse's stand-in touch

// Null for a button without a name here; Handle then drops the event.
const char* PadButtonName(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "pad_a";
    case SDL_CONTROLLER_BUTTON_B: return "pad_b";
    case SDL_CONTROLLER_BUTTON_X: return "pad_x";
    case SDL_CONTROLLER_BUTTON_Y: return "pad_y";
    case SDL_CONTROLLER_BUTTON_BACK: return "pad_back";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "pad_guide";
    case SDL_CONTROLLER_BUTTON_START: return "pad_start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "pad_left_stick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "pad_right_stick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "pad_lb";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "pad_rb";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "pad_dpad_up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "pad_dpad_down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "pad_dpad_left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "pad_dpad_right";
    default: return nullptr;
  }
}

std::string KeyName(SDL_Keycode code) {
  std::string name = SDL_GetKeyName(code);
  // "Left Shift" becomes "left shift". The cast matters because std::tolower is undefined for
  // negative char values, which the bytes of non-ASCII key names can be.
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}
}  // namespace

SdlInput::SdlInput(SdlInputSettings settings, std::shared_ptr<RealClock> clock)
    : settings_(settings),
      clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()),
      pads_(std::make_unique<Pads>()) {
  // A failure is logged, not thrown: the object stays usable and Pump returns 0.
  ok_ = SDL_InitSubSystem(kSubsystems) == 0;
  if (!ok_) Log::Error(std::string("SdlInput: SDL could not start: ") + SDL_GetError());
}

SdlInput::~SdlInput() {
  // Controllers are closed while their subsystem is still running. The subsystems are quit only if
  // the constructor started them, which keeps SDL's reference count balanced.
  for (auto& [id, pad] : pads_->open) SDL_GameControllerClose(pad);
  if (ok_) SDL_QuitSubSystem(kSubsystems);
}

int SdlInput::padCount() const { return int(pads_->open.size()); }

// The height is what FromTop flips y against. Once either side is nonzero, Handle no longer asks
// SDL's window for its size.
void SdlInput::SetWindowSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void SdlInput::Install(World& world) {
  world.SetPlatformPump([this, &world] { Pump(world); });
}

int SdlInput::Pump(World& world) {
  if (!ok_) return 0;
  if (!fold_)
    fold_ = std::make_unique<DeviceFold>(world.input(), settings_.fold);
  else if (fold_->target() != &world.input())
    fold_->Retarget(world.input());
  int n = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ++n;
    Handle(world, &e);
  }
  double now = clock_->Seconds();
  // A negative lastPump_ marks the first pump, which covers no time. The subtraction is done in
  // double, since a large clock reading narrowed to float would lose short frame times.
  float dt = lastPump_ < 0 ? 0.0f : float(now - lastPump_);
  lastPump_ = now;
  fold_->EndFrame(dt);
  return n;
}

void SdlInput::Handle(World& world, const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  // Fills in the size once, from the first mouse or finger event. With a size of 0 × 0, each
  // finger position would collapse to the corner.
  auto learnSize = [&](Uint32 windowId) {
    if (width_ != 0 || height_ != 0) return;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(w, &width_, &height_);
  };
  // SDL's range is lopsided: -32768 / 32767 falls just below -1, hence the max. Values past the
  // dead zone are not rescaled: with 0.2, a raw 6000 (0.18) reads 0 and 8192 (0.25) stays 0.25.
  auto deadZone = [&](Sint16 v) {
    float f = std::max(-1.0f, float(v) / 32767.0f);
    return std::fabs(f) < settings_.padDeadZone ? 0.0f : f;
  };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is not a new press.
      if (e.key.repeat) break;
      fold_->Key(int(e.key.keysym.sym), KeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT:
      // Typed text arrives apart from key events, because layout and input methods decide which
      // characters come out.
      world.input().PushText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      learnSize(e.motion.windowID);
      fold_->MouseMoved(FromTop(float(e.motion.x), float(e.motion.y)), Vector2(float(e.motion.xrel), -float(e.motion.yrel)));
      if (settings_.mouseAsTouch && (e.motion.state & SDL_BUTTON_LMASK))
        fold_->FingerMoved(kMouseFinger, FromTop(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      learnSize(e.button.windowID);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // SDL numbers left 1, middle 2, right 3; the input state's 0, 2, 1.
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE                                   ? 2
                                                                                       : e.button.button - 1;
      // Further buttons shift down by one, so SDL's 4 becomes 3 and stays clear of 0 to 2.
      fold_->MouseButton(b, down);
      Vector2 p = FromTop(float(e.button.x), float(e.button.y));
      // Zero motion moves the pointer to the click without adding to "Mouse X" and "Mouse Y".
      fold_->MouseMoved(p, Vector2(0, 0));
      if (settings_.mouseAsTouch && b == 0) {
        if (down)
          fold_->FingerDown(kMouseFinger, p);
        else
          fold_->FingerUp(kMouseFinger, p);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float steps = float(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;  // "natural" scrolling
      fold_->MouseWheel(steps);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      learnSize(e.tfinger.windowID);
      // SDL gives finger positions as fractions of the window from the top left: (0.5, 0.25) in an
      // 800 × 600 window becomes (400, 450).
      Vector2 p = FromTop(e.tfinger.x * float(width_), e.tfinger.y * float(height_));
      auto key = std::make_pair(e.tfinger.touchId, e.tfinger.fingerId);
      auto it = pads_->fingers.find(key);
      if (e.type == SDL_FINGERDOWN) {
        // The map entry is overwritten just below, so without this the old touch could no longer
        // be ended by its own up.
        if (it != pads_->fingers.end()) fold_->FingerUp(it->second, p);  // a lost up: end the old one
        std::int64_t id = pads_->nextFinger++;
        pads_->fingers[key] = id;
        fold_->FingerDown(id, p);
      } else if (it != pads_->fingers.end()) {
        // Motion or an up for a finger not in the map is ignored, as happens to touches cut off by
        // a focus loss.
        if (e.type == SDL_FINGERMOTION) {
          fold_->FingerMoved(it->second, p);
        } else {
          fold_->FingerUp(it->second, p);
          pads_->fingers.erase(it);
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // In this event `which` is a device index, not an instance id, so the id has to be read from
      // the opened controller.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        // Opening a controller twice only raises SDL's reference count; closing here gives the
        // extra reference back.
        if (pads_->open.count(id)) SDL_GameControllerClose(pad);
        else pads_->open[id] = pad;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_->open.find(e.cdevice.which); it != pads_->open.end()) {
        SDL_GameControllerClose(it->second);
        pads_->open.erase(it);
      }
      // Releases the pad's held buttons and drops its axes, so a stick pushed at that moment does
      // not stay pushed.
      fold_->PadRemoved(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = PadButtonName(e.cbutton.button))
        fold_->PadButton(e.cbutton.which, e.cbutton.button, name, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      fold_->PadAxis(e.caxis.which, e.caxis.axis, deadZone(e.caxis.value));
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          fold_->ReleaseAll();
          // Cleared together with the fold's touches, so the two maps agree when a finger's late
          // events arrive.
          pads_->fingers.clear();
          world.SetApplicationPause(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          world.SetApplicationPause(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          SetWindowSize(e.window.data1, e.window.data2);
          // The hook gets the drawable size, which differs from the window's on high-DPI screens.
          int w = e.window.data1, h = e.window.data2;
          if (SDL_Window* win = SDL_GetWindowFromID(e.window.windowID)) {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(win, &dw, &dh);
            // A zero drawable size keeps the window's size. On a 2× screen, an 800 × 600 window
            // reports 1600 × 1200 to the hook.
            if (dw > 0 && dh > 0) w = dw, h = dh;
          }
          if (onResize) onResize(w, h);
          break;
        }
        default:
          break;
      }
      break;
    case SDL_QUIT:
      // A hook replaces the default, so with onQuit set the world is not told to quit here.
      if (onQuit)
        onQuit();
      else
        world.Quit();
      break;
    default:
      break;
  }
}

}  // namespace eng
