/*
 * Runs bundle downloads end to end: a local HTTPS server serves files from a temporary folder, and
 * the HTTP client fetches them with the bundle cache behind it. The tests write a bundle into the
 * server's folder, call Fetch, and then compare the request's result with the server's request
 * count and the cache's contents. That count is what tells a real download from an answer out of
 * the cache. The cache is shared between fixture and client, so the tests can inspect, clear or
 * damage what the client stored.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/bundle_cache.h"
#include "engine/web/bundle_writer.h"
#include "engine/web/http_client.h"
#include "engine/web/text_assets.h"
#include "engine/image/texture2d.h"
#include "engine/webserver/local_web_server.h"
#include "web_test_support.h"

namespace eng {
namespace {

using test::PumpUntil;
using test::TempDir;

/// Builds the bundle "track_canyon" of one version from a folder, as the builder tool does.
std::vector<std::uint8_t> BuildTrackBundle(int version) {
  TempDir source;
  source.Write("track_canyon.scene", "scene track_canyon v" + std::to_string(version) + "\n");
  // The width carries the version: 5 pixels for version 1 and 6 for version 2. A test can thus
  // tell from the loaded texture which bundle it got.
  source.Write("Textures/asphalt.png", test::PatternPng(4 + version, 4));
  source.Write("Audio/wind.ogg", std::string("OggS wind"));
  BundleWriter writer("track_canyon");
  FolderPackReport report;
  std::string error;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded and
  // the bytes are returned anyway.
  EXPECT_TRUE(PackFolder(source.path(), writer, report, error)) << error;
  return writer.ToBytes();
}

class BundleDownloadTest : public ::testing::Test {
 protected:
  // The server comes first because the client's settings need its CA certificate file, with which
  // the client can verify the HTTPS connection.
  void SetUp() override {
    LocalWebServerSettings settings;
    settings.root = serverRoot_.path();
    server_ = std::make_unique<LocalWebServer>(settings);
    ASSERT_TRUE(server_->Start());
    cache_ = std::make_shared<AssetBundleCache>(cacheRoot_.path() / "bundles");
    HttpClientSettings http;
    http.caBundlePath = server_->caCertificateFile().string();
    client_ = std::make_unique<HttpClient>(http, SteadyWebClock(), cache_);
  }

  // Sends the request and pumps the client until it is done, then returns it whether it succeeded
  // or not, so callers check result() themselves. Without a version the cache is left out. The URL
  // has a query, while RequestCount is asked for the plain path.
  std::shared_ptr<WebRequest> Fetch(const std::string& name, std::optional<int> version) {
    auto request = WebRequest::GetAssetBundle(server_->httpsUrl("/bundles/" + name + "?platform=linux"), version);
    EXPECT_TRUE(client_->Send(request));
    EXPECT_TRUE(PumpUntil([&] { client_->Pump(); }, [&] { return request->isDone(); }));
    return request;
  }

  // Members are destroyed in reverse order: the client goes first, then the fixture's hold on the
  // cache, the server, and last the folders they work in.
  TempDir serverRoot_;
  TempDir cacheRoot_;
  std::unique_ptr<LocalWebServer> server_;
  std::shared_ptr<AssetBundleCache> cache_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(BundleDownloadTest, DownloadsLoadsReadsAndUnloadsThenAnswersTheSameVersionFromTheCache) {
  serverRoot_.Write("bundles/track_canyon", BuildTrackBundle(1));
  const std::string path = "/bundles/track_canyon";

  auto first = Fetch("track_canyon", 1);
  ASSERT_EQ(first->result(), WebRequestResult::Success) << first->error();
  EXPECT_FALSE(first->fromCache());
  // The counter is cumulative, so the later steps expect 1 after the cached fetch, 2 after the new
  // version and 3 after clearing.
  EXPECT_EQ(server_->RequestCount(path), 1);
  EXPECT_EQ(cache_->CachedVersion("track_canyon"), 1);
  std::shared_ptr<AssetBundle> bundle = first->assetBundle();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->GetAllSceneNames(), std::vector<std::string>{"track_canyon"});
  // A static lookup by scene name, without the bundle at hand. It finds the scene only while the
  // bundle is loaded, as the check after Unload shows.
  EXPECT_EQ(AssetBundle::FindSceneDescription("track_canyon"), std::optional<std::string>("scene track_canyon v1\n"));
  auto texture = bundle->LoadAsset<Texture2D>("asphalt");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 5);
  // With true, the assets already loaded are destroyed too, even though the test still holds a
  // pointer to the texture.
  bundle->Unload(true);
  EXPECT_TRUE(texture->destroyed());
  EXPECT_EQ(AssetBundle::FindSceneDescription("track_canyon"), std::nullopt);

  // Same version: from the cache, no request.
  auto second = Fetch("track_canyon", 1);
  ASSERT_EQ(second->result(), WebRequestResult::Success) << second->error();
  EXPECT_TRUE(second->fromCache());
  // No HTTP exchange took place, so there is no status code and the value stays 0.
  EXPECT_EQ(second->responseCode(), 0);
  EXPECT_EQ(server_->RequestCount(path), 1);
  ASSERT_TRUE(second->assetBundle());
  EXPECT_EQ(second->assetBundle()->GetSceneDescription("track_canyon"), "scene track_canyon v1\n");
  second->assetBundle()->Unload(false);

  // A new version on the server: downloaded again, and it replaces the old file.
  serverRoot_.Write("bundles/track_canyon", BuildTrackBundle(2));
  auto third = Fetch("track_canyon", 2);
  ASSERT_EQ(third->result(), WebRequestResult::Success) << third->error();
  EXPECT_FALSE(third->fromCache());
  EXPECT_EQ(server_->RequestCount(path), 2);
  EXPECT_EQ(cache_->CachedVersion("track_canyon"), 2);
  // Storing version 2 under the same name has pushed out version 1.
  EXPECT_FALSE(cache_->IsCached("track_canyon", 1));
  auto newTexture = third->assetBundle()->LoadAsset<Texture2D>("Textures/asphalt");
  ASSERT_TRUE(newTexture);
  EXPECT_EQ(newTexture->width(), 6);
  third->assetBundle()->Unload(true);

  // Cleared: the next fetch downloads again.
  EXPECT_TRUE(cache_->ClearAll());
  auto fourth = Fetch("track_canyon", 2);
  EXPECT_FALSE(fourth->fromCache());
  EXPECT_EQ(server_->RequestCount(path), 3);
  fourth->assetBundle()->Unload(true);
}

TEST_F(BundleDownloadTest, WithoutAVersionNothingIsCached) {
  // The bundle inside is still called "track_canyon"; it loads all the same under the address
  // "music_01".
  serverRoot_.Write("bundles/music_01", BuildTrackBundle(1));
  for (int i = 1; i <= 2; ++i) {
    auto request = Fetch("music_01", std::nullopt);
    ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_FALSE(request->fromCache());
    // The count rises with every round, so the second fetch went to the server again.
    EXPECT_EQ(server_->RequestCount("/bundles/music_01"), i);
    request->assetBundle()->Unload(true);
  }
  EXPECT_EQ(cache_->CachedVersion("music_01"), std::nullopt);
}

TEST_F(BundleDownloadTest, BadBundlesAreErrorsAndNeverCached) {
  serverRoot_.Write("bundles/garbage", std::string("<html>not a bundle</html>"));
  auto garbage = Fetch("garbage", 3);
  // The server did deliver the file, so this is a data error and not an HTTP error; the body is
  // only found to be no bundle when it is parsed.
  EXPECT_EQ(garbage->result(), WebRequestResult::DataError);
  // rfind with position 0 tests for a prefix: it returns 0 only if the message starts with this
  // text.
  EXPECT_EQ(garbage->error().rfind("Failed to load the asset bundle", 0), 0u) << garbage->error();
  EXPECT_FALSE(garbage->assetBundle());
  EXPECT_EQ(cache_->CachedVersion("garbage"), std::nullopt);

  auto missing = Fetch("absent", 3);
  EXPECT_TRUE(missing->isHttpError());
  EXPECT_EQ(missing->responseCode(), 404);
  EXPECT_EQ(cache_->CachedVersion("absent"), std::nullopt);

  // A cached file damaged on the device is dropped and fetched again.
  serverRoot_.Write("bundles/track_canyon", BuildTrackBundle(1));
  // This first fetch only fills the cache, and the bundle is unloaded before its file is damaged.
  Fetch("track_canyon", 1)->assetBundle()->Unload(true);
  ASSERT_TRUE(cache_->IsCached("track_canyon", 1));
  {
    // The inner block closes the stream, so the damaged bytes are on disk before the next fetch
    // reads the file.
    std::ofstream damage(cache_->PathFor("track_canyon", 1), std::ios::binary | std::ios::trunc);
    damage << "damaged";
  }
  LogCapture log;
  auto again = Fetch("track_canyon", 1);
  ASSERT_EQ(again->result(), WebRequestResult::Success) << again->error();
  EXPECT_FALSE(again->fromCache());
  // One request filled the cache and one replaced the damaged copy. The caller sees a plain
  // success; only the log tells of the bad file.
  EXPECT_EQ(server_->RequestCount("/bundles/track_canyon"), 2);
  EXPECT_TRUE(log.Contains("is unusable"));
  again->assetBundle()->Unload(true);
}

}  // namespace
}  // namespace eng
