// The automatic reconnect after an idle or unknown loss, on the loopback test server and the
// scheduler's manual real clock: the back-off series, canContinueBattle in and out of a ride (the
// server's answer passed on), the login it makes, and late events of a failed attempt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/online/connection/connection_test_support.h"

namespace game::test {
namespace {

using eng::net::LoginDecision;
using State = ReconnectAndLoginSequence::SequenceState;

class ReconnectTest : public ConnectionTest {
 public:
  ReconnectTest() {
    ServeUserState();
    neighbours.dictionaryLoadsAtOnce = true;
    manager->onReconnectAndLoginSuccess().Add(eng::HandlerKey::Of("t-reconnected"), [this](bool canContinue) {
      outcomes.push_back(std::string("reconnected ") + (canContinue ? "continue" : "leave"));
    });
    AnswerClientInit(false);
    server.SetLoginRule([this](const eng::net::LoginAttempt& a) {
      logins.push_back({a.userName, a.password});
      return refuseLogins ? LoginDecision::Refuse(9, "busy") : LoginDecision::Accept();
    });
  }
  void AnswerClientInit(bool canContinueBattle) {
    Protocol::CanContinueBattleProxy answer(canContinueBattle);
    server.SetReply("client_initialized_request",
                    eng::net::ScriptedReply::Canned(*answer.toServerObject(), {}, "client_initialized_response"));
  }
  /// Logs in, then the server ends the session as idle; returns once the reconnect has started.
  void LoseAfterLogin() {
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.back(), "success");
    // The first login's client-initialised answer is in before the loss (else the reconnect's own
    // request would wait for it to time out).
    ASSERT_TRUE(PumpUntil([&] { return !manager->protocol().clientInitFinishedRequest().isWaitingForResponce(); }));
    server.DisconnectSession(server.openSessions().at(0), "idle");
    ASSERT_TRUE(PumpUntil([&] { return outcomes.back() == "lost idle"; }));
    Advance(1.05);
    ASSERT_NE(manager->reconnectSequence(), nullptr);
  }

  /// User name and password of every login, in order.
  std::vector<std::pair<std::string, std::string>> logins;
  bool refuseLogins = false;
};

TEST_F(ReconnectTest, FailedAttemptsBackOffTwoThreeFourFiveThenByFivesUpToThirtyForEver) {
  LoseAfterLogin();
  refuseLogins = true;
  ReconnectAndLoginSequence* reconnect = manager->reconnectSequence();
  std::vector<float> delays;
  for (int failure = 0; failure < 10; ++failure) {
    const int attempt = reconnect->attempts();
    ASSERT_TRUE(PumpUntil([&] { return reconnect->currentState() == State::WAITING_TO_CONNECT; }));
    EXPECT_EQ(reconnect->lastErrorString(), "Login error: busy");
    const float delay = reconnect->waitingToReconnectTimeout();
    delays.push_back(delay);
    Advance(delay - 0.15);
    EXPECT_EQ(reconnect->currentState(), State::WAITING_TO_CONNECT) << "not before the delay";
    Advance(0.2);
    EXPECT_GT(reconnect->attempts(), attempt);
    EXPECT_EQ(manager->reconnectSequence(), reconnect) << "it never gives up";
  }
  EXPECT_EQ(delays, (std::vector<float>{2, 3, 4, 5, 10, 15, 20, 25, 30, 30}));
  EXPECT_FALSE(manager->isConnected());
  EXPECT_EQ(neighbours.pauses, std::vector<bool>{true});
  // The server takes logins again: the next attempt succeeds.
  refuseLogins = false;
  ASSERT_TRUE(PumpUntil([&] { return outcomes.back().starts_with("reconnected"); }));
  EXPECT_EQ(manager->reconnectSequence(), nullptr);
  EXPECT_TRUE(manager->isConnected());
}

TEST(ReconnectTables, CanContinueBattleIsSentFromTheRideAndTheServersAnswerIsPassedOn) {
  struct Case {
    bool riding;
    bool serverAnswer;
  };
  for (const Case& c : std::vector<Case>{{true, true}, {true, false}, {false, false}}) {
    SCOPED_TRACE(std::string(c.riding ? "riding" : "in the garage") + (c.serverAnswer ? ", may go on" : ", may not"));
    struct T : ReconnectTest {
      void TestBody() override {}
    } t;
    t.neighbours.riding = c.riding;
    t.AnswerClientInit(c.serverAnswer);
    t.LoseAfterLogin();
    ASSERT_TRUE(t.PumpUntil([&] { return t.outcomes.back().starts_with("reconnected"); }));
    EXPECT_EQ(t.outcomes.back(), std::string("reconnected ") + (c.serverAnswer ? "continue" : "leave"));
    std::vector<bool> sent;
    for (const auto& r : t.server.records())
      if (r.kind == eng::net::ServerRecord::Kind::Extension && r.command == "client_initialized_request")
        sent.push_back(r.params.GetBool("canContinueBattle"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0]) << "the first login never continues a battle";
    EXPECT_EQ(sent[1], c.riding);
    EXPECT_EQ(t.neighbours.reconnectStates.size(), 1u);
    EXPECT_EQ(t.neighbours.reconnectSuccesses, std::vector<bool>{c.serverAnswer});
    // The first login carries the identity's password; the reconnect's carries none.
    const std::string user = t.neighbours.identityUserId;
    EXPECT_EQ(t.logins, (std::vector<std::pair<std::string, std::string>>{{user, "secret"}, {user, ""}}));
    EXPECT_EQ(t.server.openSessions().size(), 1u) << "the lost client is gone";
  }
}

TEST_F(ReconnectTest, ALossDuringTheReconnectIsItsOwnAndAStaleAttemptDoesNothing) {
  LoseAfterLogin();
  ReconnectAndLoginSequence* reconnect = manager->reconnectSequence();
  // The first reconnect attempt logs in, then its connection goes before the account state comes.
  server.SetReply("user_state_request", eng::net::ScriptedReply::None());
  ASSERT_TRUE(PumpUntil([&] { return reconnect->currentState() == State::GETTING_USER_DATA; }));
  const std::size_t eventsBefore = outcomes.size();
  for (int session : server.openSessions()) server.CloseAbruptly(session);
  ASSERT_TRUE(PumpUntil([&] { return reconnect->currentState() == State::WAITING_TO_CONNECT; }));
  EXPECT_EQ(reconnect->lastErrorString(), "Connection lost during reconnect.");
  EXPECT_EQ(outcomes.size(), eventsBefore) << "the manager raises nothing for the sequence's own losses";
  // The lost attempt's account-state request stays open until its 7 s time-out: later attempts
  // are refused until then and retry; that time-out itself starts no extra wait. Then one succeeds.
  ServeUserState();
  Advance(1.9);
  EXPECT_EQ(reconnect->currentState(), State::WAITING_TO_CONNECT);
  for (int i = 0; i < 400 && !outcomes.back().starts_with("reconnected"); ++i) {
    Advance(0.1);
    for (int j = 0; j < 5; ++j) {
      world.StepFrame(0.0f, 0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_TRUE(outcomes.back().starts_with("reconnected"));
  Advance(10.0);
  Settle();
  EXPECT_TRUE(manager->isConnected());
  EXPECT_EQ(outcomes.back(), "reconnected leave");
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "reconnected leave"), 1);
}

TEST_F(ReconnectTest, NoSecondAttemptStartsWhileTheReconnectRuns) {
  LoseAfterLogin();
  eng::net::GameClient* client = manager->serverInstance();
  manager->ConnectAndLogin(true);
  EXPECT_EQ(manager->serverInstance(), client);
  EXPECT_FALSE(manager->isConnectingToServer());
}

}  // namespace
}  // namespace game::test
