#include "game/devtools/widgets/fps_testing.h"

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/ui/immediate_gui.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/ride/ride_manager.h"
#include "game/gui/framework/gui_manager.h"

namespace game {

FPSTesting* FPSTesting::Install(eng::World& world) {
  if (auto* existing = world.FindObjectOfType<FPSTesting>()) return existing;
  eng::GameObject* go = eng::GameObject::Create("FPSTesting");
  world.DontDestroyOnLoad(go);
  return go->AddComponent<FPSTesting>();
}

void FPSTesting::Start() {
  const float w = float(eng::Screen::width());
  b1 = eng::Rect(w - 200, 100, 150, 50);
  b2 = eng::Rect(w - 200, 150, 150, 50);
  b3 = eng::Rect(w - 200, 200, 150, 50);
  DI::DependencyInjector::InjectObjectsInto(this);
}

void FPSTesting::TogglePlayerCar() {
  RideManager* ride = m_rideManager.get();
  if (BaseVehicle* player = ride ? ride->playerVehicleInst() : nullptr) {
    player->gameObject()->SetActive(!player->gameObject()->activeSelf());
    return;
  }
  Car* car = lastCar.get();
  if (!car) car = eng::World::current().FindObjectOfType<Car>();
  if (!car) return;
  car->gameObject()->SetActive(!car->gameObject()->activeSelf());
  lastCar = car;
}

void FPSTesting::ToggleGUI() {
  GUIManager* gui = m_guiManager.get();
  if (eng::GameObject* canvas = gui ? gui->mainCanvasGO() : nullptr) canvas->SetActive(!canvas->activeSelf());
}

void FPSTesting::OnGUI() {
  if (!DeveloperSwitch::enabled()) return;
  if (eng::ImmediateGui::Button(b2, "Pl&Car")) TogglePlayerCar();
  if (eng::ImmediateGui::Button(b3, "GUI")) ToggleGUI();
}

}  // namespace game

KV_COMPONENT(game::FPSTesting, "FPSTesting");
