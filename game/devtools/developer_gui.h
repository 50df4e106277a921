#pragma once
// The developer switch of the game ("--dev-gui"): a run with it gets the engine's immediate-mode
// pass (engine/ui/immediate_gui.h), on which developer tools draw their buttons, and a small
// corner box of its own showing the frame rate, with a button that folds it away. A normal run
// has no pass, so every tool's immediate-mode call draws nothing.
// Main thread only; the box object survives scene loads.
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace game {

/// The corner box: frame count and frames per second of real time, top-right of the screen.
class DeveloperGui : public eng::Component {
 public:
  /// Adds the pass to `world` and the box object to its scenes (once).
  static DeveloperGui* Install(eng::World& world);

  void Update() override;
  void OnGUI() override;

  bool folded() const { return folded_; }

 private:
  float fps_ = 0;      ///< frames per real second, smoothed
  bool folded_ = false;
};

}  // namespace game
