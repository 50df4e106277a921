#pragma once
// The developer switch: whether the developer screens (tuning panels, log viewer, test panels,
// cheats) may be opened. Off in a normal run; the command line's "--dev-gui" turns it on. It
// joins the one services reset (off again). Main thread only.

namespace game {

class DeveloperSwitch {
 public:
  static bool enabled();
  static void SetEnabled(bool enabled);
};

}  // namespace game
