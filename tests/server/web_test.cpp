// The server's web part: HTTPS only, where the ready line says, and idle connections hold up no
// one's download.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/image/image_codec.h"
#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "tests/server/raw_connection.h"
#include "tests/server/https_fetch.h"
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
  auto request = FetchOverHttps(http, dict, std::chrono::seconds(20));
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_GT(request->bytes().size(), 10000u);
  // The download did not wait for the idle connections to be given up: they are all still open.
  int open = 0;
  for (auto& c : idle) open += c->ClosedWithin(std::chrono::milliseconds(0)) ? 0 : 1;
  EXPECT_EQ(open, 20);
}

TEST_F(WebTest, ServesTheTrackPicturesUnderTheImageAddressAndNothingOutsideIt) {
  StopServer();
  settings_.imagesDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Images";
  StartServer();
  eng::HttpClientSettings hs;
  hs.caBundlePath = server_->caCertificateFile().string();
  eng::HttpClient http(hs);
  auto fetch = [&](const std::string& url) { return FetchOverHttps(http, url); };
  auto dictionary = fetch(server_->dictionaryUrl());
  ASSERT_EQ(dictionary->responseCode(), 200);
  const std::string text(dictionary->bytes().begin(), dictionary->bytes().end());
  std::smatch base;
  ASSERT_TRUE(std::regex_search(text, base, std::regex(R"re("imagesBaseURL":\s*"([^"]+)")re")));
  EXPECT_TRUE(base[1].str().starts_with(server_->dictionaryUrl().substr(0, server_->dictionaryUrl().find('/', 8))))
      << base[1];
  // Every track picture the dictionary names is a picture under that address.
  const std::regex pictureKey(R"re("backTexturePath":\s*"([^"]+)")re");
  std::set<std::string> pictures;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pictureKey); it != std::sregex_iterator(); ++it)
    pictures.insert((*it)[1]);
  ASSERT_GE(pictures.size(), 10u);
  for (const std::string& path : pictures) {
    SCOPED_TRACE(path);
    auto picture = fetch(base[1].str() + path);
    ASSERT_EQ(picture->responseCode(), 200);
    eng::DecodedImage image;
    std::string error;
    ASSERT_TRUE(eng::DecodeImage(picture->bytes(), image, error)) << error;
    EXPECT_GT(image.width, image.height);
  }
  // Addresses that climb out of the picture folder, or name what is not a picture, find nothing.
  for (const char* path : {"%2e%2e/%2e%2e/Dictionary/dictionaries_korvessa.json", "..%2f..%2fSettings/overallSettings.txt",
                           "tracks/%2e%2e/%2e%2e/%2e%2e/CMakeLists.txt", "tracks/", "tracks", "%2fetc%2fpasswd"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fetch(base[1].str() + path)->responseCode(), 404);
  }
}

}  // namespace
}  // namespace kvserver::test
