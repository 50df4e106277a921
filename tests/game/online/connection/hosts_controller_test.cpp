// The hosts controller against a local web server (hosts file and geo-IP answer) and a scripted
// pinger: the cluster choice (stored, single, geo-IP, then pings), the files that cannot be used,
// and the host of each attempt.
#include "game/online/connection/hosts_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/core/world_system.h"
#include "engine/data/preference_store.h"
#include "engine/web/fake_pinger.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/core/pref_keys.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/web_access.h"
#include "tests/support/unique_temp_dir.h"

namespace game::test {
namespace {

/// A path that answers with that HTTP status.
eng::ServeBehaviour FailWith(int status) {
  eng::ServeBehaviour behaviour;
  behaviour.failStatus = status;
  return behaviour;
}

// Ties the HTTP client to the world, so each StepFrame also moves the downloads on. It holds a
// plain pointer, so the client must outlive the world, and the destructor below resets them in
// that order.
struct HttpPump : eng::WorldSystem {
  explicit HttpPump(eng::HttpClient* c) : eng::WorldSystem(eng::SystemPhase::Web), client(c) {}
  void OnFrameStart() override { client->Pump(); }
  eng::HttpClient* client;
};

// Records the message keys instead of showing them. Ask also watches the number of keys to learn
// that a request ended without a host.
struct RecordingPopup : IFatalPopup {
  void ShowFatal(const std::string& key) override { keys.push_back(key); }
  std::vector<std::string> keys;
};

/// Two hosts per cluster; `codes` per cluster name.
std::string HostsFile(const std::vector<std::pair<std::string, std::string>>& clusters, const std::string& geo) {
  // The codes are pasted in as raw JSON, so the caller supplies the quotes, as in R"("DE")". A
  // cluster "eu" gets the ping address "ping-eu" and the hosts "eu-1" and "eu-2", names the tests
  // rely on.
  std::string text = R"({"minClientBuildVersion":5,"geoIpProviderAddress":")" + geo + R"(","clusters":[)";
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const auto& [name, codes] = clusters[i];
    if (i) text += ",";
    text += R"({"clusterName":")" + name + R"(","ipAddressToPing":"ping-)" + name + R"(","countryCodes":[)" + codes +
            R"(],"hosts":[{"id":")" + name + R"(-1"},{"id":")" + name + R"(-2"}]})";
  }
  return text + "]}";
}

class HostsControllerTest : public ::testing::Test {
 public:
  HostsControllerTest() {
    eng::Services::ResetAll();
    dir = kvtest::UniqueTempDir("kv-hosts-");
    prefs = std::move(eng::PreferenceStore::Open((dir / "prefs.db").string())).value();
    TryCatchPrefs::SetStore(prefs.get());
    eng::LocalWebServerSettings settings;
    settings.https = false;
    web = std::make_unique<eng::LocalWebServer>(settings);
    std::string error;
    EXPECT_TRUE(web->Start(&error)) << error;
    world = std::make_unique<eng::World>();
    http = std::make_unique<eng::HttpClient>();
    world->AddSystem(std::make_unique<HttpPump>(http.get()));
    WebAccess::SetHttpClient(http.get());
    TimeHelper::Spawn();
    HostsControllerSettings hs;
    hs.hostsBaseAddress = web->httpUrl("/hosts/");
    // The DEV file name does not contain the build version, so Serve can use one fixed path.
    hs.clientBuildVersion = 7;
    hosts = std::make_unique<HostsController>(hs, popup, pinger, clock);
  }
  ~HostsControllerTest() override {
    // The order matters. The controller goes first, while all it was given still exists. The
    // global client pointer is cleared before the client dies, and the world, whose HttpPump
    // points at the client, goes before it. The preference store is likewise unset before it is
    // destroyed, and the directory holding its file is removed last.
    hosts.reset();
    web->ReleaseHeld();
    WebAccess::SetHttpClient(nullptr);
    world.reset();
    http.reset();
    web->Stop();
    TryCatchPrefs::SetStore(nullptr);
    prefs.reset();
    eng::Services::ResetAll();
    std::filesystem::remove_all(dir);
  }
  // The requested address also has a query with ticks, but the content is registered under the
  // bare path.
  void Serve(const std::string& body) { web->SetContent("/hosts/clusters_dev_hosts.json", body, "application/json"); }
  std::string Geo() const { return web->httpUrl("/geo"); }
  /// Asks for a host and runs frames of 1 ms real time until it comes or the popup shows.
  std::optional<ServerHostParams> Ask(const std::optional<ServerHostParams>& failed = std::nullopt) {
    std::optional<ServerHostParams> got;
    // Counted before the request, so a popup shown inside GetHostAsync itself is noticed too.
    const std::size_t popups = popup.keys.size();
    hosts->GetHostAsync(HostType::DEV, failed, [&](const ServerHostParams& h) { got = h; });
    // Three things end the loop: a host, a new popup, or 20000 frames, which are 200 s of game
    // time. The last two both return nullopt, so a test that expects a failure must check the
    // popup keys as well.
    for (int i = 0; i < 20000 && !got && popup.keys.size() == popups; ++i) {
      world->StepFrame(0.01f, 0.01f);
      // A short sleep on every fourth frame gives the web server's answers wall time to arrive;
      // over the whole loop that is at least 5 s.
      if (i % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
  }

  std::filesystem::path dir;
  std::unique_ptr<eng::PreferenceStore> prefs;
  std::unique_ptr<eng::LocalWebServer> web;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::HttpClient> http;
  RecordingPopup popup;
  eng::FakePinger pinger;
  // Manual, so UTC time stands still unless a test moves it.
  std::shared_ptr<eng::ManualUtcClock> clock = std::make_shared<eng::ManualUtcClock>(1'700'000'000'000);
  std::unique_ptr<HostsController> hosts;
};

TEST_F(HostsControllerTest, ClusterChoiceStoredThenSingleThenGeoIpThenPings) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> clusters;
    std::string stored;
    std::string geoAnswer;                      // empty: the service fails
    std::vector<std::vector<int>> pings;        // per cluster, four times; empty: that cluster never answers
    std::string chosen;
    // Whether the choice has to fall back on pings, which is checked by counting them.
    bool pinged;
  };
  // In the unknown-country case BR matches neither list. Dropping the extremes leaves eu 50 and
  // 80, mean 65, and us 20 and 21, mean 20.5 rounded to 20, so us wins. In the tie both means are
  // 25 and the earlier cluster is kept. The silent eu counts as 10000 and loses to 9000.
  const std::vector<Case> cases = {
      {"one cluster: no geo-IP, no pings", {{"eu", R"("DE")"}}, "", R"({"country_code":"US"})", {}, "eu", false},
      {"stored cluster", {{"eu", R"("DE")"}, {"us", R"("US")"}}, "us", R"({"country_code":"DE"})", {}, "us", false},
      {"geo-IP country", {{"eu", R"("DE")"}, {"us", R"("US")"}}, "", R"({"country_code":"US"})", {}, "us", false},
      {"stored name gone, geo-IP decides", {{"eu", R"("DE")"}, {"us", R"("US")"}}, "asia", R"({"country_code":"DE"})", {}, "eu", false},
      {"unknown country: the lowest trimmed mean", {{"eu", R"("DE")"}, {"us", R"("US")"}}, "", R"({"country_code":"BR"})",
       {{30, 80, 50, 500}, {10, 20, 21, 40}}, "us", true},
      {"case matters in country codes", {{"eu", R"("de")"}, {"us", R"("US")"}}, "", R"({"country_code":"DE"})",
       {{10, 10, 10, 10}, {20, 20, 20, 20}}, "eu", true},
      {"no geo-IP answer, a tie: the first", {{"eu", R"("DE")"}, {"us", R"("US")"}}, "", "",
       {{10, 20, 30, 40}, {40, 30, 20, 10}}, "eu", true},
      {"a silent cluster counts 10000", {{"eu", R"("DE")"}, {"us", R"("US")"}}, "", R"({"country_code":"BR"})",
       {{}, {9000, 9000, 9000, 9000}}, "us", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A parsed file is kept by its controller, so without a new one each case would go on using
    // the clusters of the first.
    hosts = std::make_unique<HostsController>(HostsControllerSettings{web->httpUrl("/hosts/"), 7, 2.0f}, popup, pinger, clock);
    // Every successful choice is stored, so the previous case's cluster would otherwise decide
    // this one.
    HostsController::SetLastAutoSelectedClusterName(c.stored);
    // With no stored host the first of the cluster is taken, which is why the expected id ends in
    // "-1".
    hosts->SetLastSuccessLoginedHostId("");
    // Lifts the failure that an earlier case may have set on the geo-IP path.
    web->ClearBehaviours();
    Serve(HostsFile(c.clusters, Geo()));
    if (c.geoAnswer.empty()) web->SetBehaviour("/geo", FailWith(500));
    else web->SetContent("/geo", c.geoAnswer, "application/json");
    // The pinger is shared by all cases, so only the growth of its record belongs to this one.
    const std::size_t pingedBefore = pinger.pinged().size();
    for (std::size_t i = 0; i < c.pings.size(); ++i) {
      const std::string address = "ping-" + c.clusters[i].first;
      if (c.pings[i].empty()) pinger.SetNoAnswer(address);
      else pinger.QueueRoundTrips(address, c.pings[i]);
    }
    auto host = Ask();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->id, c.chosen + "-1");
    EXPECT_EQ(hosts->selectedCluster()->clusterName, c.chosen);
    EXPECT_EQ(HostsController::GetLastAutoSelectedClusterName(), c.chosen) << "the choice is stored";
    // Two clusters pinged four times each make 8. A silent cluster is still asked all four times.
    EXPECT_EQ(pinger.pinged().size() - pingedBefore, c.pinged ? 8u : 0u);
    EXPECT_EQ(hosts->MinClientBuildVersion(), 5);
    EXPECT_TRUE(popup.keys.empty());
  }
}

TEST_F(HostsControllerTest, UnusableFilesShowTheFatalPopupKeepNoFileAndNeverCallBack) {
  struct Case {
    std::string name;
    std::string body;  // empty: not served
    std::string key;
  };
  const std::vector<Case> cases = {
      {"not served", "", "message_cant_download_hosts_data"},
      {"not json", "{\"clusters\":", "message_cant_parse_hosts_data"},
      {"no clusters", R"({"minClientBuildVersion":1})", "message_cant_parse_hosts_data"},
      {"a cluster without hosts", R"({"clusters":[{"clusterName":"eu"}]})", "message_cant_parse_hosts_data"},
  };
  // Before any file is parsed the version is -1, distinct from the 0 that a file without this
  // member gives.
  EXPECT_EQ(hosts->MinClientBuildVersion(), -1);
  // All cases share one controller on purpose: each must download afresh, which works only if the
  // failed attempt before it left neither a file nor a loading state behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    popup.keys.clear();
    if (c.body.empty()) web->SetBehaviour("/hosts/clusters_dev_hosts.json", FailWith(404));
    else {
      // The 404 of the first case has to go before a body can be served on the same path.
      web->ClearBehaviours();
      Serve(c.body);
    }
    // No host means the callback did not run. Ask returns early here because the popup count
    // rises.
    EXPECT_FALSE(Ask());
    // Comparing the whole list also proves that the popup was shown just once.
    EXPECT_EQ(popup.keys, std::vector<std::string>{c.key});
    EXPECT_FALSE(hosts->IsHostsListInitialized());
    EXPECT_FALSE(hosts->isLoading());
  }
  // A later attempt downloads again and then works.
  web->ClearBehaviours();
  Serve(HostsFile({{"eu", R"("DE")"}}, Geo()));
  auto host = Ask();
  ASSERT_TRUE(host);
  EXPECT_EQ(host->id, "eu-1");
}

TEST_F(HostsControllerTest, HostsRotateAfterFailuresAndTheStoredHostAndForcedTargetWin) {
  Serve(HostsFile({{"eu", R"("DE")"}}, Geo()));
  // Stored before the first request, so "eu-2" is picked although "eu-1" comes first in the file.
  hosts->SetLastSuccessLoginedHostId("eu-2");
  ASSERT_EQ(Ask()->id, "eu-2");
  web->SetBehaviour("/hosts/clusters_dev_hosts.json", FailWith(404));  // no second download
  EXPECT_EQ(Ask(ServerHostParams{"eu-2"})->id, "eu-1") << "after the last host: the first";
  EXPECT_EQ(Ask(ServerHostParams{"eu-1"})->id, "eu-2");
  // A stored id that is no longer in the cluster is ignored, and the choice falls back to the
  // first host.
  hosts->SetLastSuccessLoginedHostId("gone");
  EXPECT_EQ(Ask()->id, "eu-1");
  // Without the forced target, the failed "eu-1" would lead to "eu-2". The target need not be in
  // the cluster.
  hosts->hostToReconnect = ServerHostParams{"forced"};
  EXPECT_EQ(Ask(ServerHostParams{"eu-1"})->id, "forced");
  EXPECT_EQ(hosts->selectedClusterHostCount(), 2);
  // Five requests for a host were made above, yet the file was downloaded once.
  EXPECT_EQ(web->Requests("/hosts/clusters_dev_hosts.json").size(), 1u) << "a parsed file is kept for the run";
}

}  // namespace
}  // namespace game::test
