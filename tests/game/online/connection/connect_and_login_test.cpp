// One connect-and-login attempt through the connection manager against a loopback test server: the
// happy path in both arrival orders, each failure reason once (late outcomes ignored), and the
// out-of-date client that fails before connecting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/game/online/connection/connection_test_support.h"

namespace game::test {
namespace {

using eng::net::LoginDecision;
using eng::net::ServerRecord;

class ConnectAndLoginTest : public ConnectionTest {};

TEST_F(ConnectAndLoginTest, LogsInInEitherArrivalOrderWithOneSuccess) {
  // Both rounds share one manager and server, so the lists filled by the neighbours are emptied at
  // the start of each round and the connection is closed at its end.
  for (const bool dictionaryFirst : {true, false}) {
    SCOPED_TRACE(dictionaryFirst ? "dictionary first" : "account state first");
    server.SetLoginRule([](const eng::net::LoginAttempt&) {
      return LoginDecision::Accept(LoginData("https://127.0.0.1/dict/client_dict.json"));
    });
    ServeUserState();
    neighbours.dictionaryLoadsAtOnce = dictionaryFirst;
    outcomes.clear();
    neighbours.initialStates.clear();
    neighbours.dictionaryUrls.clear();
    eng::LogCapture log;

    manager->ConnectAndLogin(true);
    EXPECT_TRUE(manager->isConnectingToServer());
    // In this order the client has already reported itself initialized while the dictionary is
    // still outstanding. Only after checking that no outcome exists yet does the test raise the
    // loaded event by hand, which completes the login.
    if (!dictionaryFirst) {
      ASSERT_TRUE(PumpUntil([&] { return SentCount("client_initialized_request") > 0; }));
      Settle();
      EXPECT_TRUE(outcomes.empty()) << "the state alone does not finish the login";
      neighbours.onLoadDictionaries().Invoke();
    }
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    // After the login the client opened UDP.
    ASSERT_TRUE(PumpUntil([&] { return manager->udpWasInitializedSuccessfull(); }));
    EXPECT_TRUE(manager->IsUDPEnabled());
    Settle();
    // Running the clock on by 20 seconds shows that no time-out left over from the attempt adds a
    // second outcome; the failure cases below need at most 16 seconds to trip one.
    Advance(20.0);
    EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
    ASSERT_EQ(neighbours.initialStates.size(), 1u);
    EXPECT_EQ(neighbours.initialStates[0]->id, 42);
    // The login data named a .json address, but the dictionary is requested under the .gzip one.
    EXPECT_EQ(neighbours.dictionaryUrls, std::vector<std::string>{"https://127.0.0.1/dict/client_dict.gzip"});
    EXPECT_TRUE(manager->isConnected());
    EXPECT_FALSE(manager->isConnectingToServer());
    EXPECT_EQ(neighbours.successHostIds.back(), "host-a");

    // The login carried the protocol version and an empty social token; the password is the identity's.
    std::vector<ServerRecord> logins;
    // The server keeps its records across rounds, so the last login is the one belonging to this
    // round.
    for (const auto& r : server.records())
      if (r.kind == ServerRecord::Kind::Login) logins.push_back(r);
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().command, "player-0001");
    EXPECT_EQ(logins.back().params.GetInt("protocol_version"), 15);
    EXPECT_EQ(logins.back().params.GetString("fb_token"), std::optional<std::string>(""));
    // The user id is the login name: the logs show it masked only.
    EXPECT_TRUE(log.Contains("Login Succes! User="));
    EXPECT_EQ(log.Count("player-0001"), 0);
    manager->Disconnect();
    Settle();
  }
}

TEST_F(ConnectAndLoginTest, DictionaryAddressSwapsOnlyAJsonEnding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://h/d/dict.json", "https://h/d/dict.gzip"},
      {"https://h/d/dict.gzip", "https://h/d/dict.gzip"},
      {"https://h/d/dict.json.bak", "https://h/d/dict.json.bak"},
      {"json", "json"},
      {"", ""},
  };
  // The swap needs the full ending ".json": the bare word "json", a ".json" in the middle of a
  // name and an empty address all come back unchanged.
  for (const auto& [in, out] : cases) EXPECT_EQ(ConnectAndLoginSequence::DictionaryAddress(in), out) << in;
}

/// One failure: how the server and the neighbours are set up, what the test does once the attempt
/// runs, and the reason expected.
struct FailureCase {
  std::string name;
  std::function<void(ConnectionTest&)> setUp;
  // Left null when the set-up alone leads to the failure, as with a refused login.
  std::function<void(ConnectionTest&)> during;
  std::string reason;
};

// A plain test without a fixture of its own, because each case builds one. The cases follow the
// course of an attempt: version check, connection, login, then the dictionary and the account
// state.
TEST(ConnectAndLoginFailures, EachFailureGivesItsReasonOnceAndNothingLater) {
  auto acceptWithDictionary = [](ConnectionTest& t) {
    t.server.SetLoginRule(
        [](const eng::net::LoginAttempt&) { return LoginDecision::Accept(ConnectionTest::LoginData("https://h/d.json")); });
  };
  const std::vector<FailureCase> cases = {
      {"out of date", [](ConnectionTest& t) { t.neighbours.needToUpdateClient = true; }, nullptr,
       "CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE"},
      {"no welcome", [](ConnectionTest& t) { t.server.SetWelcome(false); },
       [](ConnectionTest& t) { t.Advance(16.0); }, "CONNECT_FAIL_REASON_CONNECT_TIMEOUT"},
      {"refused connection",
       [](ConnectionTest& t) {
         // The host is copied from a valid one and only its TCP port is changed to one where no
         // server is expected to listen, so the connection is refused instead of timing out.
         ServerHostParams nowhere = t.Host("host-x");
         nowhere.tcpPort = 1;
         t.neighbours.hosts = {nowhere};
       },
       nullptr, "CONNECT_FAIL_REASON_SERVER_CONNECTION_FAIL"},
      {"login refused",
       [](ConnectionTest& t) {
         t.server.SetLoginRule([](const eng::net::LoginAttempt&) { return LoginDecision::Refuse(2, "Banned user"); });
       },
       nullptr, "Login error: Banned user"},
      {"login unanswered",
       [](ConnectionTest& t) { t.server.SetLoginRule([](const eng::net::LoginAttempt&) { return LoginDecision::Ignore(); }); },
       [](ConnectionTest& t) {
         // The clock may move only once the login has reached the server; advancing earlier would
         // run against the connection time-out and give a different reason. A failed ASSERT leaves
         // just this lambda, not the whole test.
         ASSERT_TRUE(t.PumpUntil([&] { return t.server.Count(ServerRecord::Kind::Login) > 0; }));
         t.Advance(6.0);
       },
       "CONNECT_FAIL_REASON_LOGIN_TIMEOUT"},
      {"no user",
       [](ConnectionTest& t) {
         // The login itself is accepted, but the answer names no user, so this case fails after
         // the login step and not in it.
         t.server.SetLoginRule([](const eng::net::LoginAttempt&) {
           LoginDecision d = LoginDecision::Accept();
           d.withoutUser = true;
           return d;
         });
       },
       nullptr, "CONNECT_FAIL_REASON_CANT_GET_SERVER_USER"},
      {"dictionary never loads",
       [&](ConnectionTest& t) {
         // The account state is served and the loaded event is never raised, which leaves the
         // dictionary as the single thing outstanding when the 16 seconds run out.
         acceptWithDictionary(t);
         t.ServeUserState();
       },
       [](ConnectionTest& t) {
         ASSERT_TRUE(t.PumpUntil([&] { return t.SentCount("client_initialized_request") > 0; }));
         t.Advance(16.0);
       },
       "CONNECT_FAIL_REASON_CANT_LOAD_DICTIONARIES"},
      {"account state unanswered",
       [&](ConnectionTest& t) {
         // The mirror image of the case before: the dictionary loads at once, while no rule
         // answers the account state request, so 8 seconds are enough to end the attempt.
         acceptWithDictionary(t);
         t.neighbours.dictionaryLoadsAtOnce = true;
       },
       [](ConnectionTest& t) {
         ASSERT_TRUE(t.PumpUntil([&] { return t.SentCount("user_state_request") > 0; }));
         t.Advance(8.0);
       },
       "CONNECT_FAIL_REASON_CANT_GET_USER_DATA"},
      {"loss while the dictionary loads",
       [&](ConnectionTest& t) {
         acceptWithDictionary(t);
         t.ServeUserState();
       },
       [](ConnectionTest& t) {
         // Waiting for this request makes sure the login is over and the loss falls into the
         // dictionary phase. The sessions are then cut without a goodbye, which must be reported
         // as a lost connection.
         ASSERT_TRUE(t.PumpUntil([&] { return t.SentCount("client_initialized_request") > 0; }));
         t.Settle();
         for (int session : t.server.openSessions()) t.server.CloseAbruptly(session);
       },
       "CONNECT_FAIL_REASON_CONNECTION_LOST"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a fresh world, manager, server and neighbours.
    auto t = std::make_unique<FreshFixture>();
    ConnectionTest* fresh = t.get();
    c.setUp(*fresh);
    fresh->manager->ConnectAndLogin(true);
    // Calling an empty std::function throws, so the cases with a null step have to be skipped
    // here.
    if (c.during) c.during(*fresh);
    ASSERT_TRUE(fresh->PumpUntil([&] { return !fresh->outcomes.empty(); }));
    fresh->Settle();
    fresh->Advance(30.0);  // every time-out of the attempt would have run out by now
    fresh->Settle();
    // The exact list comparison checks both the reason and that it came once: a late time-out or a
    // second report would add an entry.
    EXPECT_EQ(fresh->outcomes, std::vector<std::string>{c.reason});
    // The saved reason is read through the class and not through this case's manager, so it is
    // compared after every case to show that each attempt replaces the previous one's value.
    EXPECT_EQ(ConnectAndLoginSequence::lastSavedConnectErrorReason(), c.reason);
    EXPECT_EQ(fresh->neighbours.loginErrors, std::vector<std::string>{c.reason});
    EXPECT_TRUE(fresh->neighbours.pauses.empty()) << "a failed attempt pauses nothing";
    EXPECT_TRUE(fresh->neighbours.initialStates.empty());
    EXPECT_FALSE(fresh->manager->isConnected());
    EXPECT_FALSE(fresh->manager->isConnectingToServer());
    // The version check comes before any connection, so in this case the server must not have seen
    // a client at all.
    if (c.reason == "CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE") {
      EXPECT_EQ(fresh->server.Count(ServerRecord::Kind::Connected), 0u) << "nothing is connected";
    }
  }
}

}  // namespace
}  // namespace game::test
