#pragma once
// A time provider the tests tick by hand, with a settable tick length.
#include "engine/core/event.h"
#include "game/core/time_provider.h"

namespace game::resources::test {

class ManualTimeProvider final : public ITimeProvider {
 public:
  float delta = 0.02f;
  float deltaTime() const override { return delta; }
  eng::Event<>& OnUpdate() override { return onUpdate_; }
  /// One tick; an exception of a subscriber goes to the caller.
  void Tick() { onUpdate_.Invoke(); }
  void Tick(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }

 private:
  eng::Event<> onUpdate_;
};

}  // namespace game::resources::test
