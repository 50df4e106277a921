#pragma once
// Sends pointer and key events to one X window of a window test (on the virtual display of
// virtual_display.h), as its server would deliver them to SDL: XWarpPointer for moves, and
// synthetic ButtonPress / KeyPress events sent to the window.
//
// Include it last: the X11 headers define macros (None, Bool, ...) that clash with ordinary names.
#include <SDL.h>

#include <cstdint>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "engine/math/vector2.h"

namespace eng::testing {

class XInjector {
 public:
  XInjector(Display* d, ::Window w, int height) : d_(d), w_(w), height_(height) {}

  /// The injector of an SDL window (focused first, so its keys reach it); `ok()` false when SDL
  /// gives no X window for it.
  static XInjector ForSdlWindow(std::uint32_t windowId, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GetWindowFromID(windowId), &info) || info.subsystem != SDL_SYSWM_X11)
      return XInjector(nullptr, 0, height);
    XSetInputFocus(info.info.x11.display, info.info.x11.window, RevertToParent, CurrentTime);
    return XInjector(info.info.x11.display, info.info.x11.window, height);
  }
  bool ok() const { return d_ != nullptr; }

  /// Moves the pointer to a point given from the bottom-left corner, pixels.
  void MoveTo(Vector2 p) {
    x_ = int(p.x);
    y_ = height_ - int(p.y);
    XWarpPointer(d_, 0, w_, 0, 0, 0, 0, x_, y_);
    XSync(d_, 0);
  }
  void Button(bool press) {
    XEvent e{};
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.display = d_;
    e.xbutton.window = w_;
    e.xbutton.root = DefaultRootWindow(d_);
    e.xbutton.x = x_;
    e.xbutton.y = y_;
    e.xbutton.button = Button1;
    e.xbutton.state = press ? 0 : Button1Mask;
    e.xbutton.same_screen = 1;
    e.xbutton.time = CurrentTime;
    XSendEvent(d_, w_, 1, press ? ButtonPressMask : ButtonReleaseMask, &e);
    XSync(d_, 0);
  }
  void Key(KeySym sym, bool press) {
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = d_;
    e.xkey.window = w_;
    e.xkey.root = DefaultRootWindow(d_);
    e.xkey.keycode = XKeysymToKeycode(d_, sym);
    e.xkey.same_screen = 1;
    e.xkey.time = CurrentTime;
    XSendEvent(d_, w_, 1, press ? KeyPressMask : KeyReleaseMask, &e);
    XSync(d_, 0);
  }

 private:
  Display* d_;
  ::Window w_;
  int height_;
  int x_ = 0, y_ = 0;
};

}  // namespace eng::testing
