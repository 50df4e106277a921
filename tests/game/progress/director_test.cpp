// The game director: its start and dictionary wiring, the account state at login and reconnect,
// the ride starts, reconnects and forced returns, the battle's participants and the rewards, on a
// recording protocol with the director's recording app and screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/preference_store.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/progress/cars_controller.h"
#include "game/progress/chests_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/daily_bonus_controller.h"
#include "game/progress/decals_cache_controller.h"
#include "game/progress/decals_manager.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "game/progress/special_offers_controller.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using StateKind = IDirectorApp::StateKind;

std::shared_ptr<Protocol::UserInfoProxy> Info(int id) {
  return std::make_shared<Protocol::UserInfoProxy>(id, 1, 1, "Player " + std::to_string(id));
}

// The number serves as both the player number and the user id, and the car is always Car(1), so
// the tests can tell players apart by playerNum alone.
std::shared_ptr<Protocol::PlayerInfoProxy> Player(int num, bool isYou = false) {
  return std::make_shared<Protocol::PlayerInfoProxy>(num, isYou, false, Info(num), Car(1));
}

// Two players take part, number 0 as the local one and number 1 as the opponent. Tests that count
// participants start from these two, so a third entry can only come from a join.
std::shared_ptr<Protocol::BattleInfoProxy> Battle(BattleModeType mode, int trackId = 5) {
  return std::make_shared<Protocol::BattleInfoProxy>(
      1, mode, 20, NetworkMode::Default, trackId, Protocol::ProxyList<Protocol::PlayerInfoProxy>{Player(0, true), Player(1)});
}

// Gives each test a started director on its own preference file, with the sample dictionary
// loaded. The app and screens that the director calls are recorders reached through
// DirectorNeighbours. Their call lists grow through a test, so a test that compares a whole list
// clears it before the step it checks.
class DirectorTest : public ProtocolTest {
 protected:
  // The order matters. The preference store is installed before the director exists, the protocol
  // and the two connection events are handed over before the frame that starts it, and the
  // dictionary is finished after that frame, so the running director hears the load as an event.
  DirectorTest() {
    dir = kvtest::UniqueTempDir("kv-director-");
    prefs = std::move(eng::PreferenceStore::Open((dir / "prefs.db").string())).value();
    TryCatchPrefs::SetStore(prefs.get());
    db = DI::DependencyInjector::Resolve<DB>();
    gd = GDManager::Spawn();
    gd->UseProtocol(protocol, &connected, &reconnected);
    world.StepFrame(0.01f, 0.01f);  // the director starts
    EXPECT_TRUE(db->FinishLoadDictionaries(SampleDictionaryText()));
  }
  // The store pointer is cleared here because the members are destroyed after this body.
  // TryCatchPrefs would otherwise keep a pointer to a closed store while the base class is still
  // being taken down.
  ~DirectorTest() override {
    TryCatchPrefs::SetStore(nullptr);
    std::filesystem::remove_all(dir);
  }

  /// An account state with these owned cars and a membership.
  static std::shared_ptr<Protocol::UserStateProxy> State(Protocol::ProxyList<Protocol::CarProxy> cars,
                                                         bool member = false) {
    auto s = std::make_shared<Protocol::UserStateProxy>();
    s->id = 77;
    s->name = std::string("Driver");
    s->league = 2;
    s->moneyState = Money(1200, 30);
    s->subscriptionStatus = std::make_shared<Protocol::SubscriptionStatusProxy>();
    s->subscriptionStatus->isActive = member;
    // The three times are in milliseconds, while the controllers report seconds: 90'500 is read
    // back as 90.5 and 60'000 as 60.
    s->nextFreeChestIn = 90'500;
    s->nextComboChestIn = 1'250;
    s->nextDailyBonusIn = 60'000;
    s->slots = {std::make_shared<Protocol::SlotProxy>(1, 1), std::make_shared<Protocol::SlotProxy>(2, 2)};
    // One chest and two slots are the base for later counts. After a granted reward chest, for
    // example, a test expects 1 + 1 = 2 chests.
    s->chests = {Chest(1, 1)};
    s->cards = {std::make_shared<Protocol::CardProxy>(2, 4)};
    s->cars = std::move(cars);
    s->customizations = {std::make_shared<Protocol::CustomizationProxy>(3, 2)};
    s->serverSeasonState = std::make_shared<Protocol::SeasonStateProxy>();
    return s;
  }
  int Sent(const std::string& command) const { return SentCount(command); }
  RecordingDirectorApp& app() { return DirectorNeighbours::recordingApp(); }
  RecordingDirectorScreens& screens() { return DirectorNeighbours::recordingScreens(); }

  std::filesystem::path dir;
  std::unique_ptr<eng::PreferenceStore> prefs;
  // The director is given the addresses of these two events, so a test plays a login or a
  // reconnect by invoking them. The bool of the second says whether the interrupted ride can
  // continue.
  eng::Event<> connected;
  eng::Event<bool> reconnected;
  DB* db = nullptr;
  GDManager* gd = nullptr;
  // As a member it is built before the constructor body runs, so it also holds what the director
  // logs while it starts and loads the dictionary. Tests that count lines must include those or
  // clear the log first.
  eng::LogCapture log;
};

// Counts log lines to find double subscriptions: a handler added twice would write its line twice
// for a single event.
TEST_F(DirectorTest, StartWiresOnceAndTheDictionaryReachesEveryController) {
  EXPECT_TRUE(gd->initialized());
  EXPECT_EQ(gd->lastTargetFrameRate, 60);
  EXPECT_EQ(eng::Time::targetFrameRate(), 60);
  EXPECT_EQ(log.Count("GDManager.OnLoadDictionaries"), 1);
  EXPECT_TRUE(DirectorNeighbours::specialOffers().initializaed());
  // A second start (set-up and subscriptions again) doubles nothing.
  gd->InitIfNeed();
  gd->Start();
  EXPECT_TRUE(db->FinishLoadDictionaries(SampleDictionaryText()));
  // One line comes from the load in the fixture and one from the load just above. Had the second
  // Start subscribed again, this load alone would add two and the count would be 3.
  EXPECT_EQ(log.Count("GDManager.OnLoadDictionaries"), 2);
  connected.Invoke();
  EXPECT_EQ(log.Count("OnConnectAndLoginSuccess"), 1);
  Answer("message_event", Protocol::MessageEventProxy(UserMessageType::FreeText, Info(5), InviteResponseType::Unused,
                                                       0, std::string("hello")));
  EXPECT_EQ(log.Count("MessageEvent_onGetResponce "), 1);
  EXPECT_TRUE(log.Contains("hello"));
}

TEST_F(DirectorTest, EverySuccessfulLoginGivesThePlayerANewDecalCache) {
  DecalsManager* decals = DI::DependencyInjector::Resolve<DecalsManager>();
  ASSERT_NE(decals, nullptr);
  // The account state alone (as a reconnect spreads it too) leaves the cache as it is.
  gd->SetupInitialUserState(State({Car(1)}));
  EXPECT_EQ(decals->decalsCacheController(), nullptr);
  connected.Invoke();
  const DecalsCacheController* first = decals->decalsCacheController();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->playerUserId(), 77);
  // A later login as another player: a new cache for that player.
  auto other = State({Car(1)});
  other->id = 91;
  gd->SetupInitialUserState(other);
  EXPECT_EQ(decals->decalsCacheController(), first);
  connected.Invoke();
  ASSERT_NE(decals->decalsCacheController(), nullptr);
  EXPECT_EQ(decals->decalsCacheController()->playerUserId(), 91);
}

// Runs the same state through both entry points on one director. The second pass meets controllers
// that are already filled, so the sizes of 2 slots and 1 chest also show that a new state replaces
// the old one and does not add to it.
TEST_F(DirectorTest, TheInitialStateReachesTheControllersInOrderAtLoginAndReconnect) {
  for (bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect ? "reconnect" : "login");
    log.Clear();
    auto state = State({Car(2, 3), Car(4)});
    if (reconnect) gd->SetupInitialUserStateOnReconnect(state);
    else gd->SetupInitialUserState(state);
    // Wallet first, then chests, cars, cards (asking for the promo cards), season, battle pass.
    const std::vector<std::string> order = {"New subscription state", "AddChests", "carToAdd=", "UpdatePromoCards",
                                            "seasonState.seasonId", "refreshIn="};
    // Keeps each marker the first time a log line begins with it. Repeats, such as one line per
    // added car, do not disturb the comparison, and a missing or misplaced step makes the list
    // differ from the expected order.
    std::vector<std::string> seen;
    for (const auto& entry : log.entries())
      for (const auto& marker : order)
        if (entry.message.rfind(marker, 0) == 0 && std::find(seen.begin(), seen.end(), marker) == seen.end())
          seen.push_back(marker);
    EXPECT_EQ(seen, order);
    EXPECT_EQ(gd->userDataController()->softMoney(), 1200);
    EXPECT_FLOAT_EQ(gd->chestsController()->NextFreeChestInSec(), 90.5f);
    EXPECT_EQ(gd->chestsController()->slots().size(), 2u);
    EXPECT_EQ(gd->chestsController()->chests().size(), 1u);
    EXPECT_TRUE(gd->isVehicleBought(2));
    EXPECT_TRUE(gd->isVehicleBought(4));
    EXPECT_FALSE(gd->isVehicleBought(1));
    EXPECT_TRUE(DI::DependencyInjector::Resolve<CustomizationManager>()->IsOwned(3, 2));
    EXPECT_NEAR(gd->dailyBonusController()->nextDailyBonusInSec(), 60.0f, 0.01f);
    // The cars arrive as 2 and 4, and the selection moves to the first of them.
    EXPECT_EQ(gd->lastSelectedCarId(), 2);  // the first dictionary car was not owned
  }
  EXPECT_EQ(Sent("list_promo_cards_request"), 1);  // the second ask waits for the first answer
}

// Checks how the selected car is repaired when an account state arrives. The replacement is the
// first owned car in the order of the list, not the lowest id: with 6 stored and cars 4 and 3
// owned, the result is 4. Without a usable owned car the selection stays as it was, and nobody is
// notified.
TEST_F(DirectorTest, AnUnownedSelectedCarBecomesTheFirstOwnedOne) {
  struct Case {
    const char* name;
    int stored;  // -1: nothing stored
    Protocol::ProxyList<Protocol::CarProxy> owned;
    int expected;
    bool announced;
  };
  const Case cases[] = {
      {"first run, default not owned", -1, {Car(3), Car(5)}, 3, true},
      {"stored and owned", 5, {Car(3), Car(5)}, 5, false},
      {"stored, not owned", 6, {Car(4), Car(3)}, 4, true},
      {"no owned car keeps the selection", 6, {}, 6, false},
      {"owned list of unknown cars only", 6, {Car(999)}, 6, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A device of its own for each case, and a director that has not read the selection yet.
    auto store = std::move(eng::PreferenceStore::Open((dir / ("case-" + std::to_string(n++) + ".db")).string())).value();
    // The new store must be in place before the next director is spawned, because the selection is
    // read from whichever store is installed at that time.
    TryCatchPrefs::SetStore(store.get());
    if (c.stored >= 0) TryCatchPrefs::SetInt(PrefKeys::kLastSelectedCarId, c.stored);
    // The frame after Destroy lets the old director go before its successor is spawned, so two of
    // them never share the protocol events.
    eng::Destroy(gd->gameObject());
    world.StepFrame(0.01f, 0.01f);
    gd = GDManager::Spawn();
    gd->UseProtocol(protocol, &connected, &reconnected);
    world.StepFrame(0.01f, 0.01f);
    // Called by hand because the dictionary was loaded in the fixture's constructor, long before
    // this director existed.
    gd->OnLoadDictionaries();
    std::vector<int> announced;
    // The handler is added before the state is applied, since the change is announced during that
    // call.
    gd->onLastSelectedCarIdChanged().Add(eng::HandlerKey::Of("test"), [&](int id) { announced.push_back(id); });
    gd->SetupInitialUserState(State(c.owned));
    EXPECT_EQ(gd->lastSelectedCarId(), c.expected);
    EXPECT_EQ(announced.size(), c.announced ? 1u : 0u);
    // A replaced selection must also reach the store. The fallback of -1 is no car id in the
    // table, so a value that was never written cannot pass for the expected one.
    if (c.announced) {
      EXPECT_EQ(TryCatchPrefs::GetInt(PrefKeys::kLastSelectedCarId, -1), c.expected);
    }
    // This case's store closes at the end of the loop body, so the fixture's own store is put back
    // while the pointer is still valid.
    TryCatchPrefs::SetStore(prefs.get());
  }
}

// The mode selected before the event and the app's state decide whether the ride starts at once or
// after about four seconds. In the table only MULTIPLAYER_DRIFT_KING waits, and only when the
// player is not already riding. A player in a ride gets a restart of the ride state, the others a
// change to it.
TEST_F(DirectorTest, BattleStartTimingDependsOnStateAndMode) {
  struct Case {
    StateKind state;
    RideMode selected;
    bool delayed;
    const char* expectedCall;
  };
  const Case cases[] = {
      {StateKind::Garage, RideMode::MULTIPLAYER_DRIFT_KING, true, "Change RideState"},
      {StateKind::Garage, RideMode::GRIND, false, "Change RideState"},
      {StateKind::Garage, RideMode::MULTIPLAYER_FREEROAM, false, "Change RideState"},
      {StateKind::Garage, RideMode::TIME_ATTACK, false, "Change RideState"},
      {StateKind::Ride, RideMode::MULTIPLAYER_DRIFT_KING, false, "TryRestart RideState"},
      {StateKind::Other, RideMode::MULTIPLAYER_DRIFT_KING, true, "Change RideState"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " " + std::to_string(static_cast<int>(c.selected)));
    app().calls.clear();
    app().state = c.state;
    gd->SetLastSelectedRideMode(c.selected);
    gd->userInBattleQueue = true;
    gd->SetPause(true);  // the delay runs on real time, so a paused game still starts the battle
    Answer("battle_start_event", *Battle(BattleModeType::LeagueDuel));
    EXPECT_FALSE(gd->userInBattleQueue);
    if (c.delayed) {
      // Brackets the delay from both sides: at 3.9 seconds nothing has been called and the game is
      // still paused, and 0.2 seconds later, at 4.1, the ride has started.
      AdvanceTo(now() + 3.9);
      EXPECT_TRUE(app().calls.empty());
      EXPECT_TRUE(gd->isPaused());
      AdvanceTo(now() + 0.2);
    }
    EXPECT_EQ(app().calls, std::vector<std::string>{c.expectedCall});
    EXPECT_FALSE(gd->isPaused());
    // Holds for every row, also where GRIND or TIME_ATTACK was selected before: the LeagueDuel
    // battle overwrites the selection once its start is handled.
    EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_DRIFT_KING);
    EXPECT_EQ(gd->lastSelectedTrackId(), 5);
    ASSERT_TRUE(gd->lastSelectedMultiplayerBattleInfo);
    EXPECT_EQ(gd->lastSelectedMultiplayerBattleInfo->players.size(), 2u);
  }
}

// Grind and Freeride have ride modes of their own, and the other listed battle types, Unused
// included, end up as MULTIPLAYER_DRIFT_KING.
TEST_F(DirectorTest, TheBattlesGameModeChoosesTheRideMode) {
  const std::pair<BattleModeType, RideMode> cases[] = {
      {BattleModeType::Grind, RideMode::GRIND},
      {BattleModeType::Freeride, RideMode::MULTIPLAYER_FREEROAM},
      {BattleModeType::LeagueDuel, RideMode::MULTIPLAYER_DRIFT_KING},
      {BattleModeType::GhostRecording, RideMode::MULTIPLAYER_DRIFT_KING},
      {BattleModeType::Unused, RideMode::MULTIPLAYER_DRIFT_KING},
  };
  for (const auto& [battleMode, rideMode] : cases) {
    SCOPED_TRACE(static_cast<int>(battleMode));
    // From the garage a selected MULTIPLAYER_DRIFT_KING would delay the start, and earlier rows
    // leave that mode selected. In the Ride state the result can be checked right after the event.
    app().state = StateKind::Ride;  // at once
    // Set again for each row, so the check below proves that the battle start clears it.
    gd->SetLastSelectedIsTraningRide(true);
    Answer("battle_start_event", *Battle(battleMode, 10));
    EXPECT_EQ(gd->lastSelectedRideMode(), rideMode);
    EXPECT_EQ(gd->lastSelectedTrackId(), 10);
    EXPECT_FALSE(gd->lastSelectedIsTraningRide());
  }
}

TEST_F(DirectorTest, MissionAndTutorialStartsRestartTheRideWhenRiding) {
  struct Case {
    StateKind state;
    const char* call;
  };
  for (const Case& c : {Case{StateKind::Garage, "Change RideState"}, Case{StateKind::Ride, "TryRestart RideState"}}) {
    app().calls.clear();
    app().state = c.state;
    gd->SetPause(true);
    // Only the car and the mission id are passed in. Track 4 comes from mission 11 in the sample
    // dictionary.
    gd->StartLoadMission(1, 11);
    EXPECT_EQ(app().calls, std::vector<std::string>{c.call});
    EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::CAR_MISSION);
    EXPECT_EQ(gd->lastSelectedTrackId(), 4);
    EXPECT_EQ(gd->lastSelectedCarId(), 1);
    ASSERT_TRUE(gd->lastSelectedMission);
    EXPECT_EQ(gd->lastSelectedMission->id, 11);
    EXPECT_FALSE(gd->isPaused());
  }
  // An unknown mission changes nothing.
  app().calls.clear();
  // Car 2 is passed on purpose. The selection still being car 1 afterwards shows that the mission
  // is looked up before anything is changed.
  gd->StartLoadMission(2, 987654);
  EXPECT_TRUE(log.Contains("StartLoadMission cant find mission with id = 987654"));
  EXPECT_TRUE(app().calls.empty());
  EXPECT_EQ(gd->lastSelectedCarId(), 1);
  // The tutorial always changes to the ride state.
  gd->StartTutorialRide();
  EXPECT_EQ(app().calls, std::vector<std::string>{"Change RideState"});
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::TUTORIAL);
  EXPECT_EQ(gd->lastSelectedTrackId(), 0);
}

TEST_F(DirectorTest, JoinsAndLeavesKeepOneEntryPerPlayerNumber) {
  // No battle remembered: nothing.
  Answer("player_joined_event", *Player(3));
  EXPECT_FALSE(gd->lastSelectedMultiplayerBattleInfo);
  gd->lastSelectedMultiplayerBattleInfo = Battle(BattleModeType::Freeride);
  auto first = Player(3);
  // The first join is a spectator and the second is not, so the flag tells which of the two
  // entries was kept.
  first->spectator = true;
  Answer("player_joined_event", *first);
  Answer("player_joined_event", *Player(3));  // the same player again, now racing
  // Refers to the list inside the remembered battle, so the leaves below are seen through it as
  // well.
  auto& players = gd->lastSelectedMultiplayerBattleInfo->players;
  ASSERT_EQ(players.size(), 3u);
  EXPECT_EQ(std::count_if(players.begin(), players.end(), [](const auto& p) { return p->playerNum == 3; }), 1);
  EXPECT_FALSE(players.back()->spectator);
  Answer("player_left_event", *Player(1));
  // Number 42 never joined, and its leave must remove nobody. Of players 0, 1 and 3 only number 1
  // goes, and the others keep their order.
  Answer("player_left_event", *Player(42));
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0]->playerNum, 0);
  EXPECT_EQ(players[1]->playerNum, 3);
}

TEST_F(DirectorTest, TheQueueIsEnteredOnlyWhileItsScreenIsOpenAfterTheBundleCheck) {
  gd->SetupInitialUserState(State({Car(2)}));
  // With this set, the recording app keeps the callback of the bundle check in pendingBundleCheck,
  // so the test decides when the check ends and what happens before that.
  app().holdBundleCheck = true;
  // Closed before the check ends: nothing is sent.
  gd->GoToBattleQueue();
  EXPECT_EQ(gd->lastSelectedLeagueId, 2);
  EXPECT_EQ(screens().calls, std::vector<std::string>{"BattleQueuePanel.Show"});
  EXPECT_EQ(app().calls.back(), "CheckCachedBundles track_port track_canyon");
  screens().queuePanelActive = false;
  app().pendingBundleCheck(false);
  // The log has two stages: #1 is written when the check ends and #2 only once the panel is found
  // open. The pair shows that the callback ran and stopped at the closed panel.
  EXPECT_TRUE(log.Contains("GoToBattleQueue CheckCachedBundles finished #1"));
  EXPECT_FALSE(log.Contains("GoToBattleQueue CheckCachedBundles finished #2"));
  EXPECT_EQ(Sent("enter_queue_request"), 0);
  // Still open (a failed check included): the entry with the selected car, then the answer.
  gd->GoToBattleQueue();
  app().pendingBundleCheck(false);
  // An assertion and not an expectation, because the next line decodes the last sent message and
  // needs it to be this request.
  ASSERT_EQ(Sent("enter_queue_request"), 1);
  EXPECT_EQ(Protocol::EnterQueueProxy(sent.back().params).carDictId, 2);
  // Sending the request is not enough to count as queued. The flag waits for a successful answer.
  EXPECT_FALSE(gd->userInBattleQueue);
  Answer("enter_queue_response", Protocol::EnterQueueResultProxy(3, true));
  EXPECT_TRUE(gd->userInBattleQueue);
  EXPECT_TRUE(log.Contains("OnEnterQueueSuccess success = True"));
  // A refusal (no answer in time) clears the flag.
  gd->SendEnterQueueRequest(2, 2);
  EXPECT_FALSE(gd->userInBattleQueue);
  // Raised by hand, so that the drop after the unanswered request can be seen.
  gd->userInBattleQueue = true;
  AdvanceTo(now() + 7.5);
  EXPECT_FALSE(gd->userInBattleQueue);
  EXPECT_TRUE(log.Contains("OnEnterQueueFail"));
}

// The call names only the track. The car is the selected one, which the state moved to its single
// owned car 4, and the room is named after the account, "Driver".
TEST_F(DirectorTest, GrindRideAsksForAPrivateRoom) {
  gd->SetupInitialUserState(State({Car(4)}));
  gd->TryStartGrindRide(9);
  ASSERT_EQ(Sent("create_custom_battle_request"), 1);
  Protocol::CreateCustomBattleProxy room(sent.back().params);
  EXPECT_EQ(room.carDictId, 4);
  ASSERT_TRUE(room.settings);
  EXPECT_TRUE(room.settings->nonPublic);
  EXPECT_EQ(room.settings->gameMode, BattleModeType::Grind);
  EXPECT_EQ(room.settings->name, std::optional<std::string>("Driver"));
  EXPECT_EQ(room.settings->maxPlayers, 2);
  EXPECT_TRUE(room.settings->collisions);
  EXPECT_EQ(room.settings->trackId, 9);
}

// In a ride the answer depends on two things. A ride that can continue is left alone, and one that
// cannot is left through the ride manager or, when there is none, by changing straight to the
// garage state. The pause is lifted in every row, also where nothing is called.
TEST_F(DirectorTest, ReconnectAndForcedReturnByState) {
  struct Case {
    StateKind state;
    bool canContinue;
    bool rideManager;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {StateKind::Garage, false, true, {"TryRestart GarageState"}},
      {StateKind::Ride, true, true, {}},
      {StateKind::Ride, false, true, {"RideManager.ExitFromRaceToGarage"}},
      {StateKind::Ride, false, false, {"Change GarageState"}},
      {StateKind::Other, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + (c.canContinue ? " continue" : ""));
    app().calls.clear();
    app().state = c.state;
    app().hasRideManager = c.rideManager;
    gd->SetPause(true);
    reconnected.Invoke(c.canContinue);
    EXPECT_FALSE(gd->isPaused());
    EXPECT_EQ(app().calls, c.calls);
  }
  EXPECT_TRUE(log.Contains("Recoonection on strange state = LoadSceneState"));
  // The last row above left a ride manager in place, yet a forced return from a ride changes the
  // state directly and does not ask the manager to exit.
  for (auto [state, call] : {std::pair{StateKind::Garage, "TryRestart GarageState"},
                             std::pair{StateKind::Ride, "Change GarageState"}}) {
    app().calls.clear();
    app().state = state;
    Answer("force_garage_event", Protocol::ErrorProxy());
    EXPECT_EQ(app().calls, std::vector<std::string>{call});
  }
}

TEST_F(DirectorTest, RewardsApplyOnlyWhatTheServerGranted) {
  gd->SetupInitialUserState(State({Car(1)}));
  // A purchase result that failed, used as the car part of a reward that brings no car.
  auto noCar = std::make_shared<Protocol::BuyCarResultProxy>(false, Car(0), Protocol::ProxyList<Protocol::CustomizationProxy>{},
                                                              Money(-1, -1, -1));
  // A granted mission reward: wallet, car, chest, the mission marked completed.
  Protocol::MissionRewardProxy reward(true, 1, 11, 2000, 5, Money(3200, 35), Chest(2, 1),
                                      std::make_shared<Protocol::BuyCarResultProxy>(
                                          true, Car(3), Protocol::ProxyList<Protocol::CustomizationProxy>{}, Money(3200, 35)));
  // The amounts agree with the starting wallet: 1200 + 2000 = 3200 soft and 30 + 5 = 35 hard, the
  // new balance being the Money in the answer.
  Answer("mission_complete_response", reward);
  EXPECT_EQ(gd->userDataController()->softMoney(), 3200);
  EXPECT_EQ(gd->chestsController()->chests().size(), 2u);
  EXPECT_TRUE(gd->isVehicleBought(3));
  EXPECT_EQ(gd->carsController()->GetCarData(1)->lastCompletedMissionId, 11);
  // Refused: nothing applied, and the ad-bonus popup still shows what the answer names.
  Protocol::MissionRewardProxy refused(false, 1, 11, 600, 0, Money(9999, 99), Chest(3, 1), noCar);
  // The refused answer carries a balance of 9999 and another chest, so applying any of the money
  // would show at once in the wallet.
  Answer("mission_ad_bonus_response", refused);
  EXPECT_EQ(gd->userDataController()->softMoney(), 3200);
  EXPECT_EQ(screens().calls.back(), "EarnedRewardPanel.ShowRewardPanel soft=600 hard=0 blueprint=1 callback=0");
  // Grind and multiplayer ad bonuses; the latter's popup leaves the ride when closed.
  Answer("grind_ad_bonus_response", Protocol::BonusResultProxy(true, Money(100, 0), Money(3300, 35)));
  EXPECT_EQ(gd->userDataController()->softMoney(), 3300);
  EXPECT_EQ(screens().calls.back(), "EarnedRewardPanel.ShowRewardPanel soft=100 hard=0 blueprint=1 callback=0");
  Answer("multiplayer_ad_bonus_response", Protocol::BonusResultProxy(true, Money(0, 2), Money(3300, 37)));
  EXPECT_EQ(screens().calls.back(), "EarnedRewardPanel.ShowRewardPanel soft=0 hard=2 blueprint=0 callback=1");
  // The close callback acts on the state at the moment the popup is closed, so the ride is set up
  // before it is called.
  app().state = StateKind::Ride;
  app().calls.clear();
  screens().lastRewardClose();
  EXPECT_EQ(app().calls, std::vector<std::string>{"RideManager.ExitFromRaceToGarage"});
  // A failed prize result changes nothing.
  gd->ApplyPrizeFromServer(std::make_shared<Protocol::PrizeResultProxy>(false, Protocol::ProxyList<Protocol::PrizePartProxy>{},
                                                                        Money(1, 1), nullptr));
  EXPECT_TRUE(log.Contains("ApplyPrizeFromServer success = false!!!!"));
  EXPECT_EQ(gd->userDataController()->softMoney(), 3300);
  // The cross-promotion: the request, then a granted answer.
  gd->TryGetCrossPromoReward();
  ASSERT_EQ(Sent("get_cpromo_reward_request"), 1);
  Answer("get_cpromo_reward_response", Protocol::BonusResultProxy(true, Money(500, 0), Money(3800, 37)));
  EXPECT_EQ(gd->userDataController()->softMoney(), 3800);
  EXPECT_TRUE(gd->userDataController()->hasReceivedCrossPromoReward);
}

// Exact halves go to the even neighbour: 150 percent of 3 is 4.5 and gives 4, of 5 is 7.5 and
// gives 8, of 7 is 10.5 and gives 10. Rounding halves up would give 5 and 11 for the first and the
// last.
TEST_F(DirectorTest, TheMembershipScalesRideRewards) {
  const std::pair<int, int> at150[] = {{3, 4}, {5, 8}, {7, 10}, {0, 0}, {1000, 1500}};
  for (auto [reward, scaled] : at150) EXPECT_EQ(GDManager::ScaleRewardByPercent(reward, 150), scaled) << reward;
  const int percent = db->GetCommonSettings()->subscriptionRaceRewardPercent;
  // The same director first gets a state without a membership and then one with it, so the factor
  // must follow the latest state.
  for (bool member : {false, true}) {
    gd->SetupInitialUserState(State({Car(1)}, member));
    for (int reward : {3, 5, 7, 1000})
      EXPECT_EQ(gd->ApplySubscriptionRewardCoef(reward), member ? GDManager::ScaleRewardByPercent(reward, percent) : reward)
          << reward << (member ? " member" : "");
  }
  // With a percent of 100 the member and non-member rows would expect the same numbers, and the
  // loop above could not tell them apart.
  EXPECT_NE(GDManager::ScaleRewardByPercent(7, percent), 7);  // the sample's percent does scale
}

TEST_F(DirectorTest, ClientUpdateAndLeagueChecks) {
  gd->ClientBuildVersion = 12;
  EXPECT_FALSE(gd->NeedToUpdateClient(-1));  // hosts file not loaded
  EXPECT_FALSE(gd->NeedToUpdateClient(12));
  EXPECT_TRUE(gd->NeedToUpdateClient(13));
  // The state puts the account in league 2, so its own league is open and the next one is not.
  gd->SetupInitialUserState(State({Car(1)}));
  EXPECT_TRUE(gd->IsLeagueUnlocked(2));
  EXPECT_FALSE(gd->IsLeagueUnlocked(3));
}

// There is no expectation in this test: it passes by running to the end. A subscription left on
// the destroyed protocol would be touched when the director is destroyed, which shows as a crash
// or in a memory checker.
TEST_F(DirectorTest, AConnectionGoneBeforeTheDirectorIsLetGoOfWhileItStillLives) {
  // As at the game's exit: the connection's protocol goes first, then the director.
  auto connection = std::make_unique<Protocol>();
  gd->UseProtocol(*connection);
  gd->OnLoadDictionaries();
  gd->SetupInitialUserState(State({Car(1)}));
  connection.reset();  // the director and its controllers let go of its events here
  eng::Destroy(gd->gameObject());
  world.StepFrame(0.01f, 0.01f);  // and touch nothing of it when they go
  // Gives the fixture a live director on its own protocol again, since gd would otherwise point to
  // the destroyed one.
  gd = GDManager::Spawn();
  gd->UseProtocol(protocol, &connected, &reconnected);
  world.StepFrame(0.01f, 0.01f);
}

}  // namespace
}  // namespace game::test
