// The game director's ride selection and pause switch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/pref_keys.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

// Measures game time: WaitForSeconds follows the time scale, so the flag cannot be set while the
// scale is 0.
class Waiter : public eng::Component {
 public:
  bool gameTimeDone = false;
  eng::Routine WaitGame(float s) {
    co_await eng::WaitForSeconds{s};
    gameTimeDone = true;
  }
};

// Uses a small dictionary of its own. Car 5 is listed before 3 and track 7 before 2, so a default
// taken from the first entry differs from one taken from the lowest id.
class GDManagerTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    world = std::make_unique<eng::World>();
    TimeHelper::Spawn();
    // Loaded before the director is spawned, so its defaults can already be read without running a
    // frame.
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(R"({
      "vehicles": [{"id": 5, "enabled": true}, {"id": 3, "enabled": true}],
      "tracks": [{"id": 7, "enabled": true}, {"id": 2, "enabled": true}]})"));
    gd = GDManager::Spawn();
  }
  // The world goes first, so the director and the time helper are destroyed while the base
  // fixture's set-up is still there.
  void TearDown() override {
    world.reset();
    CoreTest::TearDown();
  }
  void Step(float seconds) {
    // The small margin absorbs float error in the sum of 0.1 steps, so Step(1.0f) runs ten frames
    // and not an eleventh.
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) world->StepFrame(0.1f, 0.1f);
  }
  std::unique_ptr<eng::World> world;
  GDManager* gd = nullptr;
};

TEST_F(GDManagerTest, FirstRunTakesTheDictionaryDefaultsWithoutStoringThem) {
  EXPECT_EQ(gd->lastSelectedCarId(), 5);
  EXPECT_EQ(gd->lastSelectedTrackId(), 7);
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::TIME_ATTACK);
  EXPECT_FALSE(gd->lastSelectedIsTraningRide());
  // Reading a default must leave no key behind, or a later run would take it for the player's own
  // choice.
  for (auto key : {PrefKeys::kLastSelectedCarId, PrefKeys::kLastSelectedTrackId, PrefKeys::kLastSelectedRideMode})
    EXPECT_FALSE(TryCatchPrefs::HasKey(key)) << key;
  // The injector finds the director, also a new one after a miss was cached.
  EXPECT_EQ(DI::DependencyInjector::Resolve<GDManager>(), gd);
  eng::Destroy(gd->gameObject());
  world->StepFrame(0.1f, 0.1f);
  // This lookup is the miss that gets cached. Without it the last check would not show that a
  // later spawn replaces a cached null.
  EXPECT_EQ(DI::DependencyInjector::Resolve<GDManager>(), nullptr);
  GDManager* next = GDManager::Spawn();
  EXPECT_EQ(DI::DependencyInjector::Resolve<GDManager>(), next);
}

TEST_F(GDManagerTest, AnUnchangedCarIsIgnoredWhileTrackAndModeAlwaysStore) {
  std::vector<int> changes;
  gd->onLastSelectedCarIdChanged().Add(eng::HandlerKey::Of("t"), [&](int id) { changes.push_back(id); });
  ASSERT_EQ(gd->lastSelectedCarId(), 5);
  // Car 5 is only the default and has never been stored. Setting it again counts as no change, so
  // it is neither written nor announced.
  gd->SetLastSelectedCarId(5);
  EXPECT_FALSE(TryCatchPrefs::HasKey(PrefKeys::kLastSelectedCarId));
  EXPECT_TRUE(changes.empty());
  gd->SetLastSelectedCarId(3);
  gd->SetLastSelectedCarId(3);
  EXPECT_EQ(changes, std::vector<int>{3});
  EXPECT_EQ(TryCatchPrefs::GetInt(PrefKeys::kLastSelectedCarId, -1), 3);

  // Unlike the car, the track and the mode are written even when the value is the same, so the
  // defaults 7 and TIME_ATTACK (0) now appear in the store.
  gd->SetLastSelectedTrackId(gd->lastSelectedTrackId());
  gd->SetLastSelectedRideMode(gd->lastSelectedRideMode());
  EXPECT_EQ(TryCatchPrefs::GetInt(PrefKeys::kLastSelectedTrackId, -1), 7);
  EXPECT_EQ(TryCatchPrefs::GetInt(PrefKeys::kLastSelectedRideMode, -1), 0);

  // A new run reads what was stored.
  gd->SetLastSelectedRideMode(RideMode::DRIFT_KING);
  gd->SetLastSelectedTrackId(2);
  // Only the preferences outlive the director. The stored 3, 2 and DRIFT_KING all differ from the
  // defaults, so the new one cannot get them by falling back.
  eng::Destroy(gd->gameObject());
  world->StepFrame(0.1f, 0.1f);
  GDManager* next = GDManager::Spawn();
  EXPECT_EQ(next->lastSelectedCarId(), 3);
  EXPECT_EQ(next->lastSelectedTrackId(), 2);
  EXPECT_EQ(next->lastSelectedRideMode(), RideMode::DRIFT_KING);
}

TEST_F(GDManagerTest, MultiplayerModesAreTheThreeOnlineOnes) {
  const std::vector<std::pair<RideMode, bool>> cases = {
      {RideMode::TIME_ATTACK, false}, {RideMode::DRIFT, false},          {RideMode::DRIFT_KING, false},
      {RideMode::DRIFT_KNOCKOUT, false}, {RideMode::MULTIPLAYER_DRIFT_KING, true}, {RideMode::TUTORIAL, false},
      {RideMode::CAR_MISSION, false}, {RideMode::MULTIPLAYER_FREEROAM, true}, {RideMode::GRIND, true}};
  // GRIND counts as multiplayer although its name does not say so, while the plain DRIFT_KING does
  // not.
  for (auto [mode, online] : cases) {
    gd->SetLastSelectedRideMode(mode);
    EXPECT_EQ(gd->IsLastSelectedRideModeMultiplayer(), online) << eng::EnumToInt(mode);
  }
}

TEST_F(GDManagerTest, SetPauseSwitchesTheTimeScaleAndRaisesOncePerChange) {
  std::vector<bool> raised;
  gd->onPauseChanged.Add(eng::HandlerKey::Of("t"), [&](bool p) { raised.push_back(p); });
  auto* waiter = eng::GameObject::Create("W")->AddComponent<Waiter>();
  waiter->StartCoroutine(waiter->WaitGame(0.5f));
  bool realTimeDone = false;
  // One second of real time against half a second of game time: during the pause the longer wait
  // ends and the shorter one does not.
  TimeHelper::AddCallback(1.0f, [&] { realTimeDone = true; });

  gd->SetPause(false);  // already running: nothing
  gd->SetPause(true);
  gd->SetPause(true);
  EXPECT_TRUE(gd->isPaused());
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  // Two seconds would be enough for both waits if the pause did not hold game time.
  Step(2.0f);
  EXPECT_TRUE(realTimeDone);
  EXPECT_FALSE(waiter->gameTimeDone);

  gd->SetPause(false);
  gd->SetPause(false);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  Step(1.0f);
  EXPECT_TRUE(waiter->gameTimeDone);
  // Five calls to SetPause, of which only two changed the state.
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace game
