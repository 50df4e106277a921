// Connections that come and go, never log in, or send large unfinished frames: what they may hold
// and that they never keep a player out.
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/frame.h"
#include "server/server_log.h"
#include "tests/server/raw_connection.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> Hello() { return eng::net::EncodeFrame(eng::net::HelloFrame{}); }

/// The header of a frame of `length` body bytes and `bodyBytes` of its body.
std::vector<std::uint8_t> FrameStart(std::uint32_t length, std::size_t bodyBytes) {
  std::vector<std::uint8_t> b{std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
  b.resize(4 + bodyBytes, 0x06);
  return b;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class ChurnTest : public ServerFixture {};

// Connect-and-close leaves nothing behind: each session's record and buffers go when it closes,
// not when its login deadline would have passed.
TEST_F(ChurnTest, AClosedConnectionGivesItsMemoryBackAtOnce) {
  settings_.loginDeadlineS = 60;
  StopServer();
  StartServer();
  for (int i = 0; i < 300; ++i) {
    RawConnection c(server_->tcpPort());
    ASSERT_TRUE(c.connected());
    if (i % 2 == 0) c.Send(Hello());
  }
  {
    // Connections are taken in in the order they came: once this one is welcomed, every one before
    // it has been (none is left waiting to be accepted when the counts are read).
    RawConnection last(server_->tcpPort());
    last.Send(Hello());
    ASSERT_TRUE(last.NextFrame(5s));
  }
  EXPECT_TRUE(WaitUntil([&] { return server_->stats().sessionsOpen == 0 && server_->stats().sessionRecords == 0; }))
      << "open " << server_->stats().sessionsOpen << ", records " << server_->stats().sessionRecords;
  EXPECT_EQ(server_->stats().heldBytes, 0u);
}

// Before the login a connection may send only small frames; after it, large frames count against
// one memory budget for all sessions, and the session that goes past it is closed.
TEST_F(ChurnTest, UnfinishedFramesAreBoundedBeforeAndAfterTheLogin) {
  settings_.memoryBudgetBytes = 3u << 20;
  StopServer();
  StartServer();
  {
    RawConnection anonymous(server_->tcpPort());
    anonymous.Send(Hello());
    anonymous.Send(FrameStart(1u << 20, 1000));
    EXPECT_TRUE(anonymous.ClosedWithin(2s)) << "a 1 MiB frame before the login";
  }
  // Logged-in players each start a 1 MiB extension frame and send 900 KiB of it: the third goes
  // past the budget.
  std::vector<std::unique_ptr<RawConnection>> players;
  for (int i = 0; i < 5; ++i) {
    players.push_back(std::make_unique<RawConnection>(server_->tcpPort()));
    players.back()->Send(Hello());
    players.back()->Send(eng::net::EncodeFrame(
        eng::net::LoginFrame{settings_.zone, "big-" + std::to_string(i), "", Driver::DefaultLoginParams()}));
    players.back()->Send(FrameStart(1u << 20, 900 * 1024));
  }
  int closed = 0;
  for (auto& p : players) closed += p->ClosedWithin(300ms) ? 1 : 0;
  EXPECT_GE(closed, 2);
  EXPECT_LE(closed, 4);
  EXPECT_LE(server_->stats().heldBytes, settings_.memoryBudgetBytes);
  // The server still serves a new player.
  Driver late;
  EXPECT_TRUE(late.Login(server_->connectionSettings(), "late")) << late.error;
}

// Idle sockets that never log in: few per address, and on a full server the oldest of them gives
// way to a new connection, so a player can always log in; refusals are logged once a second.
TEST_F(ChurnTest, IdleSocketsNeverLockOutALoginAndRefusalsAreLoggedOnceASecond) {
  std::vector<std::string> lines;
  std::mutex linesMutex;
  SetLogSink([&](const std::string& l) {
    std::lock_guard lock(linesMutex);
    lines.push_back(l);
  });
  settings_.maxSessions = 8;
  settings_.maxPendingPerAddress = 4;
  StopServer();
  StartServer();
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (const char* from : {"127.0.0.2", "127.0.0.3"})
    for (int i = 0; i < 4; ++i) {
      idle.push_back(std::make_unique<RawConnection>(server_->tcpPort(), from));
      ASSERT_TRUE(idle.back()->connected());
    }
  ASSERT_TRUE(WaitUntil([&] { return server_->stats().sessionsOpen == 8; }));
  // A fifth from one address is closed at once, twenty times over: one log line.
  for (int i = 0; i < 20; ++i) {
    RawConnection extra(server_->tcpPort(), "127.0.0.2");
    EXPECT_TRUE(extra.ClosedWithin(2s)) << i;
  }
  // The server is full of idle sockets, yet players log in (each in place of the oldest idle one).
  for (int i = 0; i < 3; ++i) {
    Driver d;
    EXPECT_TRUE(d.Login(server_->connectionSettings(), "player-" + std::to_string(i))) << d.error;
  }
  EXPECT_TRUE(idle.front()->ClosedWithin(1s)) << "the oldest idle socket made room";
  SetLogSink(nullptr);
  std::lock_guard lock(linesMutex);
  int refusedLines = 0;
  for (const auto& l : lines) refusedLines += l.find("event=session_refused") != std::string::npos ? 1 : 0;
  EXPECT_EQ(refusedLines, 1);
}

}  // namespace
}  // namespace kvserver::test
