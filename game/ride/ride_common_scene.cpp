#include "game/ride/ride_common_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/audio/audio_listener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/panel_templates.h"
#include "game/ride/car/car_visual_templates.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/count_down_stage.h"
#include "game/ride/car_sound_templates.h"
#include "game/ride/input_manager.h"
#include "game/ride/missions/mission_object_templates.h"
#include "game/ride/ride_effects_templates.h"
#include "game/ride/ride_manager.h"
#include "game/ride/tutorial_ride_templates.h"
#include "game/ride/zones/ride_mode_templates.h"

namespace game {

void BuildRideCommonObjects() {
  eng::GameObject* checkPoints = eng::GameObject::Create("CheckPointManager");
  checkPoints->AddComponent<RideManager::CheckPointManager>();
  eng::GameObject* rideGo = eng::GameObject::Create("RideManager");
  eng::GameObject* countDown = BuildStartCountDown(rideGo->transform());
  auto* ride = rideGo->AddComponent<RideManager>();
  ride->startCountDownObject = countDown;
  // The tyre smoke per surface and the skidmark strip every car's effects use.
  RideEffectsTemplates::FillRideManager(*ride);
  // The engine sounds the shipped cars name.
  CarSoundTemplates::Register(eng::World::current());
  // The network icon, minimap marker and suspension visuals the car component places on every car.
  CarVisualTemplates::Register(eng::World::current());
  // The player's driving input and the follow cameras of the local car.
  eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
  RegisterCameraRigTemplates(eng::World::current());
  RegisterTutorialRideTemplates(eng::World::current());
  // The cones and lava patches the shipped car missions load.
  MissionObjectTemplates::Register(eng::World::current());
  // The ride-mode templates the tracks name, carrying the kept configuration's drift zones.
  RegisterRideModeTemplates(eng::World::current());
  eng::GameObject* cameras = eng::GameObject::Create("CamerasManager");
  cameras->AddComponent<eng::AudioListener>();
  cameras->AddComponent<CamerasManager>();
  // The ride's main canvas: the screen registry opens the ride's screens under it.
  eng::GameObject* canvas = eng::World::current().CreateGameObject<eng::RectTransform>("RidingCanvas");
  canvas->AddComponent<eng::Canvas>();
  canvas->AddComponent<eng::CanvasScaler>()->referenceResolution = PanelLayout::kReferenceResolution;
  canvas->SetTag(std::string(GUIManager::MAIN_CANVAS_TAG));
  canvas->AddComponent<RidingCanvas>();
}

void RegisterRideCommonScene() {
  eng::World::current().RegisterScene(std::string(kRideCommonSceneName),
                                      [](eng::Scene&) { BuildRideCommonObjects(); });
}

}  // namespace game
