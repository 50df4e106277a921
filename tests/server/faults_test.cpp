/*
 * Makes the test server misbehave on purpose and checks what a connected client sees: lost or late
 * answers, kicks, bans, idle connections closed, and lost UDP. Faults are switched on through
 * `server_`, and the drivers then send ordinary requests against them. A fault stays on until it
 * is cleared, so the order of steps within a test matters. Where no answer is expected, the wait
 * is cut to 300 ms to keep the tests short.
 */
#include <thread>

#include <gtest/gtest.h>

#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::TypedObject;
using namespace std::chrono_literals;

class FaultsTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), "victim")) << d_.error;
  }
  TypedObject Name(const std::string& n) { return WritePayload(Protocol::StringProxy(n)); }
  Driver d_;
};

TEST_F(FaultsTest, DroppedDelayedAndUnansweredRequests) {
  // A dropped answer: the change is applied and stored, only its answer is lost.
  server_->SetFault("change_name_request", {.drop = true});
  // Only the named command is affected, so the state request on the next line is still answered
  // and can show that the name changed.
  EXPECT_FALSE(d_.Request("change_name_request", Name("Dropped"), "change_name_response", false, 300ms));
  EXPECT_EQ(d_.State().name, "Dropped");
  // A delayed answer still comes, after the answers that were not delayed.
  server_->SetFault("change_name_request", {.delay = 200ms});
  // Both requests go out before either answer is awaited, so the ping is sent while the name
  // change is still held back.
  ASSERT_TRUE(d_.client().SendExtensionRequest("change_name_request", Name("Late")));
  ASSERT_TRUE(d_.client().SendExtensionRequest("p", WritePayload(Protocol::PingProxy{})));
  EXPECT_TRUE(d_.WaitFor("p"));
  auto late = d_.WaitFor("change_name_response");
  ASSERT_TRUE(late);
  EXPECT_EQ(Protocol::NewNameProxy(*late).newName, "Late");
  // Without this the 200 ms delay would still apply to the name change in the next step.
  server_->ClearFaults();
  // A server that stops answering answers nothing, and applies nothing.
  server_->SetAnswering(false);
  EXPECT_FALSE(d_.Request("change_name_request", Name("Ignored"), "change_name_response", false, 300ms));
  server_->SetAnswering(true);
  EXPECT_EQ(d_.State().name, "Late");
}

TEST_F(FaultsTest, KickBanAndForcedReconnectReachTheClient) {
  EXPECT_TRUE(server_->ForceReconnect("victim", true, false));
  auto ev = d_.WaitFor("force_reconnect_event");
  ASSERT_TRUE(ev);
  EXPECT_TRUE(Protocol::ForceReconnectProxy(*ev).immediate);
  // Kicking reports false when no such player is there.
  EXPECT_FALSE(server_->Kick("nobody"));

  struct Case {
    std::string action;
    bool loginAfter;
  };
  // Each action gets a user of its own, "target-kick" and "target-ban", so the ban can't spoil the
  // kick case.
  for (const Case& c : {Case{"kick", true}, Case{"ban", false}}) {
    SCOPED_TRACE(c.action);
    Driver d;
    ASSERT_TRUE(d.Login(server_->connectionSettings(), "target-" + c.action)) << d.error;
    EXPECT_TRUE(c.action == "kick" ? server_->Kick("target-" + c.action) : server_->Ban("target-" + c.action));
    EXPECT_EQ(d.WaitForLoss(), c.action);
    Driver again;
    // Compares the outcome with the expected one: a kicked player may come straight back, a banned
    // one may not.
    EXPECT_EQ(again.Login(server_->connectionSettings(), "target-" + c.action), c.loginAfter) << again.error;
    if (!c.loginAfter) {
      EXPECT_EQ(again.loginError->message, "banned");
    }
  }
  // Has to follow the loop, which leaves "target-ban" banned.
  EXPECT_TRUE(server_->Unban("target-ban"));
  Driver back;
  EXPECT_TRUE(back.Login(server_->connectionSettings(), "target-ban")) << back.error;
  // A second login of the same user takes the session over; the first is told "kick".
  Driver twin;
  ASSERT_TRUE(twin.Login(server_->connectionSettings(), "victim")) << twin.error;
  EXPECT_EQ(d_.WaitForLoss(), "kick");
}

TEST_F(FaultsTest, AConnectionThatNeverLogsInIsClosed) {
  // The deadline is set before the restart so that the new server starts with it. One second keeps
  // the test short, while the loop below waits up to ten.
  settings_.loginDeadlineS = 1;
  StopServer();
  StartServer();
  eng::net::GameClient idle;
  std::optional<bool> connected;
  std::optional<std::string> lost;
  // Both handlers are set before `Connect`, so no event can be missed.
  idle.OnConnection([&](const eng::net::ConnectionEvent& e) { connected = e.success; });
  idle.OnConnectionLost([&](const eng::net::ConnectionLostEvent& e) { lost = e.reason; });
  idle.Connect(server_->connectionSettings());
  auto end = std::chrono::steady_clock::now() + 10s;
  while (!lost && std::chrono::steady_clock::now() < end) {
    idle.Pump();
    std::this_thread::sleep_for(5ms);
  }
  // An optional that was never set is not equal to `true`, so this also fails if no connection
  // event came. It shows the connection was made first and then closed.
  EXPECT_EQ(connected, true);
  EXPECT_EQ(lost, "unknown");
  EXPECT_EQ(server_->stats().sessionsOpen, 0u);
}

TEST_F(FaultsTest, MessagesReachALoggedInPlayerOnly) {
  Driver other;
  ASSERT_TRUE(other.Login(server_->connectionSettings(), "listener")) << other.error;
  Protocol::SendMessageProxy msg;
  msg.type = game::UserMessageType::FreeText;
  msg.freeText = "nice drift";
  msg.targetPlayerId = other.login->user->id;
  auto sent = d_.Ask<Protocol::SendMessageResultProxy>("send_message_request", WritePayload(msg), "send_message_response");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->success);
  auto ev = other.WaitFor("message_event");
  ASSERT_TRUE(ev);
  Protocol::MessageEventProxy got(*ev);
  EXPECT_EQ(got.freeText, "nice drift");
  // The test never fills in a sender, so `from` must be set by the server from the session.
  EXPECT_EQ(got.from->id, d_.login->user->id);
  msg.targetPlayerId = 424242;
  EXPECT_FALSE(d_.Ask<Protocol::SendMessageResultProxy>("send_message_request", WritePayload(msg), "send_message_response")->success);
}

TEST_F(FaultsTest, LostUdpFailsTheUdpInitAndRequestsStillWorkOverTcp) {
  // UDP has to work first; otherwise the unanswered request after `SetUdpLost` would prove
  // nothing.
  ASSERT_TRUE(d_.InitUdp());
  EXPECT_TRUE(d_.Request("pu", WritePayload(Protocol::PingProxy{}), "pu", true));
  server_->SetUdpLost(true);
  EXPECT_FALSE(d_.Request("pu", WritePayload(Protocol::PingProxy{}), "pu", true, 300ms));
  // This player logs in after UDP is lost, so its init fails and its requests take TCP. `d_`
  // finished its init earlier and keeps using UDP, which is why its request above gets no answer.
  Driver late;
  ASSERT_TRUE(late.Login(server_->connectionSettings(), "late-udp")) << late.error;
  EXPECT_FALSE(late.InitUdp());
  EXPECT_TRUE(late.Request("pu", WritePayload(Protocol::PingProxy{}), "pu", true));  // UDP off: over TCP
}

}  // namespace
}  // namespace kvserver::test
