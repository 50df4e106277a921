#pragma once
// A ride with the game's ride screens: RideTest on a 1920x1080 screen, with helpers to find the
// ride's panels and their parts and to touch the screen (fingers through the input queue, as the
// device layer pushes them).
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/ui_test_driver.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_manager.h"
#include "game/ride/input_manager.h"
#include "ride_flow_test_support.h"

namespace eng {
class RenderSystem;
}

namespace game::test {

class RideScreensTestBase : public RideTest {
 protected:
  void SetUp() override;
  GUIManager* gui() const { return DI::DependencyInjector::Resolve<GUIManager>(); }
  InputManager* input() const { return DI::DependencyInjector::Resolve<InputManager>(); }
  template <class T>
  T* Panel() const {
    return gui() ? gui()->GetPanelFromInstances<T>() : nullptr;
  }
  /// The active object of that name under `root` (depth first); fails the test when absent.
  eng::GameObject* Named(eng::GameObject* root, const std::string& name) const;
  /// A component of that type on the active object of that name under `root`.
  template <class C>
  C* On(eng::GameObject* root, const std::string& name) const {
    eng::GameObject* go = Named(root, name);
    return go ? go->GetComponent<C>() : nullptr;
  }
  /// Renders the ride (its cameras and canvas) at `width` x `height` pixels to
  /// "$TMPDIR/kv_gui/<file>"; returns the path (empty, with a failure, without a headless device).
  std::string Capture(const std::string& file, int width, int height);
  /// Capture at 1920x1080 and 1024x768 as "<name>_<w>x<h>.png".
  std::vector<std::string> CaptureBoth(const std::string& name);
  void FingerDown(int finger, eng::Vector2 pixels) { world->input().PushPointer(finger, eng::PointerPhase::Down, pixels); }
  void FingerMove(int finger, eng::Vector2 pixels) { world->input().PushPointer(finger, eng::PointerPhase::Move, pixels); }
  void FingerUp(int finger, eng::Vector2 pixels) { world->input().PushPointer(finger, eng::PointerPhase::Up, pixels); }

 private:
  eng::RenderSystem* render_ = nullptr;
};

}  // namespace game::test
