// The server's web part: HTTPS only, where the ready line says, and idle connections hold up no
// one's download.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "tests/server/raw_connection.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

/// Ports this process listens on over TCP (its own sockets in LISTEN state).
std::set<int> ListeningPorts() {
  std::set<unsigned long> mine;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) {
      struct stat st {};
      if (::stat((std::string("/proc/self/fd/") + e->d_name).c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) mine.insert(st.st_ino);
    }
    ::closedir(d);
  }
  std::set<int> ports;
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string slot, local, remote, state, queues, timer, retr, uid, timeout;
      unsigned long inode = 0;
      f >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
      if (state == "0A" && mine.count(inode)) ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
  }
  return ports;
}

class WebTest : public ServerFixture {};

TEST_F(WebTest, ListensOnlyOnTheGamePortAndTheAnnouncedHttpsPort) {
  const std::set<int> before = [&] {
    StopServer();
    return ListeningPorts();
  }();
  StartServer();
  std::set<int> added;
  for (int p : ListeningPorts())
    if (!before.count(p)) added.insert(p);
  const std::string dict = server_->dictionaryUrl();
  ASSERT_TRUE(dict.starts_with("https://127.0.0.1:")) << dict;
  const int https = std::stoi(dict.substr(std::string("https://127.0.0.1:").size()));
  EXPECT_EQ(added, (std::set<int>{server_->tcpPort(), https}));
}

TEST_F(WebTest, IdleConnectionsDoNotHoldUpTheDictionary) {
  settings_.webIdleTimeoutS = 10;  // long beside the download, even on a loaded machine
  StopServer();
  StartServer();
  const std::string dict = server_->dictionaryUrl();
  const int https = std::stoi(dict.substr(std::string("https://127.0.0.1:").size()));
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(std::make_unique<RawConnection>(std::uint16_t(https)));
    ASSERT_TRUE(idle.back()->connected());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // every idle one is taken in first
  eng::HttpClientSettings hs;
  hs.caBundlePath = server_->caCertificateFile().string();
  eng::HttpClient http(hs);
  auto request = eng::WebRequest::Get(dict);
  ASSERT_TRUE(http.Send(request));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!request->isDone() && std::chrono::steady_clock::now() < end) {
    http.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_GT(request->bytes().size(), 10000u);
  // The download did not wait for the idle connections to be given up: they are all still open.
  int open = 0;
  for (auto& c : idle) open += c->ClosedWithin(std::chrono::milliseconds(0)) ? 0 : 1;
  EXPECT_EQ(open, 20);
}

}  // namespace
}  // namespace kvserver::test
