/*
 * Checks that an account survives the server going away, in two ways. The first test restarts the
 * fixture's server and compares the account's serialised state from before and after. The second
 * runs the server executable as a child process, kills it right after an answer, then starts
 * another on the same data directory and looks for the last values answered. The child announces
 * its ports on stderr, so its wrapper reads that pipe before a driver can connect.
 */
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/server/server_fixture.h"

extern char** environ;

namespace kvserver::test {
namespace {

using eng::net::TypedObject;

/// The account fields a restart must keep.
std::string Summary(const Protocol::UserStateProxy& s) {
  std::string out = s.name.value_or("?") + " soft=" + std::to_string(s.moneyState->soft) +
                    " hard=" + std::to_string(s.moneyState->hard) + " icon=" + std::to_string(s.iconDictId) + " cars=";
  for (const auto& c : s.cars) out += std::to_string(c->dictId) + ":" + std::to_string(c->level) + ",";
  out += " cards=";
  for (const auto& c : s.cards) out += std::to_string(c->carId) + ":" + std::to_string(c->count) + ",";
  out += " chests=" + std::to_string(s.chests.size()) + " like=" + std::to_string(s.hasMadeFbLike);
  return out;
}

class PersistenceTest : public ServerFixture {};

TEST_F(PersistenceTest, ARestartKeepsTheWholeAccount) {
  // Set before the restart, so that the server which creates the account at login starts with
  // these balances.
  settings_.startSoft = 30000;
  settings_.startHard = 200;
  StopServer();
  StartServer();
  Driver d;
  ASSERT_TRUE(d.Login(server_->connectionSettings(), "keeper")) << d.error;
  ASSERT_TRUE(d.Request("buy_car_request", WritePayload(Protocol::BuyRequestProxy(2, false)), "buy_car_response"));
  ASSERT_TRUE(d.Request("change_name_request", WritePayload(Protocol::StringProxy(std::string("Keeper"))), "change_name_response"));
  ASSERT_TRUE(d.Request("purchase_request", WritePayload(Protocol::IdProxy(4)), "purchase_response"));
  ASSERT_TRUE(d.Request("fb_like_request", {}, "fb_like_response"));
  ASSERT_TRUE(d.Request("change_user_icon_request", WritePayload(Protocol::IdProxy(3)), "change_user_icon_response"));
  // The serialised payload is kept, so the comparison after the restart covers every field that is
  // written, not a chosen few.
  TypedObject before = WritePayload(d.State());
  StopServer();
  StartServer();
  // A new driver is needed because a driver keeps its first login's answer.
  Driver again;
  ASSERT_TRUE(again.Login(server_->connectionSettings(), "keeper")) << again.error;
  Protocol::UserStateProxy after = again.State();
  EXPECT_EQ(WritePayload(after), before) << Summary(after);
  // Checked on its own because the comparison above would also hold if the rename had been lost
  // before the snapshot.
  EXPECT_EQ(after.name, "Keeper");
}

/// The server executable as a child process on ephemeral ports.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& dataDir) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string dir = dataDir.string();
    std::vector<std::string> args = {KV_SERVER_EXE, "--data-dir", dir, "--tcp-port", "0", "--udp-port", "0", "--no-web"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // null added afterwards ends the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, KV_SERVER_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, a child that dies early gives end of file
    // instead of leaving fgets blocked.
    close(fds[1]);
    err_ = fdopen(fds[0], "r");
    char line[4096];
    while (err_ && std::fgets(line, sizeof line, err_)) {
      std::string l(line);
      if (l.find("event=ready") == std::string::npos) continue;
      auto port = [&](const std::string& key) {
        auto at = l.find(" " + key + "=");
        // Skips the space, the key and the equals sign: for " tcp=4000" the number begins 5
        // characters after the match. A key that is absent gives 0, which ready() treats as not
        // started.
        return at == std::string::npos ? 0 : std::stoi(l.substr(at + key.size() + 2));
      };
      tcpPort_ = std::uint16_t(port("tcp"));
      udpPort_ = std::uint16_t(port("udp"));
      break;
    }
  }
  ~ServerProcess() {
    // The child is stopped before the pipe is closed, since writing to a pipe without a reader
    // would raise SIGPIPE in it.
    if (pid_ > 0) Kill(SIGTERM);
    if (err_) std::fclose(err_);
  }
  /// Sends the signal and waits for the process; its wait status.
  int Kill(int sig) {
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as reaped, so the destructor does not signal it again; kill with pid 0 would
    // hit the test's own process group.
    pid_ = 0;
    return status;
  }
  eng::net::ConnectionSettings where() const {
    eng::net::ConnectionSettings c;
    c.host = "127.0.0.1";
    c.tcpPort = tcpPort_;
    c.udpPort = udpPort_;
    c.zone = "Tarnwheel";
    return c;
  }
  bool ready() const { return tcpPort_ != 0; }

 private:
  pid_t pid_ = 0;
  std::FILE* err_ = nullptr;
  std::uint16_t tcpPort_ = 0, udpPort_ = 0;
};

TEST(ServerProcessTest, KillNineAfterAnAnswerLosesNothingThatWasAnswered) {
  TempDir dir;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::string lastName;
    std::int32_t lastSoft = 0;
    {
      // Each round reuses the directory, so round 1 must find "Name-0-19", the last name of round
      // 0.
      ServerProcess server(dir.path());
      ASSERT_TRUE(server.ready());
      Driver d;
      ASSERT_TRUE(d.Login(server.where(), "survivor")) << d.error;
      if (round > 0) {
        EXPECT_EQ(d.State().name, "Name-" + std::to_string(round - 1) + "-19");
      }
      for (int i = 0; i < 20; ++i) {
        lastName = "Name-" + std::to_string(round) + "-" + std::to_string(i);
        auto got = d.Ask<Protocol::NewNameProxy>("change_name_request", WritePayload(Protocol::StringProxy(lastName)),
                                                 "change_name_response");
        ASSERT_TRUE(got && got->success);
      }
      auto bonus = d.Ask<Protocol::BonusResultProxy>("fb_like_request", {}, "fb_like_response");
      ASSERT_TRUE(bonus);
      lastSoft = bonus->moneyState->soft;
      // Killed the moment the last answer is in: no chance to write anything after it.
      int status = server.Kill(SIGKILL);
      EXPECT_TRUE(WIFSIGNALED(status));
    }
    ServerProcess server(dir.path());
    ASSERT_TRUE(server.ready());
    Driver d;
    ASSERT_TRUE(d.Login(server.where(), "survivor")) << d.error;
    Protocol::UserStateProxy state = d.State();
    EXPECT_EQ(state.name, lastName);
    EXPECT_EQ(state.moneyState->soft, lastSoft);
    EXPECT_TRUE(state.hasMadeFbLike);
    EXPECT_EQ(server.Kill(SIGTERM), 0);  // a clean stop exits 0
  }
}

}  // namespace
}  // namespace kvserver::test
