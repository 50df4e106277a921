// The connection manager: refusing a second attempt, the failed-host accounting, the send rules
// (UDP only when asked, initialised and enabled), a failed UDP init, and what a loss does after a
// login (idle and unknown: pause and reconnect 1 s later; other reasons: nothing more).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/online/connection/connection_test_support.h"

namespace game::test {
namespace {

using eng::net::LoginDecision;
using eng::net::ServerRecord;

// Drives the connection manager against the test server and checks three things: the outcomes it
// reports, the host and client state it keeps, and the requests that reach the server. Each
// fixture test starts an attempt, pumps frames until the expected outcome or request has come, and
// then reads the state. The two table tests build a FreshFixture per row instead, so failed hosts,
// outcomes and sessions of one row cannot leak into the next.
class ServerManagerTest : public ConnectionTest {
 public:
  ServerManagerTest() {
    ServeUserState();
    neighbours.dictionaryLoadsAtOnce = true;
  }
  /// Logs in on the current host choice and waits for the outcome.
  void LogIn() {
    // Outcomes may already hold the entry of an earlier failed attempt, so the wait is for growth
    // of the list; a wait for a non-empty list would return at once.
    const std::size_t before = outcomes.size();
    manager->ConnectAndLogin(false);
    ASSERT_TRUE(PumpUntil([&] { return outcomes.size() > before; }));
    ASSERT_EQ(outcomes.back(), "success");
  }
  // Counts arrivals over UDP only. The tests first wait until SentCount has seen the command, so a
  // 0 here means it came by another transport, not that it is still on its way.
  std::size_t UdpRequests(const std::string& command) const {
    std::size_t n = 0;
    for (const auto& r : server.records())
      n += r.kind == ServerRecord::Kind::Extension && r.command == command && r.transport == eng::net::Transport::Udp;
    return n;
  }
};

TEST_F(ServerManagerTest, ASecondAttemptIsRefusedWhileAHostIsChosenOrAnAttemptRuns) {
  // With the host choice held, the manager stays in its choosing state until the test runs the
  // callback, which gives the second call a fixed point to fall on.
  neighbours.holdHostChoice = true;
  manager->ConnectAndLogin(true);
  EXPECT_TRUE(manager->isChoosingHost());
  manager->ConnectAndLogin(true);  // the hosts file is still on its way
  EXPECT_EQ(neighbours.failedHostsAsked.size(), 1u) << "no second download";
  // Moved into a local so that the test can call it twice: once as the real answer and once as a
  // late duplicate.
  auto choose = std::move(neighbours.pendingHostCallback);
  choose(Host("host-a"));
  EXPECT_TRUE(manager->isConnectingToServer());
  eng::net::GameClient* client = manager->serverInstance();
  manager->ConnectAndLogin(true);
  EXPECT_EQ(manager->serverInstance(), client) << "the running attempt keeps its client";
  choose(Host("host-b"));  // a late second answer of the host choice does nothing
  EXPECT_EQ(manager->currentLoginHostParams().id, "host-a");
  ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
  // The whole list is compared, so a refused call or the late host answer would also fail the test
  // by reporting an outcome of its own.
  EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
}

// Each row is a series of failed logins on one manager, and allFailed[i] says whether failure i
// was reported as the one that used up the cluster.
TEST(ServerManagerTables, FailedHostsAreCountedAgainstTheCluster) {
  struct Case {
    std::string name;
    bool customHost;
    std::vector<std::string> hostIds;  // one failed attempt each
    std::vector<bool> allFailed;
  };
  // The last row traced: a fails (one of two, false), b fails (both, true) and the count starts
  // over; a fails (false), a fails again and is still one distinct host (false), then b completes
  // the pair (true).
  const std::vector<Case> cases = {
      {"custom host without a hosts file", true, {"custom"}, {true}},
      {"empty host id", false, {"", ""}, {false, false}},
      {"every host of two once, then the count starts again", false, {"a", "b", "a", "a", "b"},
       {false, true, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFixture t;
    t.server.SetLoginRule([](const eng::net::LoginAttempt&) { return LoginDecision::Refuse(1, "no"); });
    std::vector<bool> got;
    for (const std::string& id : c.hostIds) {
      // Just one host is on offer for each attempt, so the row alone decides which id fails.
      if (c.customHost) t.UseCustomHost(t.Host(id));
      else t.neighbours.hosts = {t.Host(id)};
      // Cleared so that the wait below sees this attempt's outcome and not the previous one's.
      t.outcomes.clear();
      t.manager->ConnectAndLogin(false);
      ASSERT_TRUE(t.PumpUntil([&] { return !t.outcomes.empty(); }));
      got.push_back(t.outcomes.back().ends_with("(all)"));
      EXPECT_EQ(t.manager->failedLoginHostParams()->id, id);
    }
    EXPECT_EQ(got, c.allFailed);
    if (!c.customHost && c.hostIds.back().empty()) {
      EXPECT_TRUE(t.manager->allFailedHostsIds().empty());
    }
  }
}

TEST_F(ServerManagerTest, ASuccessEmptiesTheFailedListButKeepsTheFailedHost) {
  server.SetLoginRule([](const eng::net::LoginAttempt& a) {
    // The session number tells the attempts apart: the first is refused and later ones are
    // accepted.
    return a.session == 1 ? LoginDecision::Refuse(1, "no") : LoginDecision::Accept();
  });
  // With b still untried, the failure of a does not use up the cluster, so the outcome below
  // carries no "(all)" ending.
  neighbours.hosts = {Host("a"), Host("b")};
  manager->ConnectAndLogin(true);
  ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes.back(), "Login error: no");
  EXPECT_EQ(manager->allFailedHostsIds(), std::vector<std::string>{"a"});
  LogIn();
  EXPECT_TRUE(manager->allFailedHostsIds().empty());
  ASSERT_TRUE(manager->failedLoginHostParams().has_value());
  EXPECT_EQ(manager->failedLoginHostParams()->id, "a");
  EXPECT_EQ(neighbours.failedHostsAsked.back()->id, "a") << "the host choice is told the failed host";
  EXPECT_EQ(server.openSessions().size(), 1u) << "the failed attempt's client was closed";
}

TEST_F(ServerManagerTest, RequestsGoOnlyWhenLoggedInAndUdpOnlyWhenAskedInitialisedAndEnabled) {
  eng::net::TypedObject none;
  manager->SendRequest("probe_request", none, false);  // no client yet: dropped
  LogIn();
  // LogIn returns on the success outcome alone. The first row expects UDP, so without this wait
  // its result would depend on timing.
  ASSERT_TRUE(PumpUntil([&] { return manager->udpWasInitializedSuccessfull(); }));
  struct Case {
    bool enabled;
    bool askUdp;
    bool overUdp;
  };
  const std::vector<Case> cases = {{true, true, true}, {true, false, false}, {false, true, false}};
  int n = 0;
  for (const Case& c : cases) {
    // A command of its own per row (probe_0_request and so on) makes both counts start at zero.
    const std::string command = "probe_" + std::to_string(n++) + "_request";
    manager->SetUDPEnabled(c.enabled);
    manager->SendRequest(command, none, c.askUdp);
    ASSERT_TRUE(PumpUntil([&] { return SentCount(command) > 0; })) << command;
    EXPECT_EQ(UdpRequests(command), c.overUdp ? 1u : 0u) << command;
  }
  // Checked last, so a request that was kept back for the login instead of dropped would have had
  // the time of three later requests to arrive.
  EXPECT_EQ(SentCount("probe_request"), 0u);
}

TEST_F(ServerManagerTest, AFailedUdpInitSwitchesUdpOffOnceAndRequestsUseTcp) {
  UseCustomHost(Host("no-udp", 0));
  LogIn();
  ASSERT_TRUE(PumpUntil([&] { return SentCount("set_udp_enabled_request") > 0; }));
  // The wait above ends at the first request; settling gives a repeated one the chance to show up
  // before the count.
  Settle();
  EXPECT_EQ(SentCount("set_udp_enabled_request"), 1u);
  EXPECT_FALSE(manager->IsUDPEnabled());
  EXPECT_FALSE(manager->udpWasInitializedSuccessfull());
  manager->SendRequest("probe_request", {}, true);
  ASSERT_TRUE(PumpUntil([&] { return SentCount("probe_request") > 0; }));
  EXPECT_EQ(UdpRequests("probe_request"), 0u);
}

TEST(ServerManagerTables, ALossAfterLoginReconnectsOnlyForIdleAndUnknown) {
  struct Case {
    std::string reason;  // "" = the socket closed without a word
    bool reconnects;
  };
  const std::vector<Case> cases = {{"idle", true}, {"", true}, {"kick", false}, {"ban", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    FreshFixture t;
    t.ServeUserState();
    t.neighbours.dictionaryLoadsAtOnce = true;
    int reconnects = 0;
    // The callback only counts here, so no new login follows and the pauses and losses below
    // belong to the one loss.
    t.manager->onReconnectDue = [&] { ++reconnects; };
    t.manager->ConnectAndLogin(true);
    ASSERT_TRUE(t.PumpUntil([&] { return !t.outcomes.empty(); }));
    const auto sessions = t.server.openSessions();
    ASSERT_EQ(sessions.size(), 1u);
    if (c.reason.empty()) t.server.CloseAbruptly(sessions[0]);
    else t.server.DisconnectSession(sessions[0], c.reason);
    ASSERT_TRUE(t.PumpUntil([&] { return t.outcomes.size() > 1; }));
    const std::string expectedReason = c.reason.empty() ? "unknown" : c.reason;
    EXPECT_EQ(t.outcomes.back(), "lost " + expectedReason);
    EXPECT_FALSE(t.manager->isConnected());
    // The two steps bracket the 1 s delay: nothing is due after 0.9 s, and the reconnect is due
    // once 1.1 s have passed.
    t.Advance(0.9);
    EXPECT_EQ(reconnects, 0);
    t.Advance(0.2);
    EXPECT_EQ(reconnects, c.reconnects ? 1 : 0);
    // The pause and the loss notice go with the reconnect: one of each for idle and unknown, none
    // for kick and ban, although all four rows report the loss as an outcome.
    EXPECT_EQ(t.neighbours.pauses, c.reconnects ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_EQ(t.neighbours.connectionLosses.size(), c.reconnects ? 1u : 0u);
  }
}

}  // namespace
}  // namespace game::test
