// The bundle loader against the local HTTPS server: shared downloads and their waiters, failures
// reaching every waiter, refused names, answers from memory, the cached-bundle check and the
// cache-platform switch.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "content_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/web/bundle_writer.h"
#include "engine/web/text_assets.h"
#include "engine/web/web_system.h"
#include "engine/webserver/local_web_server.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/content/asset_bundles_loader.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "game/ride/track_config_holder.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"

namespace game {
namespace {

// Must match the assetBundlesVersion in SetUp's JSON: cached bundles are looked up by name and
// version, so a different number here would miss what the loader stored.
constexpr int kVersion = 3;

// Makes a bundle with a single text asset named after the bundle. For track_a the text is
// "contents of track_a", which the first test reads back.
std::string BundleBytes(const std::string& name) {
  eng::BundleWriter writer(name);
  std::string error;
  std::string text = "contents of " + name;
  writer.Add(name, eng::AssetKind::Text, std::vector<std::uint8_t>(text.begin(), text.end()), error);
  auto bytes = writer.ToBytes();
  return std::string(bytes.begin(), bytes.end());
}

// Collects log entries for as long as it lives. The subscription captures this, so an instance has
// to stay where it was built and not be copied.
struct LogCapture {
  LogCapture() {
    id = eng::Log::Subscribe([this](const eng::LogEntry& e) { entries.push_back(e); });
  }
  ~LogCapture() { eng::Log::Unsubscribe(id); }
  int Count(eng::LogType type, const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 can only match at the start, which makes this a prefix test. Each
    // entry adds 1 when both the type and the prefix agree, otherwise 0.
    for (auto& e : entries) n += e.type == type && e.message.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<eng::LogEntry> entries;
  int id = 0;
};

class AssetBundlesLoaderTest : public test::ContentTest {
 protected:
  void SetUp() override {
    test::ContentTest::SetUp();
    eng::LocalWebServerSettings settings;
    settings.root = root / "server";
    std::filesystem::create_directories(settings.root / "bundles");
    server = std::make_unique<eng::LocalWebServer>(settings);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    for (const char* name : {"track_a", "track_b", "music_1"}) Write("server/bundles/" + std::string(name), BundleBytes(name));
    world = std::make_unique<eng::World>();
    eng::WebServicesSettings web;
    web.http.caBundlePath = server->caCertificateFile().string();
    web.bundleCacheFolder = root / "bundlecache";
    system = eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(web));
    ASSERT_TRUE(Load(R"({"commonSettings": {"androidAssetBundlesURL": ")" + server->httpsUrl("/bundles/") +
                     R"(", "assetBundlesVersion": 3}})"));
  }
  void TearDown() override {
    server->ReleaseHeld();
    world.reset();
    server->Stop();
    test::ContentTest::TearDown();
  }
  AssetBundlesLoader* MakeLoader() {
    return eng::GameObject::Create("AssetBundlesLoader")->AddComponent<AssetBundlesLoader>();
  }
  /// Steps frames until `done`, for up to 30 s of real time (a download on a loaded machine is slow).
  bool RunUntil(const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !done() && std::chrono::steady_clock::now() < until;) {
      world->StepFrame(0.001f, 0.001f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  eng::AssetBundleCache& cache() { return *system->services().bundleCache(); }

  std::unique_ptr<eng::LocalWebServer> server;
  std::unique_ptr<eng::World> world;
  // Set anew by each SetUp. It belongs to the current world and must not be used once that world
  // is reset.
  eng::WebSystem* system = nullptr;
};

using Calls = std::vector<std::pair<std::string, std::string>>;  // (caller, "name:ok|failed")

TEST_F(AssetBundlesLoaderTest, OneDownloadServesEveryCallerAndAFailureReachesEveryWaiter) {
  struct Case {
    std::string what;
    eng::ServeBehaviour behaviour;
    bool ok;
  };
  eng::ServeBehaviour held;
  // Holding the reply keeps the download in flight until ReleaseHeld, so the second and third
  // callers are sure to join it instead of finding a finished bundle.
  held.hold = true;
  eng::ServeBehaviour failing;
  failing.hold = true;
  failing.failStatus = 404;
  const std::vector<Case> cases = {{"success", held, true}, {"HTTP 404", failing, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    server->SetBehaviour("/bundles/track_a", c.behaviour);
    AssetBundlesLoader* loader = MakeLoader();
    LogCapture log;
    Calls calls;
    for (const char* caller : {"first", "second", "third"})
      loader->LoadAssetBundle("track_a", [&calls, caller](const std::string& name, bool ok) {
        calls.push_back({caller, name + (ok ? ":ok" : ":failed")});
      });
    EXPECT_TRUE(loader->IsAssetBundleLoading("track_a"));
    // The reply is released only once the request has reached the server, so the callers are shown
    // to be waiting on a real download.
    EXPECT_TRUE(RunUntil([&] { return server->RequestCount("/bundles/track_a") == 1; }));
    server->ReleaseHeld();
    ASSERT_TRUE(RunUntil([&] { return calls.size() == 3; }));
    const std::string result = c.ok ? "track_a:ok" : "track_a:failed";
    EXPECT_EQ(calls, (Calls{{"first", result}, {"second", result}, {"third", result}}));  // the starter first
    EXPECT_EQ(server->RequestCount("/bundles/track_a"), 1);
    EXPECT_FALSE(loader->IsAssetBundleLoading("track_a"));
    EXPECT_EQ(loader->TryGetLoadedAssetBundle("track_a") != nullptr, c.ok);
    // The outcome is logged once per download, not once per waiter: three callers still give one
    // warning on success or one error on failure.
    EXPECT_EQ(log.Count(eng::LogType::Warning, "loaded AssetBundle: " + server->httpsUrl("/bundles/track_a")),
              c.ok ? 1 : 0);
    EXPECT_EQ(log.Count(eng::LogType::Error, "WWW download:"), c.ok ? 0 : 1);
    if (!c.ok) continue;

    // In memory now: answered within the call, with no request.
    calls.clear();
    // No frame is stepped before the check, so the callback must run inside LoadAssetBundle
    // itself.
    loader->LoadAssetBundle("track_a", [&](const std::string& name, bool) { calls.push_back({"again", name}); });
    EXPECT_EQ(calls, (Calls{{"again", "track_a"}}));
    // Still 1 over all paths: the three callers' shared download is the only request so far.
    EXPECT_EQ(server->totalRequestCount(), 1);
    // An asset out of it by name.
    std::shared_ptr<eng::BundleTextAsset> text;
    bool called = false;
    loader->LoadAssetFromBundles<eng::BundleTextAsset>("track_a", [&](std::shared_ptr<eng::BundleTextAsset> t) {
      text = t;
      called = true;
    });
    ASSERT_TRUE(called && text);
    EXPECT_EQ(text->text(), "contents of track_a");
    // Total unload takes the loaded assets too.
    loader->UnloadAssetBundle("track_a", true);
    // The shared pointer keeps the C++ object readable after the unload, so the test can ask it
    // whether the asset was destroyed.
    EXPECT_TRUE(text->destroyed());
    EXPECT_EQ(loader->TryGetLoadedAssetBundle("track_a"), nullptr);
  }
}

// Each name could change the address built from the base URL: through a path separator, a query, a
// fragment, a control character or nothing at all. The loader must fail it within the call and log
// one error.
TEST_F(AssetBundlesLoaderTest, NamesThatCouldLeaveTheBaseAddressAreRefused) {
  AssetBundlesLoader* loader = MakeLoader();
  // The explicit length of 7 keeps the zero byte and the letter after it. Without it the string
  // would end at "track", which is an ordinary name.
  for (std::string name : std::vector<std::string>{"../track_a", "tracks/track_a", "tracks\\track_a", "track_a?x=1", "track_a#x",
                           std::string("track\na"), std::string("track\0a", 7), std::string("")}) {
    SCOPED_TRACE(name);
    LogCapture log;
    Calls calls;
    loader->LoadAssetBundle(name, [&](const std::string& n, bool ok) { calls.push_back({n, ok ? "ok" : "failed"}); });
    EXPECT_EQ(calls, (Calls{{name, "failed"}}));
    EXPECT_EQ(log.Count(eng::LogType::Error, "Refused asset bundle name: "), 1);
    EXPECT_FALSE(loader->IsAssetBundleLoading(name));
  }
  // A frame is stepped so that a request wrongly queued by one of the names could start before the
  // count is read.
  world->StepFrame(0.001f, 0.001f);
  EXPECT_EQ(server->totalRequestCount(), 0);
}

// Covers a built-in bundle alone, a mix with downloads, a missing bundle and a repeated name. In
// each case there is one callback with the overall result, and no bundle stays in memory.
TEST_F(AssetBundlesLoaderTest, CheckCachedBundlesCallsBackOnceAfterTheLastAndKeepsNothingInMemory) {
  struct Case {
    std::vector<std::string> names;
    std::vector<bool> results;  // the callback's calls
  };
  const std::vector<Case> cases = {
      {{"track_port"}, {true}},
      {{"track_a", "track_port", "track_b"}, {true}},
      {{"track_a", "missing", "track_b", "track_a"}, {false}},
      // A name given twice, finishing last: still one callback.
      {{"slow", "track_b", "slow"}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.size());
    TearDown();
    SetUp();
    Write("server/bundles/slow", BundleBytes("slow"));
    eng::ServeBehaviour slow;
    // The delay makes "slow" finish after track_b, so the last download to end is the one named
    // twice. That is where a second callback would show up.
    slow.delayMs = 300;
    server->SetBehaviour("/bundles/slow", slow);
    AssetBundlesLoader* loader = MakeLoader();
    std::vector<bool> results;
    loader->CheckCachedBundles(c.names, [&](bool all) { results.push_back(all); });
    bool onlyBuiltIn = c.names == std::vector<std::string>{"track_port"};
    // track_port needs no download, so on its own the answer has to be there before any frame is
    // stepped.
    if (onlyBuiltIn) {  // at once
      EXPECT_EQ(results, c.results);
    }
    // Waits for the loading list to empty as well as for the callback, so the checks below don't
    // run while a bundle is still on its way.
    RunUntil([&] { return !results.empty() && loader->loadingAssetBundles.empty(); });
    // Extra frames after the result give a late second callback the chance to appear, which the
    // next comparison would catch.
    for (int i = 0; i < 20; ++i) world->StepFrame(0.001f, 0.001f);
    EXPECT_EQ(results, c.results);
    EXPECT_TRUE(loader->assetBundlesMemCache.empty());
    EXPECT_EQ(server->RequestCount("/bundles/track_port"), 0);
    if (!onlyBuiltIn) {
      // Every list with a download in it contains track_b. It has to reach the disk cache even
      // when another bundle in the same check failed.
      EXPECT_TRUE(cache().IsCached("track_b", kVersion));
    }
    // Zero in the cases without "slow" and at most one in the last case, although that list names
    // it twice.
    EXPECT_LE(server->RequestCount("/bundles/slow"), 1);
  }
}

// The bundle is put in the cache before the loader exists. Creating the loader clears the cache
// unless the stored platform equals the running one, and the request count then shows where the
// bundle came from.
TEST_F(AssetBundlesLoaderTest, ASecondDownloadComesFromTheCacheUntilThePlatformChanges) {
  struct Case {
    int storedPlatform;  // none stored: -1
    bool cacheCleared;
  };
  // With no platform stored, the cache counts as belonging to another platform and is cleared,
  // just as with a different one.
  const std::vector<Case> cases = {{-1, true}, {int(RuntimePlatform::Android), true},
                                   {int(AssetBundlesLoader::kRunningPlatform), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedPlatform);
    TearDown();
    SetUp();
    std::string error;
    std::string bytes = BundleBytes("track_b");
    ASSERT_TRUE(cache().Store("track_b", kVersion, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error));
    if (c.storedPlatform >= 0) TryCatchPrefs::SetInt(PrefKeys::kLastTimeRuntimePlatform, c.storedPlatform);
    AssetBundlesLoader* loader = MakeLoader();
    EXPECT_EQ(!cache().IsCached("track_b", kVersion), c.cacheCleared);
    // Whatever was stored before, the running platform is recorded afterwards, so the next start
    // on it keeps its cache.
    EXPECT_EQ(TryCatchPrefs::GetInt(PrefKeys::kLastTimeRuntimePlatform, -1), int(AssetBundlesLoader::kRunningPlatform));
    bool done = false;
    // done takes the value of ok, so a failed load leaves it false and the wait below ends in a
    // test failure.
    loader->LoadAssetBundle("track_b", [&](const std::string&, bool ok) { done = ok; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // A cleared cache costs one request. A kept one serves the bundle with none.
    EXPECT_EQ(server->RequestCount("/bundles/track_b"), c.cacheCleared ? 1 : 0);
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Follows a shipped bundle all the way: served, downloaded, offered as a scene, loaded, and then
// checked for its configuration and a solid road.
TEST_F(AssetBundlesLoaderTest, TheDownloadableTrackArrivesThroughItsBundleAndLoadsAsAScene) {
  // The scene names the ride's and the content's components: this binary links them.
  [[maybe_unused]] volatile auto config = &TrackConfigHolder::IsValid;
  [[maybe_unused]] volatile auto meshes = &ContentBundles::FindMesh;
  [[maybe_unused]] volatile auto lights = &eng::Camera::main;
  // If the shipped file can't be opened, an empty bundle is written and the test stops at the wait
  // for the load.
  std::ifstream shipped(std::filesystem::path(KV_SOURCE_DIR) / "assets/Bundles/Remote/track_canyon", std::ios::binary);
  Write("server/bundles/track_canyon",
        std::string((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>()));
  eng::PhysicsWorld::Of(*world);
  AssetBundlesLoader* loader = MakeLoader();
  world->DontDestroyOnLoad(loader->gameObject());  // as the game keeps it across scenes
  bool loaded = false;
  loader->LoadAssetBundle("track_canyon", [&](const std::string&, bool ok) { loaded = ok; });
  ASSERT_TRUE(RunUntil([&] { return loaded; }));
  // The world can load the scene by name only with the bundle in memory, so this check comes after
  // the download and before LoadScene.
  ASSERT_TRUE(world->CanLoadScene("track_canyon"));
  ASSERT_TRUE(world->LoadScene("track_canyon"));
  world->StepFrame(0.02f, 0.02f);
  eng::GameObject* cfg = TrackLayout::FindConfig("cfg_drift");
  ASSERT_NE(cfg, nullptr);
  ASSERT_NE(cfg->GetComponent<TrackConfigHolder>(), nullptr);
  EXPECT_TRUE(cfg->GetComponent<TrackConfigHolder>()->IsValid());
  // Its road came out of the bundle and is solid.
  auto hit = eng::Physics::Raycast({0, 5, 0}, eng::Vector3::down, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject()->tag(), "surface_asphalt");
}

}  // namespace
}  // namespace game
