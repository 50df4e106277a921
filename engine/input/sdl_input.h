#pragma once
// The desktop's input devices through SDL2: keyboard, mouse, game controllers (SDL's controller
// mapping) and touch screens, folded into the world's input state by DeviceFold and the device
// binding table (device_bindings.h).
//
// Pump is the program's only caller of SDL_PollEvent: it drains SDL's queue, hands window events
// to the hooks below, and pushes the frame's input events into the world's input queue. Install
// makes it the world's platform pump, which the real-time driver runs once per frame on the main
// thread before the input is folded; other drivers call Pump before each StepFrame.
//
//   - The mouse stands in for one touch (the left button is a finger) unless `mouseAsTouch` is off;
//     mouse events SDL makes up from real touches are ignored, the fingers come themselves.
//   - The wheel's steps of a frame (y up, flipped "natural" scrolling undone) are the axis
//     "Mouse ScrollWheel", which the interface's event system sends as scroll.
//   - Controllers are opened when SDL reports them and closed when they go; axes get a dead zone.
//   - Window focus lost / gained becomes the application pause (World::SetApplicationPause(true /
//     false)); on focus loss everything held is released.
//   - A window size change calls onResize(width, height) with the drawable size in pixels (the
//     renderer's OnResized); positions use the window's size. A quit request (window closed)
//     calls onQuit, by default World::Quit.
//   - Text typed (SDL_TEXTINPUT) is pushed as text events (the state's inputString()).
// SDL's events and game-controller subsystems are started here (the window's video subsystem is
// the renderer's); they are shut down with the object.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/input/device_fold.h"

namespace eng {

class World;

struct SdlInputSettings {
  DeviceFoldSettings fold;
  float padDeadZone = 0.2f;  ///< stick values below this (0..1) read 0
  bool mouseAsTouch = true;
};

class SdlInput {
 public:
  explicit SdlInput(SdlInputSettings settings = {}, std::shared_ptr<RealClock> clock = nullptr);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// False when SDL could not start its event subsystem (then Pump does nothing).
  bool ok() const { return ok_; }
  /// Drains SDL's queue into the world's input queue; returns the number of SDL events read.
  int Pump(World& world);
  /// Makes Pump the world's platform pump (this object must outlive the world's real-time run).
  void Install(World& world);

  /// The size of the window, pixels (for positions from the bottom-left and finger coordinates);
  /// taken from SDL's window when there is one, updated by size-change events.
  void SetWindowSize(int width, int height);

  std::function<void(int width, int height)> onResize;
  std::function<void()> onQuit;

  int padCount() const;

 private:
  struct Pads;
  void Handle(World& world, const void* event);
  Vector2 FromTop(float x, float y) const { return Vector2(x, float(height_) - y); }

  SdlInputSettings settings_;
  std::shared_ptr<RealClock> clock_;
  std::unique_ptr<DeviceFold> fold_;  // made for the first world pumped
  bool ok_ = false;
  int width_ = 0, height_ = 0;
  double lastPump_ = -1;
  std::unique_ptr<Pads> pads_;
};

}  // namespace eng
