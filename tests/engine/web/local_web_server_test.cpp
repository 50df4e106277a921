/*
 * Runs a real LocalWebServer and asks it for pages through an HttpClient in the same process. A
 * client request completes while the client is pumped, so the tests send, pump until done and then
 * look at the response and at the server's own log of requests. Settings go in at construction,
 * and URLs are asked for after Start has succeeded.
 */
#include <gtest/gtest.h>

#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "web_test_support.h"

namespace eng {
namespace {

using test::PumpUntil;

// Failures here are EXPECTs, so the request is returned even when it was not sent or did not
// finish in time, and the caller's own checks then run on it.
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
  // The link's path lies inside the root while its target does not, so a check of the request path
  // alone would serve the secret.
  std::filesystem::create_symlink(dir.path() / "outside.txt", dir.path() / "www" / "link.txt", ec);
  ASSERT_FALSE(ec) << ec.message();
  LocalWebServerSettings settings;
  settings.root = dir.path() / "www";
  LocalWebServer server(settings);
  ASSERT_TRUE(server.Start());
  HttpClient client;

  EXPECT_EQ(Fetch(client, server.httpUrl("/inside.txt"))->text(), "public");
  // A directory and an absent file get the same 404 as the paths that lead outside.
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
  // WaitForRequests shows that the request arrived; this waits until its answer is really held, or
  // Stop might run with nothing to release. Only the server's state has to change, so the pump is
  // empty.
  ASSERT_TRUE(PumpUntil([] {}, [&] { return server.heldCount() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The client notices that the connection ended only when it is pumped. The request must then
  // finish with an error, not with the held body.
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return request->isDone(); }));
  EXPECT_TRUE(request->hasError());
  EXPECT_EQ(request->text().find("never sent"), std::string_view::npos);
}

TEST(LocalWebServerTest, StartReturnsListeningSoAnImmediateStopNeverHangs) {
  // A stop that reached a server before its listen loop began used to leave the join waiting for
  // ever; every round here stops at once and must come back, and a started server must answer.
  for (bool https : {false, true}) {
    // A race between starting and stopping shows only under some timings, so each protocol gets
    // ten rounds.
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

// The request log stays small whatever is asked: a few requests of a few paths, bodies cut, counts
// of a bounded number of paths. Bodies set per path and files are served whole, large ones too.
TEST(LocalWebServerTest, KeepsABoundedRequestLogAndServesLargeBodiesWhole) {
  test::TempDir dir;
  std::string big(3u << 20, 'x');
  // The first byte of each 4096-byte block runs through a to z, so a lost or swapped block shows
  // up in the comparison, which a body of nothing but x would hide.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = char('a' + (i / 4096) % 26);
  dir.Write("www/big.bin", big);
  LocalWebServerSettings settings;
  settings.root = dir.path() / "www";
  settings.keptRequestsPerPath = 2;
  settings.keptPaths = 3;
  settings.keptBodyBytes = 4;
  settings.countedPaths = 5;
  LocalWebServer server(settings);
  ASSERT_TRUE(server.Start());
  server.SetContent("/set.bin", big);
  HttpClient client;
  // These two fetches come first and so take two of the three kept paths and two of the five
  // counted ones.
  EXPECT_EQ(Fetch(client, server.httpUrl("/big.bin"))->text(), big);
  EXPECT_EQ(Fetch(client, server.httpUrl("/set.bin"))->text(), big);
  for (int path = 0; path < 8; ++path)
    for (int i = 0; i < 3; ++i) {
      auto post = WebRequest::Post(server.httpUrl("/p" + std::to_string(path)), "hello world", "text/plain");
      ASSERT_TRUE(client.Send(post));
      ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return post->isDone(); }));
      EXPECT_EQ(post->text(), "hello world") << "posts are echoed whole";
    }
  // The total is not limited by the settings: 2 fetches and 24 posts make 26.
  EXPECT_EQ(server.totalRequestCount(), 2 + 8 * 3);
  EXPECT_EQ(server.Requests("/big.bin").size(), 1u);
  EXPECT_EQ(server.Requests("/set.bin").size(), 1u);
  const auto kept = server.Requests("/p0");
  // Two of the three posts to /p0 are kept, each with its body cut to four bytes, though the echo
  // above was whole.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].body, "hell");
  EXPECT_TRUE(server.Requests("/p1").empty()) << "no room for a fourth path";
  // Counting goes further than keeping: /big.bin, /set.bin, /p0, /p1 and /p2 fill the five places,
  // so /p3 finds none.
  EXPECT_EQ(server.RequestCount("/p2"), 3);
  EXPECT_EQ(server.RequestCount("/p3"), 0) << "only five paths are counted";
}

TEST(LocalWebServerTest, ListensForPlainHttpOnlyWhenAsked) {
  LocalWebServerSettings settings;
  settings.http = false;
  LocalWebServer server(settings);
  ASSERT_TRUE(server.Start());
  // Port 0 is how the server reports a listener that was not opened.
  EXPECT_EQ(server.httpPort(), 0);
  EXPECT_GT(server.httpsPort(), 0);
}

}  // namespace
}  // namespace eng
