#include "ride_flow_test_support.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/selectable.h"
#include "game/app/app_neighbours.h"
#include "game/app/app_setup.h"
#include "game/garage/home/garage_canvas.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/ride/gui_ride_screens.h"
#include "game/gui/ride/mission_brief_panel.h"
#include "game/gui/ride/ride_pause_menu_panel.h"
#include "game/app/garage_state.h"
#include "game/app/ride_state.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/ride/ride_common_scene.h"
#include "game/ride/checkpoints/check_point_handler.h"
#include "game/ride/checkpoints/check_point_manager.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/stand_ins/track_config_stand_in.h"

namespace game::test {
namespace {

// Track 3 names cfg_missing, which SetUp does not register, so it is the track whose configuration
// can't be found. Car 2 differs from car 1 only in having a sound prefab.
const char* kDictionary = R"({
  "vehicles": [{"id": 1, "enabled": true, "vehicleSettingsName": "drift_coupe"},
               {"id": 2, "enabled": true, "vehicleSettingsName": "drift_coupe", "soundPrefabName": "Test/RideCarSound"}],
  "tracks": [
    {"id": 1, "enabled": true, "name": "Test Sprint", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideDurationSeconds": 0, "lapsCount": 3},
    {"id": 2, "enabled": true, "name": "Test Short", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideDurationSeconds": 90, "lapsCount": 1},
    {"id": 3, "enabled": true, "name": "Test Lost", "sceneName": "track_port", "configPrefabName": "cfg_missing",
     "lapsCount": 1},
    {"id": 4, "enabled": true, "name": "Test Zones", "sceneName": "track_port", "configPrefabName": "cfg_a",
     "rideModePrefabPath": "RideModes/DRIFT_KING", "rideDurationSeconds": 90, "lapsCount": 2}],
  "commonSettings": {"commonRideDurationSeconds": 20}
})";

// All five subscriptions share this one key, and so would two logs alive together, so keep one
// RideEventLog at a time.
const eng::HandlerKey kEventLogKey = eng::HandlerKey::Of("ride event log");

}  // namespace

// The subscription holds this object's address, so a capture has to stay where it was built until
// its destructor unsubscribes.
LogCapture::LogCapture() {
  id = eng::Log::Subscribe([this](const eng::LogEntry& e) { entries.push_back(e); });
}
LogCapture::~LogCapture() { eng::Log::Unsubscribe(id); }
// Matches the type and the whole message; part of a message does not count.
int LogCapture::Count(eng::LogType type, const std::string& message) const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                        [&](const eng::LogEntry& e) { return e.type == type && e.message == message; }));
}

RideEventLog::RideEventLog() {
  // Indexed by the state's number, so the order must follow RideManager::RideState: value 1 gives
  // "stateChanged startCountDown", the line tests search for. A new state needs its name here, or
  // the index runs past the array.
  static const char* names[] = {"loading", "startCountDown", "riding", "rideFinished"};
  // The events are static, so a log can be made before any ride exists and goes on through several
  // rides.
  RideManager::onStateChanged.Add(kEventLogKey, [this](RideManager::RideState s) {
    lines.push_back(std::string("stateChanged ") + names[int(s)]);
  });
  RideManager::onUserVehicleCreated.Add(kEventLogKey, [this](BaseVehicle*) { lines.push_back("userVehicleCreated"); });
  RideManager::onNewLapStarted.Add(kEventLogKey, [this](int lap) { lines.push_back("newLap " + std::to_string(lap)); });
  RideManager::onFinishReached.Add(kEventLogKey, [this] { lines.push_back("finishReached"); });
  RideManager::onTrackLoaded.Add(kEventLogKey, [this] { lines.push_back("trackLoaded"); });
}

// The static events outlive this object, and a handler left behind would write into destroyed
// lines.
RideEventLog::~RideEventLog() {
  RideManager::onStateChanged.Remove(kEventLogKey);
  RideManager::onUserVehicleCreated.Remove(kEventLogKey);
  RideManager::onNewLapStarted.Remove(kEventLogKey);
  RideManager::onFinishReached.Remove(kEventLogKey);
  RideManager::onTrackLoaded.Remove(kEventLogKey);
}

void RideTest::SetUp() {
  CoreTest::SetUp();
  world = std::make_unique<eng::World>();
  eng::PhysicsWorld::Of(*world);
  GlobalOverallSettings();
  TimeHelper::Spawn();
  // The canvas is all this scene needs, since InGarage looks for it.
  world->RegisterScene("Garage", [](eng::Scene&) {
    GarageCanvas::Spawn();
  });
  // Car 2's sound object: the ride's sound hook gives it a car sound with the default clips.
  world->RegisterTemplate("Test/RideCarSound", [this] { return world->CreateGameObject("RideCarSound"); });
  // No track names cfg_other, yet it is listed first, so code that took the first configuration
  // instead of the named one would get the wrong one.
  RegisterStandInTrackScene("track_port", {"cfg_other", "cfg_a"});
  RegisterRideCommonScene();
  RegisterAppStartUp();
  // A rejected dictionary ends SetUp here, before gd is spawned.
  ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(kDictionary));
  gd = GDManager::Spawn();
}

// The world is destroyed while the base fixture's set-up still stands. A test may also call
// TearDown and SetUp itself to get a fresh world for each case, so the pair has to stay
// repeatable.
void RideTest::TearDown() {
  world.reset();
  CoreTest::TearDown();
}

void RideTest::Step(int frames) {
  // Sixty frames make one second of ride time, so Step(120) is two seconds.
  for (int i = 0; i < frames; ++i) world->StepFrame(1.0f / 60.0f, 1.0f / 60.0f);
}

bool RideTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !done(); ++i) Step();
  // Asked once more because the last allowed frame may be the one that fulfils it.
  return done();
}

bool RideTest::InGarage() const {
  // The state alone is not enough: the canvas comes from the Garage scene, so finding it shows
  // that the scene has loaded too.
  return dynamic_cast<GarageState*>(States::current()) != nullptr &&
         world->FindObjectOfType<GarageCanvas>() != nullptr;
}

void RideTest::ReachGarage() {
  AppNeighbours::scriptedConnection().connected = true;
  world->LoadScene(kStartSceneName);
  // The ride tests read what the ride asked of its services from the recording stand-in.
  RideNeighbours::SetServices(&RideNeighbours::recordingServices());
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  screensLog = RideScreensLog(&GuiRideScreens::instance());
  RideNeighbours::SetScreens(&screensLog);
}

void RideTest::EnterRide(RideMode mode, int trackId, bool training) {
  // The selections go in before the state change, so they are in place when the ride is built.
  gd->SetLastSelectedRideMode(mode);
  gd->SetLastSelectedTrackId(trackId);
  gd->SetLastSelectedIsTraningRide(training);
  // This is the application state class, not the enum RideManager::RideState that the waits
  // compare with.
  States::Change<RideState>();
  // Returns as soon as a RideManager exists, normally while the track is still loading, which lets
  // a test look at the loading cover.
  ASSERT_TRUE(StepUntil([&] { return ride() != nullptr; }));
}

// Waits through loading and countdown. A mission's briefing holds the countdown, so for one use
// EnterRide, then CloseMissionBrief.
void RideTest::StartRiding(RideMode mode, int trackId, bool training) {
  EnterRide(mode, trackId, training);
  ASSERT_TRUE(StepUntil([&] { return ride() && ride()->currentRideState() == RideManager::RideState::riding; }));
}

namespace {

eng::Collider* PlayerCollider(RideManager* ride) {
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  return car ? car->gameObject()->GetComponentInChildren<eng::Collider>() : nullptr;
}

// Calls the handler directly, without a physics overlap, so the car stays where it is. A failed
// check leaves only this helper, not the calling test.
void Enter(RideManager* ride, eng::GameObject* checkPoint) {
  eng::Collider* car = PlayerCollider(ride);
  ASSERT_NE(car, nullptr);
  auto* handler = checkPoint->GetComponent<CheckPointHandler>();
  ASSERT_NE(handler, nullptr) << checkPoint->name();
  handler->OnTriggerEnter(car);
}

}  // namespace

void RideTest::PassLap() {
  auto* manager = world->FindObjectOfType<CheckPointManager>();
  ASSERT_NE(manager, nullptr);
  // Collected first, so the manager's own list is not being walked while the handlers run.
  std::vector<eng::GameObject*> order;
  for (const auto& cp : manager->checkpoints())
    if (cp && cp->name().find("finish") == std::string::npos) order.push_back(cp.get());
  // The finish goes last wherever the list has it: finish, a, b is passed as a, b, finish.
  for (const auto& cp : manager->checkpoints())
    if (cp && cp->name().find("finish") != std::string::npos) order.push_back(cp.get());
  for (eng::GameObject* cp : order) Enter(ride(), cp);
}

void RideTest::PassCheckPoint(const std::string& name) {
  auto* manager = world->FindObjectOfType<CheckPointManager>();
  ASSERT_NE(manager, nullptr);
  for (const auto& cp : manager->checkpoints())
    if (cp && cp->name() == name) return Enter(ride(), cp.get());
  // Reached only when no checkpoint has exactly this name, as a match returns from inside the
  // loop.
  FAIL() << "no checkpoint " << name;
}

// Searched anew at each call, because rides come and go within a test; null when there is none.
RideManager* RideTest::ride() const { return world->FindObjectOfType<RideManager>(); }
void RideTest::CloseMissionBrief() {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  MissionBriefPanel* brief = gui ? gui->GetPanelFromInstances<MissionBriefPanel>() : nullptr;
  // A hidden panel can still be among the instances, so being active is checked as well.
  ASSERT_TRUE(brief && brief->gameObject()->activeInHierarchy()) << "no mission briefing shown";
  brief->OnContinueButtonCLick();
}

RidePauseMenuPanel* RideTest::ShowPauseMenu() {
  RideNeighbours::screens().Show("RidePauseMenuPanel");
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  // The panel is returned without checking that it is visible; null means no GUI manager or no
  // such instance.
  return gui ? gui->GetPanelFromInstances<RidePauseMenuPanel>() : nullptr;
}

BasePopupPanel* RideTest::ShownMessage() const {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  return gui && gui->IsActive<BasePopupPanel>() ? gui->GetPanelFromInstances<BasePopupPanel>() : nullptr;
}

void RideTest::PressMessageButton() {
  BasePopupPanel* popup = ShownMessage();
  ASSERT_NE(popup, nullptr) << "no message shown";
  eng::Transform* row = popup->buttonsParent->transform();
  for (int i = 0; i < row->childCount(); ++i) {
    eng::GameObject* b = row->GetChild(i)->gameObject();
    if (b->destroyPending() || !b->activeSelf()) continue;
    b->GetComponent<eng::Button>()->onClick.Invoke();
    return;
  }
  FAIL() << "the message has no button";
}

EarnedRewardPanel* RideTest::ShownRewardPanel() const {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  return gui && gui->IsActive<EarnedRewardPanel>() ? gui->GetPanelFromInstances<EarnedRewardPanel>() : nullptr;
}

int RideTest::Count(const std::string& call) const {
  auto& c = screensLog.calls;
  return static_cast<int>(std::count(c.begin(), c.end(), call));
}

}  // namespace game::test
