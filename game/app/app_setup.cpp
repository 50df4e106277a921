#include "game/app/app_setup.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/platform/platform.h"
#include "game/analytics/analytics_helper.h"
#include "game/analytics/attribution_helper.h"
#include "game/app/director_app.h"
#include "game/app/game_services.h"
#include "game/app/garage_state.h"
#include "game/app/load_scene_state.h"
#include "game/app/music_manager.h"
#include "game/app/ride_state.h"
#include "game/app/start_screens.h"
#include "game/app/start_state.h"
#include "game/content/asset_bundles_loader.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/loading_progress_bar.h"
#include "game/core/states/states.h"
#include "game/core/states/states_starter.h"
#include "game/core/states/wait_go_state.h"
#include "game/core/time_helper.h"
#include "game/customisation/customization_controller.h"
#include "game/gui/framework/identity_dialogs.h"
#include "game/identity/games_service_manager.h"
#include "game/identity/identity_neighbours.h"
#include "game/identity/user_id_helper.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/panel_checks.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/ride/gui_ride_screens.h"
#include "game/gui/ride/ride_flow_templates.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "game/gui/settings/settings_templates.h"
#include "game/gui/ride/ride_result_templates.h"
#include "game/gui/ridechoice/gui_director_screens.h"
#include "game/gui/ridechoice/ride_choice_templates.h"
#include "game/gui/tutorial/gui_tutorial_screens.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/home/garage_templates.h"
#include "game/garage/store/store_screens.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/tutorial_manager.h"
#include "game/ride/ride_neighbours.h"

namespace game {
namespace {

template <class T>
T* Child(eng::GameObject* parent, const char* name) {
  eng::GameObject* go = eng::GameObject::Create(name, parent->transform());
  return go->AddComponent<T>();
}

/// Makes `go` a scene's main canvas: a canvas at the panels' reference resolution, tagged
/// "MAIN_CANVAS", that the screen registry opens its screens under.
template <class C = BaseCanvas>
void MakeMainCanvas(eng::GameObject* go) {
  if (go->GetComponent<eng::Canvas>()) return;
  go->AddComponent<eng::Canvas>();
  go->AddComponent<eng::CanvasScaler>()->referenceResolution = PanelLayout::kReferenceResolution;
  go->SetTag(std::string(GUIManager::MAIN_CANVAS_TAG));
  go->AddComponent<C>();
}

}  // namespace

void RegisterAppStartUp(std::optional<LiveConnectionSettings> server) {
  eng::World& world = eng::World::current();
  // The platform services' main-thread answers (games service, store, review) arrive at its pump.
  if (!world.GetSystem<eng::PlatformSystem>()) world.AddSystem(std::make_unique<eng::PlatformSystem>());
  RegisterFrameworkPanelTemplates(world);
  RegisterRidePanelTemplates(world);
  RegisterRideFlowPanelTemplates(world);
  RegisterRideResultPanelTemplates(world);
  RegisterGaragePanelTemplates(world);
  RegisterRideChoicePanelTemplates(world);
  RegisterSettingsPanelTemplates(world);
  RegisterStartPanelTemplates(world);
  world.RegisterTemplate(std::string(States::loadingScreenTemplatePath), [] {
    eng::GameObject* screen = eng::GameObject::Create("LoadingScreenCanvasKV");
    eng::GameObject::Create("ProgressBar", screen->transform())->AddComponent<LoadingProgressBar>();
    return screen;
  });
  world.RegisterTemplate(std::string(kStatesTemplatePath), [] {
    eng::GameObject* root = eng::GameObject::Create("States");
    root->AddComponent<States>()->m_debugLog = true;  // the state log lines show the start-up
    RootState* rootState = Child<RootState>(root, "Root");
    eng::GameObject* rootGo = rootState->gameObject();
    Child<StartState>(rootGo, "StartState");
    Child<GarageState>(rootGo, "GarageState");
    Child<RideState>(rootGo, "RideState");
    eng::GameObject* popups = eng::GameObject::Create(std::string(States::kPopupStatesName), root->transform());
    Child<LoadSceneState>(popups, "LoadSceneState")->m_asyncLoad = true;
    Child<WaitGOState>(popups, "WaitGOState");
    return root;
  });
  world.RegisterScene(std::string(kStartSceneName), [server](eng::Scene&) {
    // The boot scene's games-service object (the player identity is decided first thing by the
    // game director's start).
    eng::GameObject* gamesService = eng::GameObject::Create("GamesServiceManager");
    gamesService->AddComponent<DontDestroy>();
    gamesService->AddComponent<GamesServiceManager>();
    // The screen registry of the whole run.
    eng::GameObject* gui = eng::GameObject::Create("GUIManager");
    gui->AddComponent<DontDestroy>();
    gui->AddComponent<GUIManager>();
    // The start screens' canvas (the dialogs before the garage go under it); it stays until the
    // garage state is entered.
    MakeMainCanvas<StartCanvas>(eng::GameObject::Create("StartCanvas"));
    IdentityNeighbours::SetDialogs(&PopupIdentityDialogs::instance());
    // The ride asks for its screens by name: those with a template through the registry.
    RideNeighbours::SetScreens(&GuiRideScreens::instance());
    // Every game car of the ride and the garage wears its owner's look.
    RideNeighbours::SetCarCustomizer(&GameCarCustomizer::instance());
    // Analytics with the attribution tokens of this installation's configuration.
    eng::GameObject* attribution = eng::GameObject::Create("AttributionHelper");
    attribution->AddComponent<DontDestroy>();
    attribution->AddComponent<AttributionHelper>()->LoadTokens(
        eng::Files::Join(eng::Files::persistentDataPath(), AttributionHelper::kTokensFileName));
    if (server) LiveConnection::Spawn(*server);
    // The game director after the connection (it takes the connection's protocol when it wakes) and
    // before the states (its dictionary listener runs before the login's); one a test made stays.
    DirectorNeighbours::SetApp(&AppDirectorStates::instance());
    DirectorNeighbours::SetGarageScreens(&GarageCanvas::screens());
    GuiNeighbours::SetStore(&GarageStoreScreens::instance());
    DirectorNeighbours::SetScreens(&GuiDirectorScreens::instance());
    if (!eng::World::current().FindObjectOfType<GDManager>()) GDManager::Spawn();
    // The real services the screens and the ride call, on the director's account and protocol.
    GameServices::Install(*eng::World::current().FindObjectOfType<GDManager>());
    // The in-app purchases on the director's protocol, garage source and analytics, and on the
    // platform's store; the director takes its special offers from it.
    if (!eng::World::current().FindObjectOfType<IAPManager>()) {
      GDManager* gd = eng::World::current().FindObjectOfType<GDManager>();
      // The director takes its protocol only when it wakes: the connection's, as it will.
      ServerManager* server = DI::DependencyInjector::Resolve<ServerManager>();
      Protocol* protocol = server ? &server->protocol() : nullptr;
      eng::GameObject* iapGo = eng::GameObject::Create("IAPManager");
      iapGo->AddComponent<DontDestroy>();
      // The garage screens and analytics are the director's, taken at the purchase manager's start
      // (the director makes them when it wakes, after this).
      iapGo->AddComponent<IAPManager>()->SetServices(IAPManagerServices{
          protocol, DI::DependencyInjector::Resolve<DB>(), nullptr, nullptr, nullptr, gd,
          server ? &server->onConnectAndLoginSuccess() : nullptr, server ? &server->onReconnectAndLoginSuccess() : nullptr});
    }
    // The tutorial, listening to the director's garage source, with its screens and templates.
    TutorialNeighbours::SetScreens(&GuiTutorialScreens::instance());
    RegisterTutorialPanelTemplates(eng::World::current());
    if (!eng::World::current().FindObjectOfType<TutorialManager>()) {
      eng::GameObject* tutorialGo = eng::GameObject::Create("TutorialManager");
      tutorialGo->AddComponent<DontDestroy>();
      tutorialGo->AddComponent<TutorialManager>();
    }
    eng::GameObject* bundles = eng::GameObject::Create("AssetBundlesLoader");
    bundles->AddComponent<DontDestroy>();
    bundles->AddComponent<AssetBundlesLoader>();
    eng::GameObject* audio = eng::GameObject::Create("MusicAndSound");
    audio->AddComponent<DontDestroy>();
    auto* source = audio->AddComponent<eng::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetIgnoreListenerPause(true);
    auto* music = audio->AddComponent<MusicManager>();
    music->garagePlayList = {"music_garage_1"};
    music->ridePlayList = {"music_ride_1", "music_ride_2"};
    auto* sound = audio->AddComponent<SoundManager>();
    sound->buttonClickAS = audio->AddComponent<eng::AudioSource>();
    sound->buttonClickAS->SetPlayOnAwake(false);
    auto* starter = eng::GameObject::Create("StatesStarter")->AddComponent<StatesStarter>();
    starter->m_statesTemplate = eng::World::current().GetTemplate(kStatesTemplatePath);
    starter->m_startStateType = "StartState";
    // The start-up templates are all registered: every panel the game names by a string must have one.
    PanelChecks::CheckNames(eng::World::current());
  });
  if (!world.CanLoadScene(GarageState::GARAGE_SCENE_NAME))
    world.RegisterScene(std::string(GarageState::GARAGE_SCENE_NAME), [](eng::Scene&) {
      GarageCanvas::Spawn();
    });
}

}  // namespace game
