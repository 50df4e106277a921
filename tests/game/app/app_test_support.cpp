/*
 * Builds the small game that the app tests run in and drives it frame by frame. SetUp makes a
 * world, records the name of each scene it loads, registers empty scenes, then the start-up, and
 * fills the dictionary; StartGame then loads the start scene, and the step helpers advance the
 * clock. LogCapture collects log entries for as long as it lives.
 */
#include "app_test_support.h"

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/web/bundle_writer.h"
#include "game/app/app_neighbours.h"
#include "game/app/app_setup.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/progress/gd_manager.h"

namespace game::test {
namespace {

// Tracks: 0 the tutorial, 1 and 3 from bundles, 2 built in.
const char* kDictionary = R"({
  "tracks": [{"id": 0, "sceneName": "track_tutorial"}, {"id": 1, "sceneName": "track_canyon"},
             {"id": 2, "sceneName": "track_port"}, {"id": 3, "sceneName": "track_far"}],
  "commonSettings": {"androidAssetBundlesURL": "https://127.0.0.1:1/bundles/", "assetBundlesVersion": 3}
})";

}  // namespace

// The subscription holds this object's address, so a capture must stay where it was made until its
// destructor unsubscribes.
LogCapture::LogCapture() {
  id = eng::Log::Subscribe([this](const eng::LogEntry& e) { entries.push_back(e); });
}
LogCapture::~LogCapture() { eng::Log::Unsubscribe(id); }
bool LogCapture::Has(eng::LogType type, const std::string& message) const {
  for (auto& e : entries)
    if (e.type == type && e.message == message) return true;
  return false;
}
bool LogCapture::HasPrefix(eng::LogType type, const std::string& prefix) const {
  for (auto& e : entries)
    if (e.type == type && e.message.rfind(prefix, 0) == 0) return true;
  return false;
}

void AppTest::SetUp() {
  CoreTest::SetUp();
  loads.clear();
  world = std::make_unique<eng::World>();
  TimeHelper::Spawn();
  world->sceneLoaded.Add(eng::HandlerKey::Of("loads"),
                         [this](eng::Scene* s, eng::LoadSceneMode) { loads.push_back(s->name()); });
  for (const char* name : {"Garage", "track_tutorial", "track_canyon", "track_port", "track_far", "RideCommon",
                           "SceneG", "SceneR"})
    world->RegisterScene(name, [](eng::Scene&) {});
  RegisterAppStartUp();
  ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(kDictionary));
}

// The world goes first, while what the base fixture set up still exists for its objects.
void AppTest::TearDown() {
  world.reset();
  CoreTest::TearDown();
}

void AppTest::SelectTrack(int trackId) {
  if (GDManager* gd = world->FindObjectOfType<GDManager>()) gd->SetLastSelectedTrackId(trackId);
  else AppNeighbours::storedGameDirector().SetLastSelectedTrackId(trackId);
}

void AppTest::StartGame() { world->LoadScene(kStartSceneName); }

void AppTest::Step(int frames) {
  // Game and real time advance together, so 60 frames make one second on both clocks.
  for (int i = 0; i < frames; ++i) world->StepFrame(1.0f / 60.0f, 1.0f / 60.0f);
}

bool AppTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
  // The condition is tested before the first step, so one that already holds costs no frame. It
  // runs repeatedly and should have no side effects. The default 600 frames are ten seconds.
  for (int i = 0; i < maxFrames && !done(); ++i) Step();
  return done();
}

std::shared_ptr<eng::AssetBundle> AppTest::MemoryBundle(const std::string& name) {
  eng::BundleWriter writer(name);
  std::string error;
  writer.Add(name, eng::AssetKind::Text, {'x'}, error);
  return eng::AssetBundle::LoadFromMemory(writer.ToBytes(), &error);
}

}  // namespace game::test
