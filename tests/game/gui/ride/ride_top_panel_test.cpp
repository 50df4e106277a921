// The ride's head-up display on a ride: its texts and their formats, the running drift through the
// drift states, the free-roam player count with and without a room, the duel total, the pickup
// messages and the developer subpanel behind the developer switch.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ride/ride_top_panel.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/engine.h"
#include "game/physics/transmission.h"
#include "game/physics/utils.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/ride_mode_base_controller.h"
#include "engine/data/number_format.h"
#include "engine/ui/rect_transform.h"
#include "ride_hud_test_support.h"

namespace game::test {
namespace {

using DriftState = DriftPointsController::DriftState;

// Each test first calls Ride(), except the one for the static formats, and then compares the HUD's
// widgets with the ride's own values. hud() looks the panel up anew on each call, so tests that
// show the panel again use it rather than keep a pointer across ReshowIn().
class RideTopPanelTest : public RideScreensTestBase {
 protected:
  // The dictionary is loaded before a ride starts, because Ride() asks for track 2. Its single lap
  // gives the "1/1" of the lap text, and pickups 7 and 8 differ in type and currency, so each
  // produces its own message.
  void SetUp() override {
    RideScreensTestBase::SetUp();
    // The ride dictionary with two pickups.
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(R"({
      "vehicles": [{"id": 1, "enabled": true, "vehicleSettingsName": "drift_coupe"}],
      "tracks": [{"id": 2, "enabled": true, "name": "Test Short", "sceneName": "track_port", "configPrefabName": "cfg_a",
                  "rideDurationSeconds": 90, "lapsCount": 1}],
      "onTrackPickups": [{"id": 7, "type": 1, "softMoneyAmount": 50}, {"id": 8, "type": 2, "hardMoneyAmount": 3}],
      "commonSettings": {"commonRideDurationSeconds": 20}
    })"));
  }
  void Ride() {
    ReachGarage();
    // A connection manager for the server's events (nothing is connected).
    eng::GameObject* go = eng::GameObject::Create("ServerManager");
    // The manager is created while the garage is loaded and has to outlive the change to the
    // ride's scene, as Drop() resolves it later.
    world->DontDestroyOnLoad(go);
    DI::DependencyInjector::UpdateRegisteredObject(go->AddComponent<ServerManager>());
    StartRiding(RideMode::TIME_ATTACK, 2);
    ASSERT_NE(hud(), nullptr);
    ASSERT_TRUE(hud()->gameObject()->activeInHierarchy());
  }
  RideTopPanel* hud() const { return Panel<RideTopPanel>(); }
  std::string Text(const eng::Ref<eng::Text>& t) const { return t ? t->text() : "<none>"; }
  // Null counts as hidden, and an active object under an inactive parent does too. A component's
  // own enabled flag is not looked at, so tests check that separately.
  bool Shown(const eng::Ref<eng::GameObject>& go) const { return go && go->activeInHierarchy(); }
  template <class T>
  bool Shown(const eng::Ref<T>& c) const {
    return c && c->gameObject()->activeInHierarchy();
  }
  DriftPointsController& drift() const { return *ride()->driftPointsController(); }
  /// The HUD set up again in another ride mode (as the mode's controller would show it).
  void ReshowIn(RideMode mode) {
    // The mode is stored before the panel is hidden and shown, so that the new showing sets itself
    // up for it.
    gd->SetLastSelectedRideMode(mode);
    RideNeighbours::screens().Hide("RideTopPanel");
    RideNeighbours::screens().Show("RideTopPanel");
  }
  // The event is turned into a server object and handed to the protocol by name, so it takes the
  // route of a received message instead of calling the HUD directly.
  void Drop(int dictId, int playerNum) {
    // As the server's event arrives.
    ProtocolPayloads::OnTrackDropRemovedProxy drop(1, dictId, playerNum);
    DI::DependencyInjector::Resolve<ServerManager>()->protocol().HandleExtResponse("drop_removed_event",
                                                                                    *drop.toServerObject());
  }
};

TEST_F(RideTopPanelTest, TheTimeAndTheDriftAngleKeepTheirFormats) {
  struct Case {
    float value;
    const char* text;
  };
  // Minutes and seconds are padded to two digits and milliseconds to three: 605.25 s is 10 min and
  // 5.25 s. The value 9.0625 is exact in binary, so it pins the rounding of a half upwards, to
  // 09.063.
  for (const Case c : {Case{83.5f, "01:23.500"}, Case{0, "00:00.000"}, Case{605.25f, "10:05.250"}, Case{9.0625f, "00:09.063"}})
    EXPECT_EQ(RideTopPanel::FormatTimeLeft(c.value), c.text) << c.value;
  // The padding counts whole digits without the sign: 5.5 becomes 05.50, while -12.345 and 123.4
  // need no zero.
  for (const Case c : {Case{5.5f, "05.50"}, Case{-12.345f, "-12.35"}, Case{123.4f, "123.40"}, Case{0, "00.00"}})
    EXPECT_EQ(RideTopPanel::FormatDriftAngle(c.value), c.text) << c.value;
}

TEST_F(RideTopPanelTest, EveryFrameShowsTheRidesValues) {
  Ride();
  RideTopPanel* p = hud();
  // Drive a little so that speed and engine move.
  world->input().PushAxis("Vertical", 1);
  // The axis stays pushed for all 90 frames. The expected values below are read after the last
  // step with no further one between, so they belong to the frame the HUD has just drawn.
  Step(90);
  BaseVehicle* car = ride()->playerVehicleInst();
  EXPECT_EQ(Text(p->speedValText), eng::FormatNumber(Utils::MperSecToKmPerHour(car->velocity().magnitude()), "f0"));
  // Without this, a car that never moved would satisfy the comparison above with a zero on both
  // sides.
  EXPECT_NE(Text(p->speedValText), "0");
  EXPECT_EQ(Text(p->gearValText), car->transmission()->currentGear());
  EXPECT_EQ(Text(p->driftAngleValText), RideTopPanel::FormatDriftAngle(car->driftAngleDeg()));
  EXPECT_EQ(Text(p->timeLeftValText), RideTopPanel::FormatTimeLeft(ride()->rideModeController()->rideLeftTime()));
  EXPECT_TRUE(Shown(p->timeLeftValText));
  EXPECT_EQ(p->timeLeftTextLoc->key, "ridetop_time_left");
  EXPECT_EQ(Text(p->currentLapValText), "1/1");
  EXPECT_EQ(Text(p->dpTotalValText), std::to_string(ride()->totalRideDPForGUI()));
  EXPECT_EQ(Text(p->currentRideModeText), "TIME_ATTACK");
  const float part = car->engineRpm() / car->engine()->settings()->maxRpm;
  // The share of the maximum engine speed is held within 0 and 1, and the bar is 360 wide at full:
  // half the maximum gives 180, and revs above the maximum still give 360.
  EXPECT_NEAR(p->currentTahPart(), std::clamp(part, 0.0f, 1.0f), 1e-6f);
  EXPECT_NEAR(p->rectTahometr->sizeDelta().x, p->currentTahPart() * 360, 1e-3f);
  EXPECT_FALSE(Shown(p->respawnButtonGO));
  EXPECT_FALSE(Shown(p->pickupRadarSubpanelGO));
  EXPECT_FALSE(Shown(p->connectionErrorIndicatorGO));
  EXPECT_FALSE(Shown(p->lastLapDPValueText)) << "not a training ride";
  EXPECT_FALSE(Shown(p->wrongWaySubpanel));
}

TEST_F(RideTopPanelTest, TheRunningDriftFollowsTheDriftStatesAndSmoothsItsPoints) {
  Ride();
  RideTopPanel* p = hud();
  DriftPointsController& dp = drift();
  // The test drives the drift states itself: the scorer stops scoring the car.
  dp.BindLocalCar(nullptr);
  EXPECT_FALSE(Shown(p->currentDriftPanelGO));

  dp.currentDriftState = DriftState::PREDRIFT;
  // The field and the event are set together, since the test stands in for the scorer: the event
  // announces the change, and the field holds the state for the frames that follow.
  dp.onDriftStateChanged.SafeInvoke(DriftState::PREDRIFT, nullptr);
  EXPECT_TRUE(Shown(p->currentDriftPanelGO));
  EXPECT_EQ(Text(p->driftText), ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("ride_gogogo")));
  EXPECT_FALSE(Shown(p->multPanelGO));
  EXPECT_FALSE(p->dpActivValText->enabled()) << "no points drawn before the drift";

  dp.currentDriftState = DriftState::DRIFT;
  dp.activeDP.DP = 1000;
  dp.activeDP.mult = 1.4f;
  dp.onDriftStateChanged.SafeInvoke(DriftState::DRIFT, nullptr);
  EXPECT_TRUE(p->dpActivValText->enabled());
  EXPECT_EQ(p->dpActivValText->alignment, eng::TextAnchor::MiddleRight) << "a multiplier above 1";
  // The shown points ease toward the drift's at 5 per second of the frame's time.
  float shown = 0;
  // State, points and multiplier are written again before every step, so each frame eases toward
  // the same 1000 whatever the previous frame left in them.
  for (int i = 0; i < 3; ++i) {
    dp.currentDriftState = DriftState::DRIFT;
    dp.activeDP.DP = 1000;
    dp.activeDP.mult = 1.4f;
    Step();
    // The step uses the time of the frame just run. At 0.02 s the factor is 0.1, and the shown
    // points go 0, 100, 190, 271. The clamp makes a frame of 0.2 s or longer land on the target
    // instead of passing it.
    shown += (1000 - shown) * std::clamp(eng::Time::deltaTime() * 5, 0.0f, 1.0f);
    EXPECT_NEAR(p->currentDPActiveValue(), shown, 1e-2f);
    EXPECT_EQ(Text(p->dpActivValText), eng::FormatNumber(shown, "f0"));
  }
  EXPECT_EQ(Text(p->dpMultValText), "x 1.4");
  EXPECT_TRUE(Shown(p->multPanelGO));
  EXPECT_EQ(p->dpMultValText->color(), eng::Color(1, 1, 1, 1)) << "white outside a drift zone";
  EXPECT_FALSE(Shown(p->clippingZoneSubpanel));
  // A drift with 0 points leaves the texts as they were.
  const std::string before = Text(p->dpActivValText);
  dp.activeDP.DP = 0;
  // The multiplier changes along with the zero points, so an update of either text would show: "x
  // 1.4" has to survive a 3.
  dp.activeDP.mult = 3;
  Step();
  EXPECT_EQ(Text(p->dpActivValText), before);
  EXPECT_EQ(Text(p->dpMultValText), "x 1.4");
  // The multiplier back to 1 hides its block and centres the points.
  dp.activeDP.DP = 1200;
  dp.activeDP.mult = 1;
  Step();
  EXPECT_FALSE(Shown(p->multPanelGO));
  EXPECT_EQ(p->dpActivValText->alignment, eng::TextAnchor::MiddleCenter);
  // The drift ends: the block hides, the points go.
  dp.currentDriftState = DriftState::NONE;
  // The ending event carries the drift's points, unlike the two earlier ones, which pass null. The
  // step after it lets the HUD run a frame in the new state before the reset is checked.
  dp.onDriftStateChanged.SafeInvoke(DriftState::NONE, &dp.activeDP);
  Step();
  EXPECT_FALSE(Shown(p->currentDriftPanelGO));
  EXPECT_EQ(p->currentDPActiveValue(), 0);
  EXPECT_EQ(Text(p->dpActivValText), "");
}

TEST_F(RideTopPanelTest, FreeRoamCountsThePlayersOverTheRoomsCapacityAndTheDuelAddsNoOpponentItHasNot) {
  Ride();
  struct Case {
    const char* what;
    std::optional<int> roomMaxPlayers;
    std::optional<int> storedCapacity;
    const char* text;
  };
  // The selected room wins over the stored capacity (8, not 6), the stored one is used without a
  // room, and 4 is the fallback. The leading 1 is the player alone.
  const Case cases[] = {{"a selected room", 8, 6, "1 / 8"},
                        {"no room, a stored capacity", std::nullopt, 6, "1 / 6"},
                        {"neither", std::nullopt, std::nullopt, "1 / 4"}};
  for (const Case& c : cases) {
    // The room of the previous case is dropped first, otherwise its 8 would still win in the cases
    // without a room.
    gd->lastSelectedServerRoom = nullptr;
    if (c.roomMaxPlayers) {
      gd->lastSelectedServerRoom = std::make_shared<ProtocolPayloads::ShortCustomBattleInfoProxy>();
      gd->lastSelectedServerRoom->maxPlayers = *c.roomMaxPlayers;
    }
    gd->lastSelectedFreeroamRoomCapacity = c.storedCapacity;
    ReshowIn(RideMode::MULTIPLAYER_FREEROAM);
    Step();
    // Free roam reuses the text that shows the time left in a timed ride; only the label's key
    // tells the two apart.
    EXPECT_EQ(Text(hud()->timeLeftValText), c.text) << c.what;
    EXPECT_TRUE(Shown(hud()->timeLeftValText)) << c.what;
    EXPECT_EQ(hud()->timeLeftTextLoc->key, "ridetop_players") << c.what;
    EXPECT_TRUE(Shown(hud()->pickupRadarSubpanelGO)) << c.what;
  }
  // The duel's total has a second value only with an opponent's car.
  ReshowIn(RideMode::MULTIPLAYER_DRIFT_KING);
  Step();
  EXPECT_EQ(Text(hud()->dpTotalValText), std::to_string(ride()->totalRideDPForGUI()));
  EXPECT_EQ(Text(hud()->dpTotalValText).find('|'), std::string::npos);
  EXPECT_FALSE(Shown(hud()->pickupRadarSubpanelGO));
}

TEST_F(RideTopPanelTest, EachPickupOfThePlayerShowsItsMessageAndClearsItThreeSecondsLater) {
  Ride();
  ReshowIn(RideMode::MULTIPLAYER_FREEROAM);
  // The player's own number is read from the ride, so adding one surely names somebody else.
  const int me = ride()->playerMainVehicleScript()->playerInfoProxy()->playerNum;
  Drop(7, me + 1);
  EXPECT_EQ(Text(hud()->pickedUpInfoText), "") << "another player's pickup";
  Drop(7, me);
  // The amount comes from the record of the dropped id: 7 holds 50 of soft money, shown as coins,
  // and 8 holds 3 of hard money, shown as gems.
  EXPECT_EQ(Text(hud()->pickedUpInfoText), "50 coins were picked up!");
  StepSeconds(2);
  Drop(8, me);
  EXPECT_EQ(Text(hud()->pickedUpInfoText), "3 gems were picked up!");
  // The first pickup's clear comes 3 s after it, 1 s after the second message.
  StepSeconds(0.9f);
  EXPECT_EQ(Text(hud()->pickedUpInfoText), "3 gems were picked up!");
  StepSeconds(0.2f);
  EXPECT_EQ(Text(hud()->pickedUpInfoText), "");
  // A pickup without a record: the error and no message.
  LogCapture log;
  Drop(99, me);
  EXPECT_TRUE(log.Has(eng::LogType::Error, "Cant find pickup with id = 99"));
  EXPECT_EQ(Text(hud()->pickedUpInfoText), "");
  // Outside free roam the HUD does not listen to pickups.
  ReshowIn(RideMode::TIME_ATTACK);
  Drop(7, me);
  EXPECT_EQ(Text(hud()->pickedUpInfoText), "");
}

TEST_F(RideTopPanelTest, F9OpensTheDeveloperSubpanelOnlyWithTheDeveloperSwitch) {
  Ride();
  for (bool developer : {false, true}) {
    // The switch is set before the HUD is shown again, so the panel is set up under the new value.
    // Both rounds begin with the subpanel closed.
    DeveloperSwitch::SetEnabled(developer);
    ReshowIn(RideMode::TIME_ATTACK);
    EXPECT_FALSE(Shown(hud()->cheatsControlsSubpanel));
    // Press and release fall in separate frames, so the HUD runs one frame with the key down and
    // one after it is let go.
    world->input().PushKey("f9", true);
    Step();
    world->input().PushKey("f9", false);
    Step();
    EXPECT_EQ(Shown(hud()->cheatsControlsSubpanel), developer) << "developer switch " << developer;
    EXPECT_EQ(Shown(hud()->cheatsTuningButton), developer);
    EXPECT_EQ(Shown(hud()->steerInputValText), developer);
  }
  // The last round ran with the switch on, so the subpanel is still open here. Searching backwards
  // from position 0 can match only at the start, which makes this a prefix test that leaves the
  // steering value free.
  EXPECT_EQ(Text(hud()->steerInputValText).rfind("Steer: ", 0), 0u);
}

}  // namespace
}  // namespace game::test
