// The app states on the game's own state template, with the connection, panel and game-director
// stand-ins and small scenes of the test's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/app/app_neighbours.h"
#include "game/app/garage_state.h"
#include "game/app/load_scene_state.h"
#include "game/app/ride_state.h"
#include "game/app/start_screens.h"
#include "game/app/start_state.h"
#include "game/gui/framework/gui_manager.h"
#include "game/content/asset_bundles_loader.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"

namespace game {
namespace {

// A null current state gives false, since dynamic_cast of a null pointer is null, so this can be
// asked before the machine has started. A state derived from T counts as T.
template <class T>
bool IsCurrent() {
  return dynamic_cast<T*>(States::current()) != nullptr;
}

int Count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

// Both accessors look their object up at each call. The table tests destroy and rebuild the world
// between cases, so a loader pointer kept from one case would dangle in the next.
class AppStatesTest : public test::AppTest {
 protected:
  ScriptedConnection& connection() { return AppNeighbours::scriptedConnection(); }
  AssetBundlesLoader* loader() { return world->FindObjectOfType<AssetBundlesLoader>(); }
  /// Starts connected and waits until the garage scene is loaded.
  void ReachGarage() {
    // Set before the start scene loads, so the start state finds the connection up and goes on
    // without a login attempt, as in the "already connected" case below.
    connection().connected = true;
    StartGame();
    ASSERT_TRUE(StepUntil([&] { return Count(loads, "Garage") == 1; }));
  }
};

TEST_F(AppStatesTest, StartStateLogsInThenGoesToTheGarage) {
  struct Case {
    std::string what;
    bool connected;
    // Per attempt (1 first): fail with (saved reason, every host failed), or succeed when empty.
    std::vector<std::pair<std::string, bool>> failures;
    std::vector<bool> expectedCalls;
    bool reachesGarage;
    /// The reason key the login-failed screen shows; empty: the screen is not shown.
    std::string panelKey;
    std::vector<std::string> savedReasonAtAttempt;
  };
  const std::vector<Case> cases = {
      {"already connected", true, {}, {}, true, {}, {}},
      {"first attempt succeeds", false, {}, {true}, true, {}, {""}},
      {"one retry keeps the saved error", false, {{"CONNECT_FAIL_A", false}}, {true, false}, true, {},
       {"", "CONNECT_FAIL_A"}},
      {"every host failed", false, {{"CONNECT_FAIL_A", false}, {"CONNECT_FAIL_B", true}}, {true, false}, false,
       "CONNECT_FAIL_B",
       {"", "CONNECT_FAIL_A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<std::string> savedAtAttempt;
    connection().connected = c.connected;
    connection().script = [&](int attempt) {
      savedAtAttempt.push_back(connection().savedReason);
      if (attempt <= int(c.failures.size())) {
        auto failure = c.failures[attempt - 1];
        // The handler's reason text is not what the panel shows: the saved reason is.
        TimeHelper::AddCallback(0.0f, [this, failure] {
          connection().savedReason = failure.first;
          connection().onConnectAndLoginFail().SafeInvoke("ignored reason", failure.second);
        });
      } else {
        TimeHelper::AddCallback(0.0f, [this] { connection().Succeed(); });
      }
    };
    StartGame();
    Step(60);  // one second: well past the 0.1 s retry
    EXPECT_EQ(connection().calls, c.expectedCalls);
    EXPECT_EQ(savedAtAttempt, c.savedReasonAtAttempt);
    EXPECT_EQ(IsCurrent<GarageState>(), c.reachesGarage);
    EXPECT_EQ(IsCurrent<StartState>(), !c.reachesGarage);
    EXPECT_EQ(Count(loads, "Garage"), c.reachesGarage ? 1 : 0);
    GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
    StartLoginFailedPanel* panel = gui ? gui->GetPanelFromInstances<StartLoginFailedPanel>() : nullptr;
    EXPECT_EQ(panel && panel->gameObject()->activeInHierarchy(), !c.panelKey.empty());
    if (!c.panelKey.empty() && panel) {
      EXPECT_EQ(panel->errorMessageKey, c.panelKey);
    }
  }
}

// The bundle goes only when the last track's id is at least 1 and its scene is the bundle's name.
// Id 7 passes the limit but is not in the test dictionary, so track_canyon stays loaded.
TEST_F(AppStatesTest, GarageEntryUnloadsTheLastTrackBundleOnlyFromIdOne) {
  struct Case {
    int trackId;
    std::string bundle;
    bool unloaded;
  };
  const std::vector<Case> cases = {
      {0, "track_tutorial", false}, {-1, "track_tutorial", false}, {1, "track_canyon", true}, {7, "track_canyon", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trackId);
    TearDown();
    SetUp();
    // The new world has no game director yet, so the choice goes into the preferences the director
    // reads when the start scene makes it.
    SelectTrack(c.trackId);
    StartGame();
    Step();
    auto bundle = MemoryBundle(c.bundle);
    // Loaded before the unload, so that its destroyed flag can tell a total unload from one that
    // spares loaded assets.
    auto asset = bundle->LoadAsset(c.bundle);
    loader()->assetBundlesMemCache[c.bundle] = bundle;
    // The connection comes up only after the bundle is cached, so that garage entry finds it
    // there.
    connection().connected = true;
    ASSERT_TRUE(StepUntil([&] { return Count(loads, "Garage") == 1; }));
    EXPECT_EQ(loader()->TryGetLoadedAssetBundle(c.bundle) == nullptr, c.unloaded);
    EXPECT_EQ(asset->destroyed(), c.unloaded);  // a total unload takes the loaded assets too
  }
}

TEST_F(AppStatesTest, RideLoadsTheTrackThenTheSharedRideScene) {
  struct Case {
    std::string what;
    int trackId;
    bool bundleInMemory;
    std::string trackScene;
  };
  const std::vector<Case> cases = {
      {"built-in track", 2, false, "track_port"},
      {"bundle already in memory", 1, true, "track_canyon"},
  };
  std::vector<int> framesToTrackLoad;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ReachGarage();
    SelectTrack(c.trackId);
    // The cache is keyed by the track's scene name, which is also the name given to the bundle.
    if (c.bundleInMemory) loader()->assetBundlesMemCache[c.trackScene] = MemoryBundle(c.trackScene);
    // Drops the start-up's scenes, so the loop's count of two means the track and RideCommon.
    loads.clear();
    bool everFromServer = false;
    States::Change<RideState>();
    // trackLoadFrame stays -1 until the first load is seen. The 100 frame limit ends the loop if a
    // scene never loads.
    int frames = 0, trackLoadFrame = -1;
    while (loads.size() < 2 && frames < 100) {
      Step();
      ++frames;
      // Sampled after each frame, since a wait that began and ended within the loop would not show
      // in a single check at the end.
      everFromServer = everFromServer || RideState::isLoadingAssetsFromServer();
      if (!loads.empty() && trackLoadFrame < 0) trackLoadFrame = frames;
    }
    framesToTrackLoad.push_back(trackLoadFrame);
    EXPECT_EQ(loads, (std::vector<std::string>{c.trackScene, "RideCommon"}));
    EXPECT_FALSE(everFromServer);
    EXPECT_TRUE(IsCurrent<RideState>());
  }
  // A bundle in memory is answered at once: the ride does not wait a frame longer for it.
  ASSERT_EQ(framesToTrackLoad.size(), 2u);
  EXPECT_EQ(framesToTrackLoad[0], framesToTrackLoad[1]);
}

TEST_F(AppStatesTest, RideWaitsForItsOwnBundleOnlyAndRetriesEverySecond) {
  ReachGarage();
  SelectTrack(3);  // "track_far", no bundle server here
  loads.clear();
  States::Change<RideState>();
  ASSERT_TRUE(StepUntil([] { return RideState::isLoadingAssetsFromServer(); }));
  auto* ride = States::State<RideState>();
  // Reported as a success, so only the name can be the reason it is ignored. The five frames give
  // a wrongly accepted answer time to load a scene.
  ride->OnLoadedAssetBundledScene("track_canyon", true);  // another bundle: ignored
  Step(5);
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(RideState::isLoadingAssetsFromServer());

  test::LogCapture log;
  ride->OnLoadedAssetBundledScene("track_far", false);  // a failure asks again a second later
  EXPECT_TRUE(log.Has(eng::LogType::Error, "OnLoadedAssetBundledScene failed to loade scene! Try again in 1 sec!"));
  // No frame is stepped between the failure and this success, so the wait ends on this call and
  // not on a later request.
  ride->OnLoadedAssetBundledScene("track_far", true);
  ASSERT_TRUE(StepUntil([&] { return loads.size() == 2; }));
  EXPECT_EQ(loads, (std::vector<std::string>{"track_far", "RideCommon"}));
  EXPECT_FALSE(RideState::isLoadingAssetsFromServer());
}

TEST_F(AppStatesTest, RideOnATrackTheDictionaryDoesNotKnowGoesBackToTheGarage) {
  ReachGarage();
  // Hidden first, so the check after the change proves that the ride put the loading screen up
  // again.
  States::HideLoadingScreen();
  SelectTrack(42);
  test::LogCapture log;
  States::Change<RideState>();
  EXPECT_TRUE(States::instance()->loadingScreenGO()->activeSelf());
  // The count is 2 because loads still holds the garage of the start-up; the state check alone
  // could not show that the scene was loaded again.
  ASSERT_TRUE(StepUntil([&] { return IsCurrent<GarageState>() && Count(loads, "Garage") == 2; }, 30));
  EXPECT_TRUE(log.HasPrefix(eng::LogType::Error, "RideState: no track with id 42"));
  EXPECT_EQ(Count(loads, "Garage"), 2);  // the garage scene again
}

TEST_F(AppStatesTest, SceneLoadsCoalesceAndEndInTheLatestRequestedState) {
  struct Case {
    std::string what;
    bool async;
    bool secondIsOther;
    std::vector<std::string> loads;
    std::string warningEnd;
  };
  const std::vector<Case> cases = {
      {"async, same state twice", true, false, {"SceneR"}, "Ignoring."},
      {"async, another state", true, true, {"SceneR", "SceneG"}, "Stopping previous loading."},
      {"blocking, another state", false, true, {"SceneR", "SceneG"}, "Stopping previous loading."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ReachGarage();
    States::instance()->m_debugLog = true;
    States::State<LoadSceneState>()->m_asyncLoad = c.async;
    // With a scene of its own, a state is entered through LoadSceneState, which becomes current
    // first and gives way once the scene is in.
    States::State<RideState>()->SetStateScene("SceneR");
    States::State<GarageState>()->SetStateScene("SceneG");
    // Track 2 is built in, so the ride needs no bundle.
    SelectTrack(2);
    loads.clear();
    test::LogCapture log;
    States::Change<RideState>();
    EXPECT_TRUE(IsCurrent<LoadSceneState>());
    // Requested before any frame is stepped, so the first load is still under way. Asking for the
    // same state adds no load; asking for another lets SceneR load and then SceneG.
    if (c.secondIsOther) States::Change<GarageState>();
    else States::Change<RideState>();
    ASSERT_TRUE(StepUntil([] { return !IsCurrent<LoadSceneState>(); }));
    std::vector<std::string> sceneLoads;
    // Entering the ride may load its track scenes as well, so only the two state scenes are
    // compared.
    for (auto& l : loads)
      if (l == "SceneR" || l == "SceneG") sceneLoads.push_back(l);
    EXPECT_EQ(sceneLoads, c.loads);
    if (c.secondIsOther) EXPECT_TRUE(IsCurrent<GarageState>());
    else EXPECT_TRUE(IsCurrent<RideState>());
    bool warned = false;
    // The middle of the message is common to both warnings; its ending tells an ignored repeat
    // from a replaced request.
    for (auto& e : log.entries)
      warned = warned || (e.type == eng::LogType::Warning && e.message.find("request while already being loading") !=
                                                                  std::string::npos &&
                          e.message.ends_with(c.warningEnd));
    EXPECT_TRUE(warned);
    EXPECT_EQ(States::State<LoadSceneState>()->currentlyLoadingSceneForState(), nullptr);
  }
}

}  // namespace
}  // namespace game
