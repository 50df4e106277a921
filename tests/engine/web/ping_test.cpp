/*
 * Checks ping requests and the ICMP packets beneath them. Ping hands back a request at once, and
 * its outcome and callback arrive through Pump, so the fake pinger's test looks at the state on
 * both sides of a pump. The real pinger may succeed or be refused by the system, and both are
 * accepted as long as the request ends. The packet test needs no network: it builds bytes and
 * alters them.
 */
#include <gtest/gtest.h>

#include "engine/web/fake_pinger.h"
#include "engine/web/icmp_packet.h"
#include "engine/web/icmp_pinger.h"
#include "web_test_support.h"

namespace eng {
namespace {

TEST(FakePingerTest, AnswersAsScriptedThroughPump) {
  FakePinger pinger;
  // Four outcomes are scripted for the five pings sent below.
  pinger.QueueRoundTrips("10.1.0.1", {30, 80, 50, 500});
  pinger.SetFailure("10.2.0.1", "Host unreachable");
  pinger.SetNoAnswer("10.3.0.1");

  std::vector<int> times;
  std::vector<std::shared_ptr<PingRequest>> eu;
  for (int i = 0; i < 5; ++i)
    eu.push_back(pinger.Ping("10.1.0.1", [&](PingRequest& p) { times.push_back(p.roundTripMs()); }));
  auto failing = pinger.Ping("10.2.0.1");
  auto silent = pinger.Ping("10.3.0.1");
  // An address without any script stays pending, just like one set to give no answer.
  auto unknown = pinger.Ping("10.4.0.1");
  EXPECT_FALSE(eu[0]->isDone());
  EXPECT_TRUE(times.empty());

  // Five round trips and one failure complete. The silent and the unknown address stay pending,
  // which gives 6 done and 2 waiting out of 8 pinged.
  EXPECT_EQ(pinger.Pump(), 6);
  EXPECT_EQ(times, (std::vector<int>{30, 80, 50, 500, 500}));  // the last outcome repeats
  EXPECT_TRUE(eu[0]->succeeded());
  EXPECT_FALSE(eu[0]->keepWaiting());
  EXPECT_TRUE(failing->isDone());
  EXPECT_FALSE(failing->succeeded());
  EXPECT_EQ(failing->error(), "Host unreachable");
  EXPECT_EQ(failing->roundTripMs(), -1);
  EXPECT_FALSE(silent->isDone());
  EXPECT_FALSE(unknown->isDone());
  EXPECT_EQ(pinger.pendingCount(), 2);
  EXPECT_EQ(pinger.pinged().size(), 8u);
  EXPECT_EQ(pinger.Pump(), 0);
}

TEST(IcmpPingerTest, PingsLoopbackOrFailsCleanly) {
  IcmpPingerSettings settings;
  settings.timeoutMs = 2000;
  IcmpPinger pinger(settings);
  auto loopback = pinger.Ping("127.0.0.1");
  auto empty = pinger.Ping("");
  // The wait's default limit of 10 seconds is well above the 2 second ping timeout, so an
  // unanswered ping can end by itself first.
  ASSERT_TRUE(test::PumpUntil([&] { pinger.Pump(); }, [&] { return loopback->isDone() && empty->isDone(); }));
  if (loopback->succeeded()) {
    EXPECT_GE(loopback->roundTripMs(), 0);
    EXPECT_LT(loopback->roundTripMs(), 2000);
  } else {
    // Where ICMP is not permitted the ping says so rather than hanging or pretending.
    EXPECT_EQ(loopback->roundTripMs(), -1);
    EXPECT_FALSE(loopback->error().empty());
  }
  EXPECT_FALSE(empty->succeeded());
  EXPECT_EQ(empty->error(), "No address to ping");
}

TEST(IcmpPacketTest, EchoRepliesAreReadOnlyWhenWellFormed) {
  const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5};
  std::vector<std::uint8_t> request = BuildIcmpEchoRequest(0x1234, 7, payload);
  EXPECT_EQ(InternetChecksum(request), 0);  // a filled-in checksum sums to zero
  EXPECT_FALSE(ParseIcmpEchoReply(request, false)) << "a request is not a reply";

  std::vector<std::uint8_t> reply = request;
  reply[0] = kIcmpEchoReply;
  // The checksum covers its own field, so that must be zero while the sum is taken. The old sum no
  // longer fits once the type byte has changed.
  reply[2] = reply[3] = 0;
  const std::uint16_t sum = InternetChecksum(reply);
  // Network order puts the high byte first.
  reply[2] = static_cast<std::uint8_t>(sum >> 8);
  reply[3] = static_cast<std::uint8_t>(sum);
  auto parsed = ParseIcmpEchoReply(reply, false);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->id, 0x1234);
  EXPECT_EQ(parsed->sequence, 7);
  EXPECT_TRUE(std::equal(parsed->payload.begin(), parsed->payload.end(), payload.begin(), payload.end()));

  // Behind an IPv4 header, as a raw socket delivers it.
  std::vector<std::uint8_t> ip(20, 0);
  // 0x45 means IP version 4 and a header of 5 words, 5 * 4 = 20 bytes. Byte 9 holds the protocol,
  // where 1 is ICMP.
  ip[0] = 0x45;
  ip[9] = 1;
  const size_t total = ip.size() + reply.size();
  // The total is 20 + 8 + 5 = 33 bytes: IP header, echo header and payload.
  ip[2] = static_cast<std::uint8_t>(total >> 8);
  ip[3] = static_cast<std::uint8_t>(total);
  std::vector<std::uint8_t> withHeader = ip;
  withHeader.insert(withHeader.end(), reply.begin(), reply.end());
  ASSERT_TRUE(ParseIcmpEchoReply(withHeader, true));

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool ipHeader;
  };
  std::vector<std::uint8_t> badSum = reply;
  badSum.back() ^= 1;
  std::vector<std::uint8_t> badIhl = withHeader;
  badIhl[0] = 0x4F;  // 60-byte header in a shorter packet
  std::vector<std::uint8_t> notIcmp = withHeader;
  notIcmp[9] = 6;
  // Seven bytes are one short of the echo header, and the lone IP header still claims the full 33
  // bytes.
  const std::vector<Case> cases = {
      {"empty", {}, false},
      {"short", std::vector<std::uint8_t>(reply.begin(), reply.begin() + 7), false},
      {"bad checksum", badSum, false},
      {"header longer than the packet", badIhl, true},
      {"not ICMP", notIcmp, true},
      {"IP header only", ip, true},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseIcmpEchoReply(c.bytes, c.ipHeader)) << c.name;
}

}  // namespace
}  // namespace eng
