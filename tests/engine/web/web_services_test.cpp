/*
 * Starts an HTTPS download, a bundle load from disk and a scripted ping together and lets them all
 * complete through web.Pump() alone. The server, the bundle file and the cache folder share one
 * temporary folder, and the fake pinger is handed to WebServices at construction.
 */
#include <gtest/gtest.h>

#include "engine/web/asset_bundle.h"
#include "engine/web/bundle_writer.h"
#include "engine/web/fake_pinger.h"
#include "engine/web/web_services.h"
#include "engine/webserver/local_web_server.h"
#include "web_test_support.h"

namespace eng {
namespace {

TEST(WebServicesTest, OnePumpCompletesRequestsLoadsAndPings) {
  test::TempDir dir;
  dir.Write("www/hello.txt", std::string("hi"));
  BundleWriter writer("music_01");
  std::string error;
  ASSERT_TRUE(writer.Add("music_01", AssetKind::AudioClip, test::ToBytes("OggS"), error));
  ASSERT_TRUE(writer.WriteFile(dir.path() / "music_01.bundle", error)) << error;
  LocalWebServerSettings serverSettings;
  serverSettings.root = dir.path() / "www";
  LocalWebServer server(serverSettings);
  ASSERT_TRUE(server.Start());

  WebServicesSettings settings;
  // The local server comes with its own CA certificate, which the client needs in order to accept
  // the https URL below.
  settings.http.caBundlePath = server.caCertificateFile().string();
  settings.bundleCacheFolder = dir.path() / "cache";
  auto fake = std::make_unique<FakePinger>();
  fake->SetRoundTrip("10.0.0.1", 42);
  WebServices web(settings, SteadyWebClock(), std::move(fake));
  ASSERT_TRUE(web.bundleCache() && web.bundleCache()->ready());
  // The pointers are compared: the HTTP client must use the very same cache object, not a second
  // one on the same folder.
  EXPECT_EQ(web.http().bundleCache(), web.bundleCache());

  auto request = WebRequest::Get(server.httpsUrl("/hello.txt"));
  ASSERT_TRUE(web.http().Send(request));
  auto load = AssetBundle::LoadFromFileAsync(dir.path() / "music_01.bundle", web.background());
  auto ping = web.pinger().Ping("10.0.0.1");
  // All three must be done before any result is read, as they may finish in different pumps.
  ASSERT_TRUE(test::PumpUntil([&] { web.Pump(); },
                              [&] { return request->isDone() && load->isDone() && ping->isDone(); }));
  EXPECT_EQ(request->text(), "hi");
  ASSERT_TRUE(load->assetBundle()) << load->error();
  EXPECT_TRUE(load->assetBundle()->Contains("music_01"));
  EXPECT_EQ(ping->roundTripMs(), 42);
  load->assetBundle()->Unload(true);
}

}  // namespace
}  // namespace eng
