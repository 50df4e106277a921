// The battle synchronisation against a scripted loopback server on a game clock moved tick by tick:
// the default mode's hold-back, stalls and play-out, the realtime mode's buffer, the interruption
// flag, the finish-tick rule, the disabled mode, participants, pickups and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/online/battle/world_state_buffer.h"
#include "tests/game/online/battle/battle_sync_test_support.h"

namespace game::test {
namespace {

using BattleState = ServerBattleManager::BattleState;

// ---- the realtime buffer on its own ----

WorldStateBuffer::WorldState At(int tick) { return {tick, {}}; }

// Each case drives a fresh buffer of capacity 2 through put, pop and put again. The pops sit in
// the middle because a pop raises the last played tick, and the second round of puts is measured
// against that mark.
TEST(WorldStateBufferTest, KeepsTheNewestInTickOrderAndDropsStaleAndDuplicateStates) {
  struct Case {
    const char* name;
    std::vector<int> before;  // put first
    int pops;                 // then popped
    std::vector<int> after;   // then put
    std::vector<int> held;
    int lastPopped;
  };
  // Last row traced: 3 is put and popped, so the mark is 3, and 5 and 6 then fill the buffer. 4 is
  // above the mark and therefore not stale, but it sorts in as the oldest of three and is the one
  // pushed out, leaving 5 and 6.
  const Case cases[] = {
      {"out of order and a duplicate", {5, 4, 5}, 0, {}, {4, 5}, -1},
      {"a late state at or below the last played tick", {5, 4}, 1, {3, 4}, {5}, 4},
      {"the newest pushes the oldest out", {2, 3, 5, 6}, 0, {}, {5, 6}, -1},
      {"full, a newer state: the oldest goes", {3}, 1, {5, 6, 7}, {6, 7}, 3},
      {"full, an older state: it goes again at once", {3}, 1, {5, 6, 4}, {5, 6}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldStateBuffer buffer(2);
    for (int t : c.before) buffer.TryPut(At(t));
    // A pop that found nothing would leave the mark unmoved and make the rest of the case
    // meaningless, so it ends the test at once.
    for (int i = 0; i < c.pops; ++i) ASSERT_TRUE(buffer.Pop().has_value());
    for (int t : c.after) buffer.TryPut(At(t));
    EXPECT_EQ(buffer.ticks(), c.held);
    EXPECT_EQ(buffer.Reserve(), int(c.held.size()));
    EXPECT_EQ(buffer.lastPoppedTick(), c.lastPopped);
  }
  // Popping an empty buffer yields no value and leaves the mark at -1, its value before the first
  // successful pop.
  WorldStateBuffer empty(2);
  EXPECT_FALSE(empty.Pop().has_value());
  EXPECT_EQ(empty.lastPoppedTick(), -1);
}

TEST(WorldStateBufferTest, PutReadsEveryPlayersStateOfEachWorldState) {
  WorldStateBuffer buffer(3);
  // The batch lists tick 7 before tick 6, so entry 0 is tick 7. Its state for player 2 is replaced
  // by a net-failed one, to show that the flag stays with that player and that tick.
  Protocol::WorldStateArrayProxy batch = BattleSyncTest::Batch({7, 6}, 3);
  batch.a[0]->a[2] = BattleSyncTest::State(2, 7, true);
  buffer.Put(batch);
  ASSERT_EQ(buffer.ticks(), (std::vector<int>{6, 7}));
  auto six = buffer.Pop();
  ASSERT_EQ(six->playersState.size(), 3u);
  // 1006 is player 1's value for tick 6. The battle tests below read the same pattern through
  // LastPlayed, where 1000 plus the tick tells which state the opponent was given last.
  EXPECT_EQ(six->playersState.at(1).driftPoints, 1006);
  auto seven = buffer.Pop();
  EXPECT_TRUE(seven->playersState.at(2).isNetFail);
  EXPECT_FALSE(seven->playersState.at(0).isNetFail);
}

// ---- the default mode ----

TEST_F(BattleSyncTest, DefaultModeFirstPlaysTickOneOnceTicksZeroToTwoAreCompleteAndConfirmsEachBatch) {
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Default)));
  ASSERT_NE(battle->playerCar(), nullptr);
  ASSERT_EQ(battle->oppCars().size(), 1u);
  ServerNetworkVehicle* opponent = battle->oppCars()[0].get();
  BaseVehicle* opponentCar = ride.CarOf(1);
  ASSERT_NE(opponentCar, nullptr);
  EXPECT_NEAR(opponentCar->transform()->position().y, TestBattleRide::SpawnPoint(1).y - 1000.0f, 0.1f)
      << "an opponent waits under the track for its first state";
  // The limit is counted in ticks: 200 seconds at 10 ticks per second give 2000.
  EXPECT_EQ(battle->maxBattleTicks(), 200 * 10) << "no league record: 200 s";
  StartRace();

  // Ticks 0 and 1 arrive in reverse order and leave the history complete up to 1. That is one tick
  // ahead of the remote tick 0, and playing needs two, so the following steps change nothing.
  PushWorld(Batch({1, 0}));
  Tick(3);
  EXPECT_EQ(battle->currentRemoteTick(), 0);
  EXPECT_EQ(LastPlayed(opponent), -1);
  Tick(2);
  EXPECT_NEAR(opponentCar->transform()->position().y, TestBattleRide::SpawnPoint(1).y - 1000.0f, 0.1f)
      << "a car that never received a state stays below its spawn point";

  // Tick 2 makes the history reach two ticks beyond the remote tick, which ends the hold-back. The
  // next step moves the remote tick from 0 to 1 and plays that state.
  PushWorld(Batch({2}));
  Tick();
  EXPECT_EQ(battle->currentRemoteTick(), 1);
  EXPECT_EQ(LastPlayed(opponent), 1001) << "tick 0 is never played";
  EXPECT_FALSE(opponent->hasNetFail());
  Tick();
  EXPECT_EQ(LastPlayed(opponent), 1002);
  EXPECT_NEAR(opponentCar->transform()->position().y, 5.0f, 0.1f) << "the car left its hiding place";
  // Confirmations travel over the loopback connection, so the test pumps until both are there.
  // Each names the highest tick held without a gap after its batch: 1 after {1, 0}, then 2 after
  // {2}.
  ASSERT_TRUE(PumpUntil([&] { return Confirmations().size() >= 2; }));
  EXPECT_EQ(Confirmations(), (std::vector<int>{1, 2}));
}

TEST_F(BattleSyncTest, DefaultModeStallsOneShortHoldsBackAgainAndPlaysOutAfterTheHistoryCloses) {
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Default)));
  ServerNetworkVehicle* opponent = battle->oppCars()[0].get();
  StartRace();
  // Playing starts at tick 1, so five steps reach tick 5 and the remaining ones of the ten find no
  // tick 6. This is what brings about the stall.
  PushWorld(Batch({0, 1, 2, 3, 4, 5}));
  Tick(10);
  EXPECT_EQ(battle->currentRemoteTick(), 5);
  EXPECT_TRUE(battle->isWaitingForBuffer()) << "the next tick is missing: a stall";

  // Entry 0 is the batch's single world state and index 1 the opponent's place in it, so the
  // opponent alone is net-failed at tick 6.
  Protocol::WorldStateArrayProxy six = Batch({6});
  six.a[0]->a[1] = State(1, 6, true);
  PushWorld(six);
  // After a stall the hold-back applies afresh: the remote tick is 5 and the history ends at 6,
  // one ahead instead of the two required. Tick 7 supplies the second.
  Tick(3);
  EXPECT_EQ(battle->currentRemoteTick(), 5) << "one tick more is not enough after a stall";
  PushWorld(Batch({7}));
  Tick();
  EXPECT_EQ(battle->currentRemoteTick(), 6);
  EXPECT_TRUE(opponent->hasNetFail());
  // The remote tick still advances over the net-failed state. The opponent gets the flag but keeps
  // 1005 as its last state, and the next good state, 1007, clears the flag again.
  EXPECT_EQ(LastPlayed(opponent), 1005) << "a net-failed state is not handed on";
  Tick();
  EXPECT_EQ(battle->currentRemoteTick(), 7);
  EXPECT_FALSE(opponent->hasNetFail());
  EXPECT_EQ(LastPlayed(opponent), 1007);

  // Stalled again at 8; one more tick is not enough until the server closes the history.
  Tick();
  PushWorld(Batch({8}));
  Tick(2);
  EXPECT_EQ(battle->currentRemoteTick(), 7);
  // Closing marks the history as completed without adding a playable tick 9. Tick 8, held back
  // until now for want of a successor, is therefore played, and the remote tick stays at 8
  // afterwards.
  PushWorld(Closing(9));
  Tick();
  EXPECT_EQ(battle->currentRemoteTick(), 8) << "a closed history is played out without holding back";
  EXPECT_EQ(LastPlayed(opponent), 1008);
  Tick(3);
  EXPECT_EQ(battle->currentRemoteTick(), 8);
  EXPECT_TRUE(battle->raceHistory()->isCompleted());
}

TEST_F(BattleSyncTest, OpponentsAreHeldWhileLoadingAndThePlayerWithoutHistoryIsNetFailed) {
  // Player 2 joins later: its number is not below the participants at the start, so it has no history.
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Default)));
  auto joined = Player(2, false);
  PushAndWait("player_joined_event", *joined, [&] { return battle->oppCars().size() == 2; });
  // The world states carry three players, so the joined car's states do arrive. It ends up
  // net-failed because the history has no place for its number, not because data is missing.
  PushWorld(Batch({0, 1, 2, 3}, 3));
  // Ticks 0 to 3 already satisfy the hold-back, so the race not having started is the one thing
  // that keeps the remote tick at 0 here.
  Tick(4);
  EXPECT_EQ(battle->currentRemoteTick(), 0) << "nothing is played before the race starts";
  StartRace();
  Tick();
  EXPECT_EQ(battle->currentRemoteTick(), 1);
  EXPECT_FALSE(battle->oppCars()[0]->hasNetFail());
  EXPECT_TRUE(battle->oppCars()[1]->hasNetFail());
}

// ---- the realtime mode ----

TEST_F(BattleSyncTest, RealtimeModePlaysOnceTheBufferIsFullAndWaitsForItToFillAgainWhenDry) {
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Realtime)));
  ServerNetworkVehicle* opponent = battle->oppCars()[0].get();
  EXPECT_EQ(battle->worldStateBuffer()->capacity(), 2);
  StartRace();
  PushWorld(Batch({4}));
  Tick(3);
  EXPECT_EQ(LastPlayed(opponent), -1) << "one state is not a full buffer";
  // Tick 4 is already waiting, so 6 and 5 make three states for two places. The oldest, 4, is
  // pushed out unplayed, and the next step starts with 5.
  PushWorld(Batch({6, 5}));
  EXPECT_EQ(battle->worldStateBuffer()->ticks(), (std::vector<int>{5, 6}));
  Tick();
  EXPECT_EQ(LastPlayed(opponent), 1005);
  // Tick 5 has just been played and is dropped as stale, while 9 is accepted although 7 and 8 are
  // absent. Unlike the default mode's history, this buffer needs order but no unbroken sequence.
  PushWorld(Batch({5, 9}));  // 5 is stale now
  EXPECT_EQ(battle->worldStateBuffer()->ticks(), (std::vector<int>{6, 9}));
  Tick();
  EXPECT_EQ(LastPlayed(opponent), 1006);
  Tick();
  EXPECT_EQ(LastPlayed(opponent), 1009) << "the gap is skipped";
  // These steps find the buffer empty, which puts the battle back to waiting for a full one. Tick
  // 10 alone therefore stays unplayed until 11 arrives, and then 10 is played first.
  Tick(2);  // dry
  PushWorld(Batch({10}));
  Tick(2);
  EXPECT_EQ(LastPlayed(opponent), 1009) << "after running dry the buffer must fill again";
  PushWorld(Batch({11}));
  Tick();
  EXPECT_EQ(LastPlayed(opponent), 1010);
  EXPECT_TRUE(Confirmations().empty()) << "the realtime mode confirms nothing";
}

// ---- the send step ----

TEST_F(BattleSyncTest, TheInterruptionFlagIsSetOnTheEleventhStepWithoutAWorldStateAndClearedAfterOne) {
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Default)));
  // Fifteen steps would be more than enough to raise the flag in a running race, so this shows
  // that steps taken while loading do not count towards it.
  Tick(15);
  EXPECT_FALSE(battle->isConnectionInterrupted()) << "never while loading";
  StartRace();
  PushWorld(Batch({0}));
  // With tick 0 just received, ten steps must leave the flag down. The single step after the loop
  // is the eleventh and raises it, so the two checks together pin the exact limit.
  for (int step = 1; step <= 10; ++step) {
    Tick();
    EXPECT_FALSE(battle->isConnectionInterrupted()) << step;
  }
  Tick();
  EXPECT_TRUE(battle->isConnectionInterrupted());
  PushWorld(Batch({1}));
  EXPECT_TRUE(battle->isConnectionInterrupted()) << "cleared by the next step, not by the arrival";
  Tick();
  EXPECT_FALSE(battle->isConnectionInterrupted());
  // The result clears it as well.
  Tick(12);
  EXPECT_TRUE(battle->isConnectionInterrupted());
  // The flag is up again after twelve silent steps. The reward moves the battle to ResultReceived,
  // and as with a world state, the flag is checked after one further step.
  PushAndWait("battle_reward_event", Protocol::BattleRewardProxy{},
              [&] { return battle->battleState() == BattleState::ResultReceived; });
  Tick();
  EXPECT_FALSE(battle->isConnectionInterrupted());
}

TEST_F(BattleSyncTest, AfterTheResultTheOwnCarSendsUntilATickBeyondTheFinishTickIsAcknowledged) {
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Default)));
  ServerNetworkVehicle* own = battle->playerCar();
  Tick(3);
  EXPECT_EQ(battle->currentLocalTick(), 0) << "nothing is sent before the race starts";
  StartRace();
  // The local tick is the number of the next state to build: twenty steps queue ticks 0 to 19 and
  // leave the counter at 20.
  Tick(20);
  EXPECT_EQ(battle->currentLocalTick(), 20);
  EXPECT_EQ(own->queuedTicks().back(), 19);
  ride.finish.Invoke();
  EXPECT_EQ(battle->battleState(), BattleState::LocalPlayerFinished);
  // The finish tick becomes 21. Acknowledging 18 lies below it, so sending goes on to 23;
  // acknowledging 21 only equals it, so sending goes on to 25; 22 is beyond it and the counter
  // stays at 25.
  battle->SetFinishPlayerTick(battle->currentLocalTick() + 1);  // 21
  Ack(18);
  Tick(3);
  EXPECT_EQ(battle->currentLocalTick(), 23);
  Ack(21);
  Tick(2);
  EXPECT_EQ(battle->currentLocalTick(), 25) << "an acknowledgement of the finish tick itself is not beyond it";
  Ack(22);
  Tick(3);
  EXPECT_EQ(battle->currentLocalTick(), 25);
  // With the counter stopped at 25, tick 24 is the last state built. The test searches the
  // server's recorded "a" messages for it, because the counter by itself does not show that
  // anything arrived.
  ASSERT_TRUE(server.WaitFor(
      [](const auto& records) {
        for (const auto& r : records)
          if (r.kind == eng::net::ServerRecord::Kind::Extension && r.command == "a") {
            for (const auto& s : Protocol::CarStateArrayProxy(r.params).a)
              if (s->t == 24) return true;
          }
        return false;
      },
      std::chrono::seconds(5)))
      << "the own states went to the server";
}

TEST_F(BattleSyncTest, DisabledModeBuildsTheOwnStatesWithoutSendingAndIgnoresWorldStatesAndJoins) {
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Disabled)));
  StartRace();
  PushWorld(Batch({0, 1, 2, 3}));
  // The join is pushed without a condition to wait for, since nothing is expected to change.
  // Settling gives it time to arrive before the checks below.
  server.Push(session, "player_joined_event", kvserver::WritePayload(*Player(5, false)));
  Settle();
  Tick(25);
  EXPECT_EQ(battle->currentLocalTick(), 25);
  EXPECT_FALSE(battle->playerCar()->queuedTicks().empty()) << "the states are built for the drift scoring";
  EXPECT_FALSE(battle->isConnectionInterrupted());
  EXPECT_EQ(battle->currentRemoteTick(), 0);
  EXPECT_EQ(LastPlayed(battle->oppCars()[0].get()), -1);
  EXPECT_EQ(battle->oppCars().size(), 1u);
  EXPECT_EQ(server.Count(eng::net::ServerRecord::Kind::Extension, "a"), 0u);
  EXPECT_TRUE(Confirmations().empty());
}

// ---- participants, pickups, refusal, tear-down ----

TEST_F(BattleSyncTest, JoinsAndLeavesSpawnAndRemoveCarsAndPickupsFollowTheServer) {
  SyncLogCapture log;
  // Three participants with the own number 1 leave 0 and 2 as opponents. After 3 joins and 0
  // leaves, the list holds 2 and 3, so its front becomes 2.
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Default, 3, 1)));
  EXPECT_EQ(battle->playerCar()->playerNum(), 1);
  ASSERT_EQ(battle->oppCars().size(), 2u);
  EXPECT_EQ(battle->oppCars()[0]->playerNum(), 0);
  auto joined = Player(3, false);
  PushAndWait("player_joined_event", *joined, [&] { return battle->oppCars().size() == 3; });
  EXPECT_NEAR(ride.CarOf(3)->transform()->position().y, TestBattleRide::SpawnPoint(3).y - 1000.0f, 0.1f);
  PushAndWait("player_left_event", *Player(0, false), [&] { return battle->oppCars().size() == 2; });
  EXPECT_EQ(ride.destroyed, (std::vector<int>{0}));
  EXPECT_EQ(battle->oppCars()[0]->playerNum(), 2);

  auto drop = [](int id, int dictId, float x) {
    return Protocol::OnTrackDropSpawnedProxy(id, dictId, std::make_shared<Protocol::Vector3Proxy>(x, 0.0f, 0.0f), 5000);
  };
  Protocol::CurrentBattleStateProxy ready;
  // Pickups already on the track arrive with the ready response. Both share dictId 4, so the two
  // entries show that pickups are keyed by their own id.
  ready.activeOnTrackDrop = {std::make_shared<Protocol::OnTrackDropSpawnedProxy>(drop(1, 4, 1)),
                             std::make_shared<Protocol::OnTrackDropSpawnedProxy>(drop(2, 4, 2))};
  PushAndWait("ready_to_battle_response", ready, [&] { return battle->GetActiveDrops().size() == 2; });
  eng::GameObject* first = battle->GetActiveDrops().at(1).get();
  // The repeated id 1 comes with another dictId and position. The number of pickups does not
  // change, so the logged error is the only sign to wait for before checking that nothing was
  // replaced.
  PushAndWait("drop_spawned_event", drop(1, 9, 30), [&] { return log.HasErrorWith("drop 1 is already"); });
  EXPECT_EQ(ride.dropsSpawned, 2) << "a second drop 1 is not placed";
  EXPECT_EQ(battle->GetActiveDrops().at(1).get(), first) << "the first pickup is kept";
  PushAndWait("drop_spawned_event", drop(3, 4, 3), [&] { return battle->GetActiveDrops().size() == 3; });
  PushAndWait("drop_removed_event", Protocol::OnTrackDropRemovedProxy(1, 4, 0),
              [&] { return battle->GetActiveDrops().size() == 2; });
  Tick();  // the destroy is carried out at the end of the frame
  // The remaining pickups 2 and 3 both have dictId 4, so an object of that name must still be in
  // the world after pickup 1 is destroyed.
  EXPECT_EQ(world.Find("drop 4") != nullptr, true) << "the other pickups stay";
  server.Push(session, "drop_removed_event", kvserver::WritePayload(Protocol::OnTrackDropRemovedProxy(7, 4, 0)));
  Settle();
  EXPECT_EQ(battle->GetActiveDrops().size(), 2u) << "an unknown drop id changes nothing";
}

TEST_F(BattleSyncTest, ABattleWithoutATickRateIsRefusedAndTheRideGoesBackToTheGarage) {
  // Both values go through the same battle manager, and each refusal sends the ride to the garage
  // once, hence two exits in all after the loop.
  for (int ticksPerSec : {0, -5}) {
    SyncLogCapture log;
    EXPECT_FALSE(battle->Initialize(Battle(NetworkMode::Default, 2, 0, ticksPerSec)));
    EXPECT_FALSE(battle->initialized());
    EXPECT_TRUE(ride.cars.empty());
    EXPECT_EQ(log.Count(eng::LogType::Error, "ServerBattleManager.Initialize: battle refused, ticksPerSec = " +
                                                 std::to_string(ticksPerSec)),
              1);
  }
  EXPECT_EQ(ride.exitsToGarage, 2);
  EXPECT_EQ(manager->protocol().raceStartEvent().onGetResponce().count(), 0u);
}

TEST_F(BattleSyncTest, TearDownStopsTheTicksAndLeavesEveryEvent) {
  // The world state event may have other subscribers, so its count is compared with this starting
  // value, while the events checked against zero are expected to have none left.
  const std::size_t worldHandlers = manager->protocol().worldStateEvent().onGetResponce().count();
  ASSERT_TRUE(battle->Initialize(Battle(NetworkMode::Default)));
  EXPECT_EQ(manager->protocol().worldStateEvent().onGetResponce().count(), worldHandlers + 1);
  EXPECT_EQ(ride.finish.count(), 1u);
  StartRace();
  Tick(2);
  // Deactivating the object is the tear-down. The local tick is read right after it, so any later
  // step that still reached the battle would show as a difference.
  battle->gameObject()->SetActive(false);
  const int local = battle->currentLocalTick();
  Tick(5);
  EXPECT_EQ(battle->currentLocalTick(), local);
  EXPECT_EQ(manager->protocol().worldStateEvent().onGetResponce().count(), worldHandlers);
  EXPECT_EQ(manager->protocol().raceStartEvent().onGetResponce().count(), 0u);
  EXPECT_EQ(manager->protocol().battleRewardEvent().onGetResponce().count(), 0u);
  EXPECT_EQ(manager->protocol().onTrackDropSpawnedEvent().onGetResponce().count(), 0u);
  EXPECT_EQ(ride.finish.count(), 0u);
}

}  // namespace
}  // namespace game::test
