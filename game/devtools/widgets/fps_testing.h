#pragma once
// `FPSTesting`: two immediate-mode buttons for measuring the frame rate with parts of the scene
// switched off (developer switch on only; with it off nothing is drawn or answers). "Pl&Car"
// toggles the player car's object in a ride, else the car it toggled last or the first car of the
// scene; "GUI" toggles the main canvas object. Rectangles are screen pixels from the top left,
// set when started against the screen width. Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/math/rect.h"
#include "game/core/dependency_injector.h"

namespace game {

class Car;
class GUIManager;
class RideManager;

class FPSTesting : public eng::Component {
 public:
  eng::Rect b1, b2, b3;
  eng::Ref<Car> lastCar;

  void Start() override;
  void OnGUI() override;
  /// The "Pl&Car" button's work.
  void TogglePlayerCar();
  /// The "GUI" button's work.
  void ToggleGUI();

  static FPSTesting* Install(eng::World& world);

  template <class V>
  static void Fields(V& v) {
    v("m_guiManager", &FPSTesting::m_guiManager);
    v("m_rideManager", &FPSTesting::m_rideManager);
  }

 private:
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<RideManager> m_rideManager;
};

}  // namespace game
