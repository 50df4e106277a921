#pragma once
// The tick source of a routine scheduler: the length of the current tick and an event raised once
// per tick. The main-thread scheduler (TimeHelper) is one, ticking with the engine's frames.
#include "engine/core/event.h"

namespace game {

class ITimeProvider {
 public:
  virtual ~ITimeProvider() = default;
  /// Seconds of the current tick.
  virtual float deltaTime() const = 0;
  /// Raised once per tick, without arguments.
  virtual eng::Event<>& OnUpdate() = 0;
};

}  // namespace game
