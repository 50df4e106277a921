#pragma once
// Engine services that take part in the frame (device input, sockets, web pumps, physics, the
// interface, drawing, sound) and the fixed order they run in.
//
// Every system declares its phase when it is constructed:
//
//   class AudioSystem final : public WorldSystem {
//    public:
//     AudioSystem() : WorldSystem(SystemPhase::Audio) {}
//     void OnRender() override { ... }
//   };
//
// Within each hook (OnFrameStart, OnFixedStep, OnGUI, OnRender, OnComponentDestroyed) the world
// calls its systems phase by phase in the order of SystemPhase, whatever order they were added in;
// systems of the same phase run in the order they were added. All hooks run on the main thread.
// A system added from inside a hook takes part from the next hook on.
#include <string_view>

#include "engine/core/enum_table.h"

namespace eng {

class Component;

/// The phases, in the order they run.
enum class SystemPhase : int {
  Input = 0,    ///< devices and the input event queue
  Network = 1,  ///< game-server sockets
  Web = 2,      ///< HTTP requests and asset bundles
  Physics = 3,  ///< integration, triggers and collisions
  UI = 4,       ///< the interface's layout and event system
  Render = 5,   ///< drawing
  Audio = 6,    ///< sound
};
KV_ENUM(SystemPhase, Input, Network, Web, Physics, UI, Render, Audio)

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  SystemPhase phase() const { return phase_; }

  /// At the start of every frame, after the clocks advanced and input was folded.
  virtual void OnFrameStart() {}
  /// After the fixed callbacks of one fixed step; `dt` is the fixed step length, s.
  virtual void OnFixedStep(float /*dt*/) {}
  /// In the immediate-mode pass, after the components' OnGUI.
  virtual void OnGUI() {}
  virtual void OnRender() {}
  /// Before a component is deleted (after its OnDestroy).
  virtual void OnComponentDestroyed(Component& /*c*/) {}

 protected:
  explicit WorldSystem(SystemPhase phase) : phase_(phase) {}

 private:
  SystemPhase phase_;
};

}  // namespace eng
