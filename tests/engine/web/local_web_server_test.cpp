#include <gtest/gtest.h>

#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "web_test_support.h"

namespace eng {
namespace {

using test::PumpUntil;

std::shared_ptr<WebRequest> Fetch(HttpClient& client, const std::string& url) {
  auto request = WebRequest::Get(url);
  EXPECT_TRUE(client.Send(request));
  EXPECT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return request->isDone(); }));
  return request;
}

TEST(LocalWebServerTest, ServesOnlyFilesInsideItsRoot) {
  test::TempDir dir;
  dir.Write("outside.txt", std::string("secret"));
  dir.Write("www/inside.txt", std::string("public"));
  std::error_code ec;
  std::filesystem::create_symlink(dir.path() / "outside.txt", dir.path() / "www" / "link.txt", ec);
  ASSERT_FALSE(ec) << ec.message();
  LocalWebServerSettings settings;
  settings.root = dir.path() / "www";
  LocalWebServer server(settings);
  ASSERT_TRUE(server.Start());
  HttpClient client;

  EXPECT_EQ(Fetch(client, server.httpUrl("/inside.txt"))->text(), "public");
  for (const char* path : {"/%2e%2e/outside.txt", "/..%2foutside.txt", "/link.txt", "/", "/nothing"}) {
    SCOPED_TRACE(path);
    auto request = Fetch(client, server.httpUrl(path));
    EXPECT_EQ(request->responseCode(), 404);
    EXPECT_EQ(request->text().find("secret"), std::string_view::npos);
  }
  // The escaped dot segments reached the server decoded, and were refused there.
  EXPECT_EQ(server.RequestCount("/../outside.txt"), 2);
}

TEST(LocalWebServerTest, StoppingReleasesHeldAnswersAndEndsQuickly) {
  LocalWebServer server;
  ASSERT_TRUE(server.Start());
  ServeBehaviour hold;
  hold.hold = true;
  hold.body = "never sent";
  server.SetBehaviour("/held", hold);
  HttpClient client;
  auto request = WebRequest::Get(server.httpUrl("/held"));
  ASSERT_TRUE(client.Send(request));
  ASSERT_TRUE(server.WaitForRequests("/held", 1, 5000));
  ASSERT_TRUE(PumpUntil([] {}, [&] { return server.heldCount() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return request->isDone(); }));
  EXPECT_TRUE(request->hasError());
  EXPECT_EQ(request->text().find("never sent"), std::string_view::npos);
}

TEST(LocalWebServerTest, StartReturnsListeningSoAnImmediateStopNeverHangs) {
  // A stop that reached a server before its listen loop began used to leave the join waiting for
  // ever; every round here stops at once and must come back, and a started server must answer.
  for (bool https : {false, true}) {
    for (int round = 0; round < 10; ++round) {
      LocalWebServerSettings settings;
      settings.https = https;
      settings.threads = 1;
      LocalWebServer server(settings);
      ASSERT_TRUE(server.Start());
      server.Stop();
    }
  }
  LocalWebServerSettings settings;
  settings.https = false;
  LocalWebServer server(settings);
  server.SetContent("/ping", "pong", "text/plain");
  ASSERT_TRUE(server.Start());
  HttpClient client;
  auto request = Fetch(client, server.httpUrl("/ping"));
  EXPECT_EQ(request->text(), "pong");
}

}  // namespace
}  // namespace eng
