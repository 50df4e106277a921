/*
 * Logs players in and checks what a login gives them, and what a refused one leaves behind. The
 * accepted login is followed through the addresses it hands out: the dictionary, the bundles and
 * the hosts file are fetched over HTTPS and compared with the files on disk or the running
 * server's ports. The log lines written meanwhile are collected and searched for the user's name
 * and password. The refused logins run beside an open session, which must survive them.
 */
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/web/asset_bundle.h"

#include "engine/data/gzip.h"
#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "server/server_log.h"
#include "tests/server/https_fetch.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

class LoginTest : public ServerFixture {
 protected:
  // Fetches with a client of its own that trusts the test server's certificate. A status other
  // than 200 is recorded as a failure but doesn't stop the test, so the caller still gets whatever
  // body came.
  std::string Fetch(const std::string& url) {
    eng::HttpClientSettings hs;
    hs.caBundlePath = server_->caCertificateFile().string();
    eng::HttpClient http(hs);
    auto request = FetchOverHttps(http, url);
    EXPECT_EQ(request->responseCode(), 200) << url;
    return std::string(request->bytes().begin(), request->bytes().end());
  }
};

TEST_F(LoginTest, LoginAnswersWithTheUserAndAServedDictionaryAndHostsFile) {
  std::vector<std::string> lines;
  std::mutex linesMutex;
  // The sink writes to locals of this test, so it must be removed before they go out of scope. The
  // mutex is there because lines may come from the server's threads.
  SetLogSink([&](const std::string& l) {
    std::lock_guard lock(linesMutex);
    lines.push_back(l);
  });
  Driver d;
  ASSERT_TRUE(d.Login(server_->connectionSettings(), "player-7f3a9", "secret")) << d.error;
  ASSERT_TRUE(d.login->user);
  EXPECT_EQ(d.login->user->name, "player-7f3a9");
  EXPECT_GT(d.login->user->id, 0);
  // A missing address becomes an empty string, which the `ends_with` check below then rejects.
  std::string url = d.login->data.GetString(Protocol::ClientDictUrlKey).value_or("");
  EXPECT_EQ(d.login->data.GetInt(Protocol::ClientDictVersionKey), settings_.dictVersion);
  ASSERT_TRUE(url.ends_with(".json")) << url;
  ASSERT_TRUE(url.starts_with("https://")) << url;

  // The client asks for the gzip form of the same address.
  std::string gz = Fetch(url.substr(0, url.size() - 5) + ".gzip");
  auto text = eng::Gzip::DecompressText(std::span(reinterpret_cast<const std::uint8_t*>(gz.data()), gz.size()));
  ASSERT_TRUE(text.ok());
  std::ifstream file(settings_.dictionaryFile);
  std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Served as shipped, but for the bundle addresses, which lead to this server.
  const std::string origin = url.substr(0, url.find('/', 8));
  for (const char* platform : {"android", "ios", "win"}) {
    const std::string shipped = std::string("https://content.korvessa.example/bundles/") + platform + "/";
    // The shipped address must be present for each platform. If the dictionary stopped naming it,
    // the replacement would be skipped and the comparison would no longer cover the rewriting.
    const std::size_t at = expected.find(shipped);
    ASSERT_NE(at, std::string::npos) << platform;
    expected.replace(at, shipped.size(), origin + "/bundles/" + platform + "/");
  }
  EXPECT_EQ(text.value(), expected);
  // The downloadable track is there, as shipped.
  std::ifstream bundleFile(settings_.bundlesDir / "track_canyon", std::ios::binary);
  std::string bundle((std::istreambuf_iterator<char>(bundleFile)), std::istreambuf_iterator<char>());
  // Guards the comparison below: a bundle file that could not be opened reads as empty.
  ASSERT_GT(bundle.size(), 1000u);
  // Written as a plain comparison so that a failure doesn't print the whole binary bundle.
  EXPECT_TRUE(Fetch(origin + "/bundles/android/track_canyon") == bundle);
  // Each music file is a bundle of its own holding the clip of its name, as the music player asks.
  for (const char* track : {"music_garage_1", "music_ride_1", "music_ride_2"}) {
    const std::string packed = Fetch(origin + "/bundles/win/" + track);
    std::string error;
    auto music = eng::AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(packed.begin(), packed.end()), &error);
    ASSERT_TRUE(music) << track << ": " << error;
    EXPECT_EQ(music->name(), track);
    EXPECT_EQ(music->GetAllAssetNames(), std::vector<std::string>{track});
    EXPECT_EQ(music->GetAssetKind(track), eng::AssetKind::AudioClip);
    music->Unload(true);
  }
  std::string hosts = Fetch(server_->hostsUrl());
  // The ports are asked of the running server rather than written into the test. The match is on
  // exact text, with no space after the colon.
  EXPECT_NE(hosts.find("\"tcpPort\":" + std::to_string(server_->tcpPort())), std::string::npos) << hosts;
  EXPECT_NE(hosts.find("\"udpPort\":" + std::to_string(server_->udpPort())), std::string::npos) << hosts;
  EXPECT_NE(hosts.find("\"serverZone\":\"Tarnwheel\""), std::string::npos) << hosts;

  Protocol::UserStateProxy state = d.State();
  EXPECT_EQ(state.id, d.login->user->id);
  EXPECT_EQ(state.moneyState->soft, settings_.startSoft);
  ASSERT_EQ(state.cars.size(), 1u);  // the car unlocked by default
  EXPECT_EQ(state.cars[0]->dictId, 1);
  EXPECT_EQ(state.slots.size(), 6u);

  // From here no more lines are added, so the loop below can read them without the lock.
  SetLogSink(nullptr);
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) {
    // Neither the user id nor the password may show up in the log, in any line written since the
    // sink was set.
    EXPECT_EQ(l.find("player-7f3a9"), std::string::npos) << l;
    EXPECT_EQ(l.find("secret"), std::string::npos) << l;
  }
}

TEST_F(LoginTest, RefusedLoginsSayWhyAndLeaveNoSession) {
  // The account must exist with "pw1" before the table runs, or "wrong password" could not be the
  // answer to its first row.
  Driver first;
  ASSERT_TRUE(first.Login(server_->connectionSettings(), "owner", "pw1")) << first.error;
  auto oldVersion = Driver::DefaultLoginParams();
  // The expected message spells out 14, so that row has to change together with
  // `Protocol::Version`.
  oldVersion.PutInt(Protocol::ProtocolVersionKey, Protocol::Version - 1);
  struct Case {
    std::string user, password, zone;
    eng::net::TypedObject params;
    std::string message;
  };
  const Case cases[] = {
      {"owner", "other", "", Driver::DefaultLoginParams(), "wrong password"},
      {"bad user!", "", "", Driver::DefaultLoginParams(), "bad user id"},
      {std::string(129, 'a'), "", "", Driver::DefaultLoginParams(), "bad user id"},
      {"", "", "", Driver::DefaultLoginParams(), "bad user id"},
      {"someone", "", "Elsewhere", Driver::DefaultLoginParams(), "unknown zone"},
      {"someone", "", "", oldVersion, "protocol version 14 is not served"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto where = server_->connectionSettings();
    // An empty zone in the table means the server's own zone is kept.
    if (!c.zone.empty()) where.zone = c.zone;
    Driver d;
    EXPECT_FALSE(d.Login(where, c.user, c.password, c.params));
    ASSERT_TRUE(d.loginError);
    EXPECT_EQ(d.loginError->message, c.message);
    // After a refusal the client has no session, so even sending a request must fail.
    EXPECT_FALSE(d.client().SendExtensionRequest("user_state_request", {}));
  }
  // The owner's session is untouched by the refusals.
  EXPECT_EQ(first.State().id, first.login->user->id);
}

}  // namespace
}  // namespace kvserver::test
