// The server's forced reconnect: the target host (the same, or the next one wrapping), waiting for
// the end of a ride unless it is immediate, and the director's garage-or-reload afterwards.
#include "game/online/connection/reconnect_event_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/online/connection/connection_test_support.h"

namespace game::test {
namespace {

// Stands in for the app's states. Only the ride flag and the change event matter here, and the
// test drives both through Enter.
struct FakeStates : IAppStateWatch {
  bool isInRideState() const override { return inRide; }
  eng::Event<>& onEnterToNewState() override { return entered; }
  // The flag is set before the event fires, so a handler that asks isInRideState during the event
  // already sees the new state.
  void Enter(bool ride) {
    inRide = ride;
    entered.Invoke();
  }
  bool inRide = false;
  eng::Event<> entered;
};

struct ForcedCase {
  std::string name;
  bool immediate;
  bool toAnotherServer;
  bool inRide;
  std::string target;
};

TEST(ForcedReconnect, GoesToTheTargetHostAfterTheRideUnlessImmediate) {
  const std::vector<ForcedCase> cases = {
      {"same host, in the garage", false, false, false, "b"},
      {"next host wraps to the first", false, true, false, "a"},
      {"during a ride it waits for a state that is not a ride", false, false, true, "b"},
      {"immediate does not wait for the ride", true, true, true, "a"},
  };
  // The fourth case keeps inRide true to its end, so it can pass only if an immediate event really
  // ignores the ride.
  for (const ForcedCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFixture t;
    t.ServeUserState();
    t.neighbours.dictionaryLoadsAtOnce = true;
    // With "b" as the sole host, each case logs in there, whatever the target will be. In the
    // later list "b" is last, so the next host wraps round to "a".
    t.neighbours.hosts = {t.Host("b")};
    FakeStates states;
    states.inRide = c.inRide;
    ReconnectEventController forced(*t.manager, t.neighbours, states, t.neighbours);
    forced.Initialize();
    t.manager->ConnectAndLogin(true);
    ASSERT_TRUE(t.PumpUntil([&] { return !t.outcomes.empty(); }));
    t.neighbours.hosts = {t.Host("a"), t.Host("b")};  // the cluster as the forced choice sees it
    eng::net::TypedObject event;
    event.PutBool("immediate", c.immediate);
    event.PutBool("toAnotherServer", c.toAnotherServer);
    t.server.Push(t.server.openSessions().at(0), "force_reconnect_event", event);
    // The target is chosen as soon as the event arrives, even during a ride; only acting on it
    // waits.
    ASSERT_TRUE(t.PumpUntil([&] { return t.neighbours.forcedHost.has_value(); }));
    EXPECT_EQ(t.neighbours.forcedHost->id, c.target);
    if (c.inRide && !c.immediate) {
      t.Advance(1.0);
      t.Settle();
      EXPECT_TRUE(forced.isWaitingForRideEnd());
      EXPECT_TRUE(t.manager->isConnected()) << "nothing happens during the ride";
      // The event fires but isInRideState stays true, so a controller that reacted to any state
      // change would fail here.
      states.Enter(true);  // one ride state to another
      t.Advance(1.0);
      EXPECT_TRUE(forced.isWaitingForRideEnd());
      states.Enter(false);
      EXPECT_FALSE(forced.isWaitingForRideEnd());
    }
    // PumpUntil never moves real time, so real-time delays need this step. 0.25 s runs as three
    // frames of 0.1 s.
    t.Advance(0.25);
    ASSERT_TRUE(t.PumpUntil([&] { return t.neighbours.forcedGoToGarageOrReload == 1; }));
    EXPECT_EQ(t.manager->currentLoginHostParams().id, c.target);
    EXPECT_FALSE(t.neighbours.forcedHost.has_value()) << "the target is cleared after the success";
    EXPECT_TRUE(t.manager->isConnected());
    EXPECT_EQ(t.manager->reconnectSequence(), nullptr) << "the manual disconnect starts no automatic reconnect";
  }
}

}  // namespace
}  // namespace game::test
