// The ride's camera set: rigs per template slot with empty slots skipped, marker targets, the
// stored choice across rebuilds, next-camera wrap, keys 1 and 2, the one active listener, and the
// cull distances per quality with the track scene's layer-9 override.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/core/prefs_saved_data.h"
#include "game/ride/base_camera.h"
#include "game/ride/camera_cull_distances.h"
#include "game/ride/input_manager.h"
#include "game/ride/my_auto_cam.h"
#include "tests/game/ride/camera_test_support.h"

namespace game {
namespace {

using eng::Vector3;

class CamerasManagerTest : public test::CameraSceneTest {
 protected:
  /// The index of the one enabled camera among the holders; -1 for none, -2 for several.
  static int EnabledCamera(const CamerasManager& m) {
    // The first enabled camera turns -1 into its index, and a second turns that into -2. A third
    // leaves -2 as it is, since only -1 is replaced.
    int found = -1;
    for (size_t i = 0; i < m.camerasInstances().size(); ++i)
      if (m.camerasInstances()[i].camera->enabled()) found = found == -1 ? int(i) : -2;
    return found;
  }
};

TEST_F(CamerasManagerTest, EmptySlotsAreSkippedAndTheNextCameraWrapsOverTheSlots) {
  // The empty middle slot yields no rig, so the close camera, third in this list, becomes index 1
  // of the built set. Camera indices count built rigs, not template slots.
  CamerasManager* m = AddManager({CamerasManager::kChaseCameraTemplate, "", CamerasManager::kCloseCameraTemplate});
  ASSERT_EQ(CamerasManager::instance(), m);
  m->OnUserVehicleCreated(AddCar());
  ASSERT_EQ(m->camerasInstances().size(), 2u);
  EXPECT_EQ(m->camerasInstances()[0].gameObject->name(), "ChaseCamera");
  EXPECT_EQ(m->camerasInstances()[1].gameObject->name(), "CloseCamera");
  EXPECT_EQ(CamerasManager::curActiveCameraIndex(), 0);
  EXPECT_EQ(EnabledCamera(*m), 0);

  struct Step {
    int active, stored;
  };
  // 0 -> 1 -> slot 2 (past the rigs: camera 0) -> 1
  for (const Step& s : {Step{1, 1}, Step{0, 0}, Step{1, 1}}) {
    // The step wraps at the number of slots, three, while only two rigs exist. From 1 it reaches
    // 2, finds no rig there and falls back to 0.
    CamerasManager::ActivateNextCamera();
    EXPECT_EQ(CamerasManager::curActiveCameraIndex(), s.active);
    // The value stored is the camera really chosen, 0, and not the slot number 2 that was tried.
    EXPECT_EQ(CamerasManager::lastSelectedActiveCameraIndex()->GetValue(), s.stored);
    EXPECT_EQ(EnabledCamera(*m), s.active);
    // The holder returned is the element in the manager's own list, not a copy.
    EXPECT_EQ(CamerasManager::GetActiveCameraHolder(), &m->camerasInstances()[size_t(s.active)]);
  }
}

TEST_F(CamerasManagerTest, ARespawnRebuildsTheSetAndKeepsTheChoiceAcrossRides) {
  CamerasManager* m = AddManager();
  eng::GameObject* car = AddCar();
  m->OnUserVehicleCreated(car);
  ASSERT_EQ(m->camerasInstances().size(), 3u);
  // Picks the last camera so that the choice differs from the default 0; otherwise a rebuild that
  // forgot it would pass unnoticed.
  m->SetActiveCamera(2);
  // Kept only to compare addresses. The rebuild removes this rig, so the pointer must not be
  // followed afterwards.
  eng::GameObject* oldRig = m->camerasInstances()[0].gameObject.get();
  eng::GameObject* respawned = AddCar({10, 0, 0});
  m->OnUserVehicleCreated(respawned);
  Frame();
  EXPECT_EQ(m->camerasInstances().size(), 3u);
  EXPECT_EQ(CamerasManager::curActiveCameraIndex(), 2);
  EXPECT_EQ(EnabledCamera(*m), 2);
  EXPECT_EQ(m->camerasInstances()[0].gameObject.get() == oldRig, false);
  EXPECT_EQ(world->Find("ChaseCamera") != nullptr, true);
  int rigs = 0;
  for (const char* n : {"ChaseCamera", "CloseCamera", "BonnetCamera"}) rigs += world->Find(n) ? 1 : 0;
  EXPECT_EQ(rigs, 3);  // the old set is gone
  // The rigs must follow the respawned car; a target left on the first one would show that the old
  // set was kept.
  EXPECT_EQ(m->camerasInstances()[0].cameraScript->Target(), respawned->transform());

  // The next ride (a new scene's manager, a new run's stored value) starts on the same camera.
  world.reset();
  // With the world gone, the preferences reopened and the statics cleared, the stored value is the
  // only way the choice can reach the next manager.
  ReopenPrefs();
  CamerasManager::ResetStatics();
  world = std::make_unique<eng::World>();
  RegisterCameraRigTemplates(*world);
  // Two templates make the stored index 2 too large. The manager must fall back to camera 0 and
  // store that, so that the invalid choice does not come back on the next ride.
  CamerasManager* next = AddManager({CamerasManager::kChaseCameraTemplate, CamerasManager::kCloseCameraTemplate});
  next->OnUserVehicleCreated(AddCar());
  EXPECT_EQ(CamerasManager::curActiveCameraIndex(), 0);  // stored 2, only two rigs now: 0, stored
  EXPECT_EQ(CamerasManager::lastSelectedActiveCameraIndex()->GetValue(), 0);
}

TEST_F(CamerasManagerTest, MarkerTargetsAndTheirFallback) {
  CamerasManager* m = AddManager();
  eng::GameObject* car = AddCar();
  m->OnUserVehicleCreated(car);
  const auto& rigs = m->camerasInstances();
  EXPECT_EQ(rigs[0].cameraScript->Target(), car->transform());
  // Only the bonnet rig looks for the marker under the car; the chase rig above targets the car
  // itself.
  EXPECT_EQ(rigs[2].cameraScript->Target(), car->transform()->Find("CameraBonnetPoint"));
  // The body comes from the car even though the target is the marker, which has no rigid body of
  // its own.
  EXPECT_EQ(rigs[2].cameraScript->targetRigidbody.get(), car->GetComponent<eng::Rigidbody>());
  // A car without the marker: the bonnet rig keeps the car.
  eng::GameObject* plain = world->CreateGameObject("Plain");
  // Has a body but no marker child, so only the target search can fail.
  plain->AddComponent<eng::Rigidbody>();
  m->OnUserVehicleCreated(plain);
  EXPECT_EQ(m->camerasInstances()[2].cameraScript->Target(), plain->transform());
}

TEST_F(CamerasManagerTest, KeysOneAndTwoPickTheFirstTwoCameras) {
  CamerasManager* m = AddManager();
  m->OnUserVehicleCreated(AddCar());
  eng::InputState& in = eng::Input::state();
  // The presses build on each other: 0 becomes 1, then 0, then 1, and stays 1. With both keys down
  // in one frame the second key wins, and since that press starts from camera 0 the result cannot
  // be a leftover. Key 3 selects nothing, although a third camera exists.
  struct Press {
    std::vector<const char*> keys;
    int active;
  };
  for (const Press& p : {Press{{"2"}, 1}, Press{{"1"}, 0}, Press{{"1", "2"}, 1}, Press{{"3"}, 1}}) {
    for (const char* k : p.keys) in.PushKey(k, true);
    Frame();
    // The released frame between presses makes the next press a new one and not a key still held.
    for (const char* k : p.keys) in.PushKey(k, false);
    Frame();
    EXPECT_EQ(CamerasManager::curActiveCameraIndex(), p.active) << p.keys.size();
  }
}

TEST_F(CamerasManagerTest, TheCameraButtonOfTheKeysAndPadsStepsToTheNextCamera) {
  CamerasManager* m = AddManager();
  m->OnUserVehicleCreated(AddCar());
  // The manager handles only the number keys itself; the camera button needs this component in the
  // scene to pass it on.
  world->CreateGameObject("InputManager")->AddComponent<InputManager>();
  eng::InputState& in = eng::Input::state();
  const int first = CamerasManager::curActiveCameraIndex();
  in.PushButton(InputManager::CHANGE_CAMERA_BUTTON, true);
  Frame();
  in.PushButton(InputManager::CHANGE_CAMERA_BUTTON, false);
  Frame();
  EXPECT_NE(CamerasManager::curActiveCameraIndex(), first);
  EXPECT_EQ(EnabledCamera(*m), CamerasManager::curActiveCameraIndex());
}

TEST_F(CamerasManagerTest, OnlyTheActiveCamerasListenerIsOn) {
  eng::AudioSystem& audio = eng::AudioSystem::Of(*world);
  CamerasManager* m = AddManager();
  // Before there is a car there are no rigs, so the manager's own listener is the one that hears
  // the scene.
  EXPECT_EQ(audio.activeListener(), m->audioListener());
  m->OnUserVehicleCreated(AddCar());
  // Once the rigs exist, the manager's listener must be off, or two would be on together.
  EXPECT_FALSE(m->audioListener()->enabled());
  for (int pick : {0, 2, 1}) {
    m->SetActiveCamera(pick);
    EXPECT_EQ(audio.activeListener(), m->camerasInstances()[size_t(pick)].audioListener.get()) << pick;
    // The audio system names a single active listener and would hide a second enabled one, so the
    // enabled ones are counted as well.
    int on = 0;
    for (const CameraHolder& h : m->camerasInstances()) on += h.audioListener->enabled() ? 1 : 0;
    EXPECT_EQ(on, 1) << pick;
  }
}

TEST_F(CamerasManagerTest, StaticCallsWithoutAManagerAreLogged) {
  eng::LogCapture log;
  CamerasManager::ActivateNextCamera();
  EXPECT_EQ(CamerasManager::GetActiveCameraHolder(), nullptr);
  // Both calls log the same text, the holder query included, which is why one message is counted
  // twice.
  EXPECT_EQ(log.Count("ActivateNextCamera.instance == null!", eng::LogType::Error), 2);
  CamerasManager* m = AddManager();
  // A manager without a car is a normal state: the query gives null.
  EXPECT_EQ(CamerasManager::GetActiveCameraHolder(), nullptr);  // no set yet
  AddManager();
  EXPECT_EQ(log.Count("CamerasManager Ops! Instance  not null!", eng::LogType::Error), 1);
  (void)m;
}

TEST_F(CamerasManagerTest, QualityChangeReachesOnlyTheActiveCameraAndTheSceneOverrideLeavesTheFarClip) {
  // Set before the rigs are built, so that the first distances they receive are those of LOW.
  settings->graphicsQuality().SetValue(GraphicsQualitySettings::LOW);
  CamerasManager* m = AddManager();
  ASSERT_NE(m->cullDistancesHolder(), nullptr);
  // Must be known before the car arrives, because the override is worked out when a camera is
  // switched on.
  m->trackSceneName = "track_canyon";
  m->OnUserVehicleCreated(AddCar());
  m->SetActiveCamera(1);
  const auto& rigs = m->camerasInstances();
  auto far9 = [&](int i) { return rigs[size_t(i)].camera->layerCullDistances[9]; };
  auto clip = [&](int i) { return rigs[size_t(i)].camera->farClipPlane; };
  // Every switch applied LOW: layer 9 from the canyon entry, the far clip from LOW's own layer 9.
  for (int i = 0; i < 3; ++i) {
    // The scene entry replaces layer 9 alone, 350 by 250. The far clip keeps the quality's own
    // 350, so other layers are not cut short by the track's override.
    EXPECT_EQ(far9(i), 250) << i;
    EXPECT_EQ(clip(i), 350) << i;
    EXPECT_EQ(rigs[size_t(i)].camera->layerCullDistances[8], 150) << i;
  }
  // The change reaches camera 1, the active one: 700 from the canyon entry and 1000 as far clip.
  // Cameras 0 and 2 keep their LOW values until they are switched on.
  settings->graphicsQuality().SetValue(GraphicsQualitySettings::ULTRA);
  EXPECT_EQ(far9(1), 700);
  EXPECT_EQ(clip(1), 1000);
  EXPECT_EQ(far9(0), 250);
  EXPECT_EQ(clip(2), 350);
  m->SetActiveCamera(2);  // switched on: gets the new quality
  EXPECT_EQ(clip(2), 1000);
  // Another scene: no override.
  m->trackSceneName = "track_port";
  m->SetActiveCamera(0);
  // With no entry for this scene, layer 9 keeps the quality's own distance, the same 1000 that the
  // far clip uses.
  EXPECT_EQ(far9(0), 1000);
}

TEST_F(CamerasManagerTest, BaseCameraKeepsItsOffsetFromTheNewCar) {
  auto* base = world->CreateGameObject("BaseCamera")->AddComponent<BaseCamera>();
  Frame();  // Start: looks along the reversed offset
  const Vector3 look = base->transform()->forward();
  // The offset from the car is (-2.3, 0.6, 0), so the view runs along (2.3, -0.6, 0) divided by
  // its length of about 2.377: roughly 0.968 and -0.252.
  EXPECT_NEAR(look.x, 2.3f / std::sqrt(2.3f * 2.3f + 0.36f), 1e-4f);
  EXPECT_NEAR(look.y, -0.6f / std::sqrt(2.3f * 2.3f + 0.36f), 1e-4f);
  eng::GameObject* car = AddCar({5, 0, 7});
  base->OnUserVehicleCreated(car);
  Frame();
  // The position is car plus offset, set during the frame and not by the call that hands over the
  // car.
  EXPECT_EQ(base->transform()->position(), Vector3(5 - 2.3f, 0.6f, 7));
  car->transform()->SetPosition({-1, 2, 3});
  Frame();
  EXPECT_EQ(base->transform()->position(), Vector3(-1 - 2.3f, 2.6f, 3));
  // Only the position follows the car; the direction found at the start stays.
  EXPECT_NEAR(base->transform()->forward().x, look.x, 1e-6f);
}

TEST(CameraCullDistancesTest, MalformedEntriesAreSkippedAndFirstMatchesCount) {
  // Makes a list of n distances, all 1 except index 9. That index supplies the far clip, so its
  // value tells which entry was used.
  auto list = [](int n, float far) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(i == 9 ? far : 1.0f);
    return s + "]";
  };
  // All four entries are for the same quality. Those with 31 and 33 distances are dropped, leaving
  // 300 and 400, and the earlier one wins. Its scene is listed twice, and there too the first, 10,
  // beats 20.
  const std::string text = R"({"cullDistances":[
    {"qualitySettings":2,"cullDistances":)" + list(31, 100) + R"(},
    {"qualitySettings":2,"cullDistances":)" + list(33, 200) + R"(},
    {"qualitySettings":2,"cullDistances":)" + list(32, 300) + R"(,"farObjectsDistances":[
        {"sceneName":"a","farObjectsDistance":10},{"sceneName":"a","farObjectsDistance":20}]},
    {"qualitySettings":2,"cullDistances":)" + list(32, 400) + R"(}]})";
  eng::LogCapture log;
  auto holder = CameraCullDistancesHolder::Parse(text);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->cullDistances.size(), 2u);
  EXPECT_EQ(log.Count("instead of 32; entry skipped", eng::LogType::Error), 2);
  auto ultra = holder->Resolve(GraphicsQualitySettings::ULTRA, "a");
  ASSERT_TRUE(ultra);
  // The far clip is the entry's own layer 9, read before the scene's 10 takes that place in the
  // layer list.
  EXPECT_EQ(ultra->farClipPlane, 300);
  EXPECT_EQ(ultra->layerCullDistances[9], 10);
  // A quality without an entry gives an empty result; no other quality's distances are borrowed.
  EXPECT_FALSE(holder->Resolve(GraphicsQualitySettings::LOW, "a"));

  // A wrong type, text that is not JSON and a missing resource all end in an empty result, so
  // callers need just one check.
  EXPECT_FALSE(CameraCullDistancesHolder::Parse("{\"cullDistances\": 5}"));
  EXPECT_FALSE(CameraCullDistancesHolder::Parse("not json"));
  EXPECT_FALSE(CameraCullDistancesHolder::Load("Settings/noSuchFile"));
  EXPECT_TRUE(log.Contains("Can not load textAsset at path Settings/noSuchFile"));
}

TEST(CameraCullDistancesTest, TheShippedResourceServesEveryQuality) {
  auto holder = CameraCullDistancesHolder::Load();
  ASSERT_TRUE(holder);
  // A missing entry would leave that quality without distances, so each must resolve and give a
  // positive far clip.
  for (auto q : {GraphicsQualitySettings::LOW, GraphicsQualitySettings::HIGH, GraphicsQualitySettings::ULTRA}) {
    auto a = holder->Resolve(q, "");
    ASSERT_TRUE(a) << int(q);
    EXPECT_GT(a->farClipPlane, 0) << int(q);
  }
}

}  // namespace
}  // namespace game
