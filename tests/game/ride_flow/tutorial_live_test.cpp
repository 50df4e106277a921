// The tutorial from a fresh profile against the local game server (in process, loopback): the
// welcome in the garage, the tutorial ride on the built-in harbour with the full-throttle test
// driver, its dialogues pausing the game and moving on by mouse presses, the tutorial result
// accepted by the server, and back in the garage with the tutorial completed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "core_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/web/web_system.h"
#include "game/app/director_app.h"
#include "game/app/app_setup.h"
#include "game/garage/home/garage_canvas.h"
#include "game/app/garage_state.h"
#include "game/app/live_connection.h"
#include "game/app/ride_state.h"
#include "game/content/track/content_bundles.h"
#include "game/core/dependency_injector.h"
#include "game/core/pref_keys.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_manager.h"
#include "game/ride/ai_test_script.h"
#include "game/ride/ride_common_scene.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_mode_tutorial_controller.h"
#include "server/game_server.h"
#include "tests/game/app/local_server_connection.h"
#include "server/server_clock.h"
#include "server/server_settings.h"

namespace game {
namespace {

class TutorialLiveTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    kvserver::ServerSettings s;
    s.dataDir = folder.path() / "server";
    s.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    s.tcpPort = 0;
    s.udpPort = 0;
    server = std::make_unique<kvserver::GameServer>(s, std::make_shared<kvserver::ManualServerClock>());
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;

    world = std::make_unique<eng::World>();
    eng::PhysicsWorld::Of(*world);
    GlobalOverallSettings();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    TimeHelper::Spawn();
    ASSERT_TRUE(ContentBundles::LoadBuiltIn());
    ContentBundles::RegisterScenes(*world);
    world->RegisterScene("Garage", [](eng::Scene&) {
      GarageCanvas::Spawn();
    });
    world->RegisterScene(std::string(RideState::RIDE_COMMON_SCENE_NAME), [](eng::Scene&) {
      ContentBundles::BuildScene(RideState::RIDE_COMMON_SCENE_NAME);
      BuildRideCommonObjects();
    });
    LiveConnectionSettings live = test::LocalServerConnection(*server);
    RegisterAppStartUp(live);
    AppDirectorStates::instance().exitRideToGarage = [] {
      RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
      if (!ride) return false;
      ride->ExitFromRaceToGarage();
      return true;
    };
    world->LoadScene(kStartSceneName);
  }
  void TearDown() override {
    world.reset();
    if (server) server->Stop();
    eng::Files::SetPersistentDataPath("");
    CoreTest::TearDown();
  }

  /// One frame of 1/60 s of game and real time, with a moment for the server's answers.
  void Frame() {
    world->StepFrame(1.0f / 60.0f, 1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  /// Frames until `done`, at most `maxFrames`: for what the game does in its own time.
  bool StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    return done();
  }
  /// Frames until `done`, at most `wallSeconds` of wall time: for what waits on the server's
  /// answers or a load, which a loaded machine stretches by any number of frames.
  bool WaitUntil(const std::function<bool()>& done, int wallSeconds = 60) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Frame();
    }
    return true;
  }
  void Press() {
    eng::Input::state().SetMouseButton(0, true);
    Frame();
    eng::Input::state().SetMouseButton(0, false);
    Frame();
  }
  GUIManager* gui() const { return world->FindObjectOfType<GUIManager>(); }
  template <class T>
  bool Up() const {
    GUIManager* g = gui();
    return g && g->IsActive<T>();
  }
  RideManager* ride() const { return world->FindObjectOfType<RideManager>(); }
  bool InGarage() const {
    return dynamic_cast<GarageState*>(States::current()) && world->FindObjectOfType<GarageCanvas>();
  }
  /// Leaves every tutorial page as a player would: a press once its delay has passed.
  void ReadDialogue(int& pagesRead) {
    ASSERT_TRUE(Up<TutorialDialoguePanel>());
    GDManager* gd = world->FindObjectOfType<GDManager>();
    EXPECT_TRUE(gd->isPaused()) << "a dialogue pauses the ride";
    while (Up<TutorialDialoguePanel>()) {
      const int page = gui()->GetPanelFromInstances<TutorialDialoguePanel>()->pageIndex();
      Press();  // too early: the page stays
      EXPECT_EQ(gui()->GetPanelFromInstances<TutorialDialoguePanel>()->pageIndex(), page);
      for (int i = 0; i < 60; ++i) Frame();
      Press();
      ++pagesRead;
    }
  }

  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
};

TEST_F(TutorialLiveTest, AFreshProfileIsWelcomedRidesTheTutorialAndComesBackWithItCompleted) {
  ASSERT_TRUE(WaitUntil([&] { return Up<TutorialWelcomePanel>(); })) << "the welcome in the garage";
  ASSERT_TRUE(InGarage());
  TutorialManager* tutorial = world->FindObjectOfType<TutorialManager>();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_TRUE(tutorial->IsTutorialModeActive());
  EXPECT_EQ(tutorial->currentState(), GlobalTutorialStates::FIRST_RIDE);

  // The welcome's button starts the tutorial ride on the harbour.
  gui()->GetPanelFromInstances<TutorialWelcomePanel>()->OnContinueButtonClick();
  ASSERT_TRUE(WaitUntil([&] { return ride() && ride()->currentRideState() == RideManager::RideState::riding; }));
  auto* controller = dynamic_cast<RideModeTutorialController*>(ride()->rideModeController());
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(ride()->track(), nullptr);
  EXPECT_EQ(ride()->track()->id, 0);
  ride()->playerVehicleInst()->gameObject()->AddComponent<AITestScript>();

  // The ride's start: the first step's two pages, with the game paused while they show.
  int pages = 0;
  ASSERT_TRUE(StepUntil([&] { return Up<TutorialDialoguePanel>(); }, 60));
  ReadDialogue(pages);
  EXPECT_EQ(pages, 2);
  GDManager* gd = world->FindObjectOfType<GDManager>();
  ASSERT_TRUE(StepUntil([&] { return !gd->isPaused(); }, 90)) << "unpaused a second after the close";
  // The test driver speeds up: the speed step's page.
  ASSERT_TRUE(StepUntil([&] { return Up<TutorialDialoguePanel>(); }, 1200)) << "the speed step";
  ReadDialogue(pages);
  EXPECT_EQ(pages, 3);
  EXPECT_TRUE(std::find(tutorial->activatedTutorialSteps().begin(), tutorial->activatedTutorialSteps().end(), 2) !=
              tutorial->activatedTutorialSteps().end());

  // The time limit is near: the ride ends by time, the result goes to the server.
  bool accepted = false;
  LiveConnection* live = world->FindObjectOfType<LiveConnection>();
  live->manager()->protocol().tutorialBattleResultRequest().onGetResponce().Add(
      eng::HandlerKey::Of("tutorial result"),
      [&](std::shared_ptr<ProtocolPayloads::SuccessProxy> answer) { accepted = answer && answer->success; });
  StepUntil([&] { return !gd->isPaused(); }, 120);
  controller->SetRideLeftTime(0.5f);
  ASSERT_TRUE(StepUntil([&] { return ride()->currentRideState() == RideManager::RideState::rideFinished; }, 600));
  EXPECT_FALSE(tutorial->IsTutorialModeActive()) << "completed before the server's answer";
  ASSERT_TRUE(StepUntil([&] { return Up<TutorialDialoguePanel>(); }, 60)) << "the time-out step";
  ReadDialogue(pages);
  // After the last page, the controls-type screen; its choice unpauses.
  ASSERT_TRUE(StepUntil([&] { return Up<SelectControlsTypePanel>(); }, 60));
  gui()->GetPanelFromInstances<SelectControlsTypePanel>()->OnControlType1ButtonClick();
  gui()->GetPanelFromInstances<SelectControlsTypePanel>()->OnApplyButtonClick();
  EXPECT_FALSE(gd->isPaused());
  ASSERT_TRUE(WaitUntil([&] { return accepted; })) << "the server accepted the tutorial result";

  // The finished screen's leave button: back in the garage, where nothing of the tutorial shows.
  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(WaitUntil([&] { return InGarage(); }));
  for (int i = 0; i < 120; ++i) Frame();  // the garage screens come up
  EXPECT_FALSE(Up<TutorialWelcomePanel>());
  EXPECT_FALSE(Up<TutorialRestrictPanel>());
  const GlobalTutorialSteps stored =
      TryCatchPrefs::LoadObjectOrCreateDefault<GlobalTutorialSteps>(PrefKeys::kGlobalTutorialSteps);
  EXPECT_TRUE(stored.tutorialWasCompleted);
  EXPECT_TRUE(stored.firstRideLoadStarted);
}

}  // namespace
}  // namespace game
