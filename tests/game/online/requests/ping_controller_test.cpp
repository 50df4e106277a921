// Ping and UDP health: the TCP and UDP ping schedules, round trips, the UDP switch after more than
// three lost or answered UDP pings in a row, and stopping.
#include "game/online/requests/ping_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "game/online/requests/i_server_manager.h"
#include "tests/game/online/requests/request_test_support.h"

namespace game::test {
namespace {

/// The connection manager as the ping controller sees it: connected, UDP initialised or not, and a
/// UDP switch that tells the server the way the real one does.
class FakeServerManager : public IServerManager {
 public:
  explicit FakeServerManager(Protocol& protocol) : protocol_(protocol) {}
  Protocol& protocol() override { return protocol_; }
  bool IsServerInstanceConnected() const override { return connected; }
  bool udpWasInitializedSuccessfull() const override { return udpInitialized; }
  bool IsUDPEnabled() const override { return udpEnabled; }
  void SetUDPEnabled(bool enabled) override {
    udpEnabled = enabled;
    protocol_.setUdpEnabledRequest().Request(std::make_shared<Protocol::SuccessProxy>(enabled, ""));
  }

  bool connected = true;
  bool udpInitialized = false;
  bool udpEnabled = false;

 private:
  Protocol& protocol_;
};

class PingControllerTest : public ProtocolTest {
 protected:
  /// The success flags of the UDP switch requests sent so far.
  std::vector<bool> Switches() const {
    std::vector<bool> flags;
    for (const auto& s : sent)
      if (s.command == "set_udp_enabled_request") flags.push_back(s.params.GetBool("success"));
    return flags;
  }
  /// Echoes every ping of `command` sent since the last call, as the server does.
  void AnswerNewPings(const std::string& command) {
    for (; answered_ < sent.size(); ++answered_) {
      if (sent[answered_].command == command) protocol.HandleExtResponse(command, sent[answered_].params);
    }
  }
  /// A frame length that keeps every due time exact, so that a lost UDP ping's 1 s timeout and the
  /// next UDP ping fall in the same frame (the timeout first), as they do on a steady frame rate.
  static constexpr double kFrame = 1.0 / 64.0;

  /// Runs real time until the fail (or success) run has `count` pings, answering UDP pings or not.
  void RunUntilUdpRun(bool answer, int count) {
    const double limit = now() + 20.0;
    auto done = [&] {
      return answer ? ping.udpPingContinuousSuccessCounter() >= count : ping.udpPingContinuousFailCounter() >= count;
    };
    while (!done() && now() < limit) {
      // Unanswered pings are the ones sent before this frame; one sent by the frame that ends the
      // run is still in flight and is answered if answering comes next.
      if (!answer) answered_ = sent.size();
      AdvanceTo(now() + kFrame, [] {}, kFrame);
      if (answer) AnswerNewPings("pu");
    }
    ASSERT_TRUE(done());
  }

  std::shared_ptr<eng::ManualUtcClock> clock = std::make_shared<eng::ManualUtcClock>(1'700'000'000'000);
  FakeServerManager server{protocol};
  PingController ping{server, clock};
  std::size_t answered_ = 0;
};

TEST_F(PingControllerTest, TcpPingGoesOutAfterATenthOfASecondThenEveryPeriodWhileConnected) {
  ping.StartPing(2.0f, 1.0f);
  EXPECT_EQ(ping.pingPeriodSeconds(), 2.0f);
  AdvanceTo(0.09);
  EXPECT_EQ(SentCount("p"), 0);
  AdvanceTo(0.11);
  ASSERT_EQ(SentCount("p"), 1);
  EXPECT_FALSE(sent.back().useUDP);
  AdvanceTo(2.09);
  EXPECT_EQ(SentCount("p"), 1);
  AdvanceTo(2.11);
  EXPECT_EQ(SentCount("p"), 2);
  AdvanceTo(4.11);
  EXPECT_EQ(SentCount("p"), 3);
  EXPECT_EQ(SentCount("pu"), 0) << "no UDP ping before the client initialised UDP";

  // The round trip: the server echoes t; the answer arrives 180 ms later on the wall clock.
  clock->Advance(180);
  AnswerNewPings("p");
  EXPECT_NEAR(ping.lastPingSec(), 0.18f, 1e-4f);
  EXPECT_NEAR(ping.lastPingReceivedTime(), 4.11f, 0.011f);

  // Not connected: the step runs but sends nothing.
  server.connected = false;
  AdvanceTo(8.2);
  EXPECT_EQ(SentCount("p"), 3);

  // A second start replaces the TCP step instead of adding one.
  server.connected = true;
  ping.StartPing(2.0f, 1.0f);
  ping.StartPing(2.0f, 1.0f);
  AdvanceTo(now() + 4.05);
  EXPECT_EQ(SentCount("p"), 5);
}

TEST_F(PingControllerTest, UdpPingRunsEverySecondOnceUdpIsInitialisedAndStartsOnce) {
  ping.StartPing(2.0f, 1.0f);
  ping.StartUDPPing(1.0f);
  AdvanceTo(1.5);
  EXPECT_FALSE(ping.udpPingInitialized());
  EXPECT_EQ(SentCount("pu"), 0);

  server.udpInitialized = true;
  ping.StartUDPPing(5.0f);  // the period is not used
  ping.StartUDPPing(5.0f);  // already running: no second step
  EXPECT_TRUE(ping.udpPingInitialized());
  AdvanceTo(1.59);
  EXPECT_EQ(SentCount("pu"), 0);
  AdvanceTo(1.61);
  EXPECT_EQ(SentCount("pu"), 1);
  AdvanceTo(4.65);
  EXPECT_EQ(SentCount("pu"), 4) << "1.6, 2.6, 3.6 and 4.6 s";
  for (const auto& s : sent) {
    if (s.command == "pu") {
      EXPECT_TRUE(s.useUDP);
    }
  }

  clock->Advance(40);
  AnswerNewPings("pu");
  EXPECT_NEAR(ping.lastUDPPingSec(), 0.04f, 1e-4f);
  EXPECT_NEAR(ping.lastUDPPingReceivedTime(), 4.65f, 0.011f);
}

TEST_F(PingControllerTest, MoreThanThreeLostOrAnsweredUdpPingsInARowSwitchUdpOnceEachWay) {
  server.udpInitialized = true;
  server.udpEnabled = true;
  ping.StartPing(2.0f, 1.0f);

  // Losses: three leave UDP on, the fourth switches it off, later ones send nothing more.
  RunUntilUdpRun(false, 3);
  EXPECT_TRUE(Switches().empty());
  EXPECT_TRUE(server.udpEnabled);
  RunUntilUdpRun(false, 4);
  EXPECT_EQ(Switches(), std::vector<bool>{false});
  EXPECT_FALSE(server.udpEnabled);
  RunUntilUdpRun(false, 6);
  EXPECT_EQ(Switches(), std::vector<bool>{false});

  // Answers (UDP pings now travel over TCP): three change nothing, the fourth switches UDP on again.
  RunUntilUdpRun(true, 3);
  EXPECT_EQ(ping.udpPingContinuousFailCounter(), 0);
  EXPECT_EQ(Switches(), std::vector<bool>{false});
  RunUntilUdpRun(true, 4);
  EXPECT_EQ(Switches(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(server.udpEnabled);
  RunUntilUdpRun(true, 7);
  EXPECT_EQ(Switches().size(), 2u);

  // One answer after three losses starts the run anew.
  RunUntilUdpRun(false, 3);
  EXPECT_EQ(ping.udpPingContinuousSuccessCounter(), 0);
  RunUntilUdpRun(true, 1);
  EXPECT_EQ(ping.udpPingContinuousFailCounter(), 0);
  RunUntilUdpRun(false, 3);
  EXPECT_EQ(Switches().size(), 2u) << "never four losses in a row";
  EXPECT_TRUE(server.udpEnabled);
}

TEST_F(PingControllerTest, StopPingStopsBothStepsAndTheirAnswersButKeepsTheCounters) {
  server.udpInitialized = true;
  server.udpEnabled = true;
  ping.StartPing(2.0f, 1.0f);
  RunUntilUdpRun(false, 2);
  clock->Advance(100);
  AnswerNewPings("p");
  const float lastPing = ping.lastPingSec();
  const std::size_t sentBefore = sent.size();
  const auto unanswered = sent;  // pings still in flight

  ping.StopPing();
  EXPECT_FALSE(ping.udpPingInitialized());
  EXPECT_EQ(ping.udpPingContinuousFailCounter(), 2);
  // Late answers no longer reach the controller.
  clock->Advance(5000);
  for (const auto& s : unanswered)
    if (s.command == "p" || s.command == "pu") protocol.HandleExtResponse(s.command, s.params);
  EXPECT_EQ(ping.lastPingSec(), lastPing);
  EXPECT_EQ(ping.udpPingContinuousSuccessCounter(), 0);
  AdvanceTo(now() + 5.0);
  EXPECT_EQ(sent.size(), sentBefore) << "no ping after the stop";

  // A later start runs both again (UDP was initialised in this connection).
  ping.StartPing(2.0f, 1.0f);
  EXPECT_TRUE(ping.udpPingInitialized());
  AdvanceTo(now() + 0.15);
  EXPECT_EQ(sent.size(), sentBefore + 2);
}

TEST(PingTicksTest, LocalTicksCountFromTheStartOfYearOneInHundredNanoseconds) {
  // The Unix epoch is 621355968000000000 ticks; the local offset is whole seconds.
  const std::int64_t epoch = PingController::LocalTicks(0);
  EXPECT_EQ((epoch - 621'355'968'000'000'000) % 10'000'000, 0);
  EXPECT_EQ(PingController::LocalTicks(1'500) - PingController::LocalTicks(1'000), 5'000'000);
}

}  // namespace
}  // namespace game::test
