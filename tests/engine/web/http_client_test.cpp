/*
 * Checks an HTTP client end to end against a local web server that runs over https and plain http
 * and serves files from a temporary directory. A test builds a WebRequest, hands it to the client
 * with Send, then calls Pump repeatedly until the request reports that it is done. Completion,
 * errors and callbacks are expected to surface during Pump, so a test that never pumps sees
 * nothing change. The server's recorded requests and counts give the other half of the evidence:
 * what really went over the wire, or that nothing did. Clients trust the server through the
 * certificate file it provides once started, so the server has to be running before a client is
 * configured.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/web/http_client.h"
#include "engine/image/texture2d.h"
#include "engine/webserver/local_web_server.h"
#include "web_test_support.h"

namespace eng {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

// Gives each test its own directory, server and client settings, so request counts and canned
// behaviours start fresh. Tests construct their own HttpClient, often from an altered copy of
// settings_.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.Write("hello.txt", std::string("Hello, drift!"));
    binary_.resize(70000);
    // The value is cut to 8 bits. Since 131 * 256 is a multiple of 256, the first term alone would
    // repeat every 256 bytes; adding i >> 8 shifts each block by one, so byte 0 is 0 but byte 256
    // is 1. A block lost or delivered twice therefore shows up in a comparison.
    for (size_t i = 0; i < binary_.size(); ++i) binary_[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    root_.Write("data.bin", binary_);
    root_.Write("images/car.png", test::PatternPng(12, 7));
    root_.Write("images/sky.jpg", test::FlatJpeg(16, 16, Color32(0, 120, 255, 255)));
    // Has a picture's name but plain text inside, so the transfer succeeds and the decoding step
    // is what fails.
    root_.Write("images/broken.png", std::string("this is not a picture"));
    LocalWebServerSettings settings;
    settings.root = root_.path();
    server_ = std::make_unique<LocalWebServer>(settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    // Read after Start has succeeded. With this path a client built from settings_ accepts this
    // server's certificate.
    settings_.caBundlePath = server_->caCertificateFile().string();
  }
  void TearDown() override {
    // gtest calls TearDown even after a fatal failure in SetUp, when the server may not have been
    // created.
    if (server_) server_->Stop();
  }

  /// Sends and pumps until done (bounded); the request's callback runs inside.
  static bool Run(HttpClient& client, const std::shared_ptr<WebRequest>& request) {
    // True means that the request finished, not that it succeeded: a refused connection or a 404
    // also ends as done. Callers must still check the result. False means that Send turned the
    // request down or that the wait ran out.
    if (!client.Send(request)) return false;
    return PumpUntil([&] { client.Pump(); }, [&] { return request->isDone(); });
  }

  // Declared before server_, so it is destroyed after it and the directory outlives the server
  // that reads from it.
  test::TempDir root_;
  std::vector<std::uint8_t> binary_;
  std::unique_ptr<LocalWebServer> server_;
  HttpClientSettings settings_;
};

// Runs two transfers at once on one client for each base address, and reuses that client across
// all three.
TEST_F(HttpClientTest, FetchesTextAndBytesOverVerifiedHttpsAndPlainHttp) {
  HttpClient client(settings_);
  // The order matters further down: the requests recorded by the server are indexed by it, with
  // https first and plain http last.
  for (const std::string& base : {server_->httpsUrl(""), server_->httpsLocalhostUrl(""), server_->httpUrl("")}) {
    SCOPED_TRACE(base);
    auto text = WebRequest::Get(base + "/hello.txt");
    auto bytes = WebRequest::Get(base + "/data.bin");
    ASSERT_TRUE(client.Send(text));
    ASSERT_TRUE(client.Send(bytes));
    ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return text->isDone() && bytes->isDone(); }));
    EXPECT_EQ(text->result(), WebRequestResult::Success) << text->error();
    EXPECT_FALSE(text->hasError());
    EXPECT_EQ(text->responseCode(), 200);
    EXPECT_EQ(text->text(), "Hello, drift!");
    EXPECT_EQ(text->GetResponseHeader("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(bytes->result(), WebRequestResult::Success) << bytes->error();
    // The four-iterator form of std::equal also compares lengths, so a truncated body fails
    // instead of matching as a prefix.
    EXPECT_TRUE(std::equal(bytes->bytes().begin(), bytes->bytes().end(), binary_.begin(), binary_.end()));
    EXPECT_EQ(bytes->downloadedBytes(), binary_.size());
    EXPECT_FLOAT_EQ(bytes->downloadProgress(), 1.0f);
  }
  EXPECT_EQ(server_->RequestCount("/hello.txt"), 3);
  const std::vector<ServedRequest> seen = server_->Requests("/hello.txt");
  ASSERT_EQ(seen.size(), 3u);
  // Index 0 belongs to the first base address and index 2 to the plain http one.
  EXPECT_TRUE(seen[0].https);
  EXPECT_FALSE(seen[2].https);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].Header("User-Agent"), "Korvessa");
}

// Covers certificate checks that must fail before any HTTP request is sent. The failure is
// reported on the request, while Send itself still returns true, even when the CA file cannot be
// read.
TEST_F(HttpClientTest, RefusesServersItCannotVerify) {
  // Another server whose certificate comes from an authority the client does not trust.
  LocalWebServer stranger(LocalWebServerSettings{root_.path()});
  ASSERT_TRUE(stranger.Start());
  // A server certified by the trusted authority, but for another host name.
  LocalWebServerSettings wrongHost;
  wrongHost.root = root_.path();
  // The name differs from the host in the server's own https address, so the signature can be
  // valid while the name check fails.
  wrongHost.certificateHosts = {"wrong.invalid"};
  LocalWebServer misnamed(wrongHost);
  ASSERT_TRUE(misnamed.Start());

  struct Case {
    const char* name;
    std::string caBundle;
    std::string url;
    const char* error;
  };
  std::vector<Case> cases = {
      {"unknown authority", settings_.caBundlePath, stranger.httpsUrl("/hello.txt"), "Unable to verify the server certificate"},
      {"system authorities only", "", server_->httpsUrl("/hello.txt"), "Unable to verify the server certificate"},
      {"missing CA file", (root_.path() / "no-such-ca.pem").string(), server_->httpsUrl("/hello.txt"),
       "Cannot read the CA certificate bundle"},
  };
  // The misnamed server's certificate must be checked against the authority that signed it.
  const std::string misnamedCa = misnamed.caCertificateFile().string();
  // Using this server's own authority leaves the host name as the one thing wrong. With the
  // fixture's CA file the case would fail for an unknown authority and give the same message, so
  // the name check would go untested.
  cases.push_back({"host name mismatch", misnamedCa, misnamed.httpsUrl("/hello.txt"), "Unable to verify the server certificate"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClientSettings s = settings_;
    s.caBundlePath = c.caBundle;
    HttpClient client(s);
    auto request = WebRequest::Get(c.url);
    ASSERT_TRUE(Run(client, request));
    EXPECT_TRUE(request->isNetworkError());
    // rfind with position 0 can match only at the start, which makes this a starts-with test. The
    // message may carry further detail after the prefix.
    EXPECT_EQ(request->error().rfind(c.error, 0), 0u) << request->error();
    EXPECT_TRUE(request->bytes().empty());
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_LT(request->downloadProgress(), 1.0f);
  }
  // Zero on all three servers shows that the connections ended before a request was delivered, not
  // merely that the answer was thrown away.
  EXPECT_EQ(stranger.totalRequestCount(), 0);
  EXPECT_EQ(misnamed.totalRequestCount(), 0);
  EXPECT_EQ(server_->totalRequestCount(), 0);

  // The same authority with the right name is accepted.
  HttpClientSettings ok = settings_;
  ok.caBundlePath = stranger.caCertificateFile().string();
  HttpClient client(ok);
  auto request = WebRequest::Get(stranger.httpsUrl("/hello.txt"));
  ASSERT_TRUE(Run(client, request));
  EXPECT_EQ(request->text(), "Hello, drift!") << request->error();
}

// Uses a clock moved by hand, so the limit can be tested to the millisecond and ten hours can pass
// at once.
TEST_F(HttpClientTest, TimeOutIsCountedOnTheClientClockFromTheSend) {
  ManualWebClock clock;
  // The clock is declared before the client, so it is still alive while the client is being
  // destroyed.
  HttpClient client(settings_, clock.AsWebClock());
  ServeBehaviour hold;
  hold.hold = true;
  hold.body = "late answer";
  server_->SetBehaviour("/slow", hold);

  auto timed = WebRequest::Get(server_->httpsUrl("/slow"));
  timed->SetTimeoutSeconds(1);
  auto untimed = WebRequest::Get(server_->httpsUrl("/slow"));  // 0: no time-out
  ASSERT_TRUE(client.Send(timed));
  ASSERT_TRUE(client.Send(untimed));
  // Both requests must have reached the server before the clock moves, so that the time-out
  // strikes a transfer that is waiting for its answer.
  ASSERT_TRUE(server_->WaitForRequests("/slow", 2, 5000));

  clock.Advance(999ms);
  // The condition is never true, so this simply pumps until its bound runs out, and the return
  // value is ignored. At 999 ms of the 1000 allowed the request must still be open.
  PumpUntil([&] { client.Pump(); }, [] { return false; }, 150);
  EXPECT_FALSE(timed->isDone());
  // Brings the total to exactly 1000 ms, which already counts as timed out.
  clock.Advance(1ms);
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return timed->isDone(); }));
  EXPECT_TRUE(timed->isNetworkError());
  EXPECT_EQ(timed->error(), "Request timeout");

  clock.Advance(10h);
  PumpUntil([&] { client.Pump(); }, [] { return false; }, 100);
  EXPECT_FALSE(untimed->isDone());
  // Until this call the server withholds the answer. The request without a time-out must still be
  // able to receive it after the ten hours.
  server_->ReleaseHeld();
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return untimed->isDone(); }));
  EXPECT_EQ(untimed->text(), "late answer") << untimed->error();
}

// A limit of n allows n redirects to be followed: 3 hops pass with limit 3 and fail with limit 2,
// while limit 0 refuses the first redirect.
TEST_F(HttpClientTest, FollowsRedirectsUpToTheLimit) {
  struct Case {
    int hops;
    int limit;  // -1: the default
    bool succeeds;
  };
  int chain = 0;
  for (Case c : {Case{3, 3, true}, Case{3, 2, false}, Case{1, 0, false}, Case{5, -1, true}, Case{0, 0, true}}) {
    SCOPED_TRACE("hops " + std::to_string(c.hops) + ", limit " + std::to_string(c.limit));
    // A new path per case keeps it clear of the redirect chains set up by earlier cases.
    const std::string start = "/chain" + std::to_string(++chain);
    const std::string target = "/hello.txt";
    if (c.hops > 0) server_->SetRedirectChain(start, c.hops, target);
    server_->ResetCounts();
    HttpClient client(settings_);
    auto request = WebRequest::Get(server_->httpsUrl(c.hops > 0 ? start : target));
    // Leaving the setter out tests the default limit, which must allow at least the 5 hops of that
    // case.
    if (c.limit >= 0) request->SetRedirectLimit(c.limit);
    ASSERT_TRUE(Run(client, request));
    if (c.succeeds) {
      EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
      EXPECT_EQ(request->text(), "Hello, drift!");
      EXPECT_EQ(server_->RequestCount(target), 1);
    } else {
      EXPECT_TRUE(request->isNetworkError());
      EXPECT_EQ(request->error().rfind("Redirect limit exceeded", 0), 0u) << request->error();
      EXPECT_EQ(server_->RequestCount(target), 0);
      // The first request plus one for each redirect followed. With 3 hops and limit 2 that is 3
      // requests: the third answer is again a redirect, and it is not followed.
      EXPECT_EQ(server_->totalRequestCount(), c.limit + 1);
    }
  }
}

// An HTTP error status is a completed exchange, kept apart from a network error: status code and
// body stay readable.
TEST_F(HttpClientTest, HttpErrorsKeepTheirBody) {
  ServeBehaviour busy;
  busy.failStatus = 503;
  busy.failBody = "come back later";
  server_->SetBehaviour("/busy", busy);
  struct Case {
    std::string path;
    DownloadHandlerKind handler;
    int code;
    std::string error;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/missing.txt", DownloadHandlerKind::Buffer, 404, "HTTP 404 Not Found", "not found: /missing.txt"},
      {"/busy", DownloadHandlerKind::Buffer, 503, "HTTP 503 Service Unavailable", "come back later"},
      {"/missing.png", DownloadHandlerKind::Texture, 404, "HTTP 404 Not Found", "not found: /missing.png"},
  };
  HttpClient client(settings_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = WebRequest::Get(server_->httpsUrl(c.path));
    // With the texture handler a 404 must end as HttpError, not DataError. Its body remains
    // available as text and no texture is produced.
    request->SetDownloadHandler(c.handler);
    ASSERT_TRUE(Run(client, request));
    EXPECT_EQ(request->result(), WebRequestResult::HttpError);
    EXPECT_TRUE(request->isHttpError());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(request->error(), c.error);
    EXPECT_EQ(request->text(), c.body);
    EXPECT_FALSE(request->texture());
  }
}

TEST_F(HttpClientTest, AbortCompletesTheRequestAtTheNextPump) {
  ServeBehaviour hold;
  hold.hold = true;
  server_->SetBehaviour("/slow", hold);
  HttpClient client(settings_);
  auto request = WebRequest::Get(server_->httpsUrl("/slow"));
  int callbacks = 0;
  request->SetOnComplete([&](WebRequest& r) {
    ++callbacks;
    EXPECT_EQ(r.error(), "Request aborted");
  });
  ASSERT_TRUE(client.Send(request));
  // Makes sure that the abort hits a transfer already in progress on the server.
  ASSERT_TRUE(server_->WaitForRequests("/slow", 1, 5000));
  request->Abort();
  // Abort on a sent request only asks for the end; the state changes and the callback runs in a
  // later Pump.
  EXPECT_FALSE(request->isDone());
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return request->isDone(); }));
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_EQ(callbacks, 1);
  request->Abort();  // done: nothing more happens
  server_->ReleaseHeld();
  // Pumps on after the server has been released, to show that a late answer does not trigger a
  // second callback.
  PumpUntil([&] { client.Pump(); }, [] { return false; }, 50);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(client.activeCount(), 0);

  // Never sent: done at once, and it cannot be sent afterwards.
  auto unsent = WebRequest::Get(server_->httpsUrl("/hello.txt"));
  // No client holds this request, so there is no Pump to wait for and Abort completes it directly.
  // From then on it counts as used, and Send rejects it with a log entry.
  unsent->Abort();
  EXPECT_TRUE(unsent->isDone());
  EXPECT_EQ(unsent->error(), "Request aborted");
  LogCapture log;
  EXPECT_FALSE(client.Send(unsent));
  EXPECT_TRUE(log.Contains("already been sent"));
}

TEST_F(HttpClientTest, ProgressRisesToExactlyOneOnSuccessOnly) {
  std::string big(3 * 1024 * 1024, 'k');
  root_.Write("big.bin", big);
  ServeBehaviour chunked;
  // A chunked response does not announce its total length, yet progress must still rise without
  // falling back and stay below 1 until the end.
  chunked.chunked = true;
  chunked.body = big;
  server_->SetBehaviour("/chunked", chunked);
  ServeBehaviour cut;
  // The connection ends after 100000 of 3145728 bytes, so the client has to notice that the body
  // is incomplete.
  cut.cutAfterBytes = 100000;
  cut.body = big;
  server_->SetBehaviour("/cut", cut);

  HttpClient client(settings_);
  for (const char* path : {"/big.bin", "/chunked"}) {
    SCOPED_TRACE(path);
    auto request = WebRequest::Get(server_->httpUrl(path));
    ASSERT_TRUE(client.Send(request));
    std::vector<float> seen;
    ASSERT_TRUE(PumpUntil(
        [&] {
          // The sample is taken before Pump, which keeps the final value out of the list. That is
          // why every sample is expected to be below 1.
          seen.push_back(request->downloadProgress());
          client.Pump();
        },
        [&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(request->bytes().size(), big.size());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    for (float p : seen) EXPECT_LT(p, 1.0f);
    // Compared exactly, since completion must set 1 itself and not a value rounded close to it.
    EXPECT_EQ(request->downloadProgress(), 1.0f);
  }

  auto broken = WebRequest::Get(server_->httpUrl("/cut"));
  ASSERT_TRUE(Run(client, broken));
  EXPECT_TRUE(broken->isNetworkError());
  EXPECT_EQ(broken->error().rfind("Connection closed before the whole response arrived", 0), 0u) << broken->error();
  EXPECT_LT(broken->downloadProgress(), 1.0f);
}

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAsConfigured) {
  struct Case {
    std::string method;
    std::string body;
    bool chunked;
  };
  const std::vector<Case> cases = {
      {"POST", "speed=212", false}, {"POST", "speed=212", true},  {"PUT", std::string(20000, 'p'), true},
      {"PATCH", "x", false},        {"DELETE", "", true},        {"OPTIONS", "", false},
  };
  HttpClient client(settings_);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + (c.chunked ? " chunked" : ""));
    // A separate path per case lets the server's record for it hold exactly one request.
    const std::string path = "/echo" + std::to_string(++n);
    auto request = std::make_shared<WebRequest>(server_->httpsUrl(path), c.method);
    request->SetBody(c.body);
    request->SetChunkedTransfer(c.chunked);
    request->SetRequestHeader("X-Car", "drift-king");
    request->SetRequestHeader("x-car", "replaced");  // same header, any case: replaced
    request->SetRequestHeader("Content-Type", "text/plain");
    ASSERT_TRUE(Run(client, request));
    ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
    const std::vector<ServedRequest> seen = server_->Requests(path);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, c.method);
    EXPECT_EQ(seen[0].body, c.body);
    EXPECT_EQ(seen[0].Header("X-Car"), "replaced");
    // Chunked transfer applies only when there is a body: the DELETE case asks for it with an
    // empty body and must send no Transfer-Encoding header.
    const bool sentChunked = !c.body.empty() && c.chunked;
    EXPECT_EQ(seen[0].Header("Transfer-Encoding"), sentChunked ? "chunked" : "");
    if (!c.body.empty() && !c.chunked) {
      // For "speed=212" sent unchunked this is "9".
      EXPECT_EQ(seen[0].Header("Content-Length"), std::to_string(c.body.size()));
    }
    EXPECT_EQ(request->text(), c.body);  // echoed back
  }

  auto head = std::make_shared<WebRequest>(server_->httpsUrl("/hello.txt"), "HEAD");
  ASSERT_TRUE(Run(client, head));
  EXPECT_EQ(head->responseCode(), 200);
  EXPECT_TRUE(head->bytes().empty());
  // The length of the answer a GET would get (compressed, as the client accepts compression).
  EXPECT_FALSE(head->GetResponseHeader("Content-Length").empty());
}

// Invalid requests are accepted by Send and then complete with a network error, so callers handle
// them like other failures. HTTP/1 ends a header line with CR LF, so a line break inside a value
// or method would start another header.
TEST_F(HttpClientTest, RefusesUnsafeRequestsWithoutSendingThem) {
  struct Case {
    const char* name;
    std::function<void(WebRequest&)> configure;
    const char* error;
  };
  const std::string good = server_->httpsUrl("/hello.txt");
  const std::vector<Case> cases = {
      {"method with a space", [](WebRequest& r) { r.SetMethod("GE T"); }, "Invalid request method"},
      {"method with CR LF", [](WebRequest& r) { r.SetMethod("GET\r\nX-Evil: 1"); }, "Invalid request method"},
      {"header value with CR LF", [](WebRequest& r) { r.SetRequestHeader("X-A", "1\r\nX-Evil: 1"); },
       "Invalid request header"},
      {"header name with a colon", [](WebRequest& r) { r.SetRequestHeader("X:A", "1"); }, "Invalid request header"},
      {"framing header", [](WebRequest& r) { r.SetRequestHeader("Content-Length", "5"); }, "The request header"},
      {"file address", [](WebRequest& r) { r.SetUrl("file:///etc/passwd"); }, "Malformed URL"},
      {"ftp address", [](WebRequest& r) { r.SetUrl("ftp://127.0.0.1/x"); }, "Malformed URL"},
      {"no host", [](WebRequest& r) { r.SetUrl("https:///x"); }, "Malformed URL"},
      {"space in the address", [](WebRequest& r) { r.SetUrl("https://127.0.0.1/a b"); }, "Malformed URL"},
      {"empty address", [](WebRequest& r) { r.SetUrl(""); }, "Malformed URL"},
  };
  HttpClient client(settings_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a valid request and changes one thing, so the error can only come from that
    // change.
    auto request = WebRequest::Get(good);
    c.configure(*request);
    ASSERT_TRUE(Run(client, request));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_EQ(request->error().rfind(c.error, 0), 0u) << request->error();
  }
  // Has to stand before the redirect check below, which does send a request to the server.
  EXPECT_EQ(server_->totalRequestCount(), 0);

  // A redirect may not lead off http(s) either.
  ServeBehaviour toFile;
  toFile.redirectTo = "file:///etc/passwd";
  server_->SetBehaviour("/to-file", toFile);
  auto redirected = WebRequest::Get(server_->httpsUrl("/to-file"));
  ASSERT_TRUE(Run(client, redirected));
  EXPECT_TRUE(redirected->isNetworkError());
  EXPECT_TRUE(redirected->bytes().empty());
}

// Shows that finished transfers wait in the client until Pump delivers them, on the thread that
// calls it.
TEST_F(HttpClientTest, ResultsArriveOnlyThroughPumpOnTheCallingThread) {
  HttpClient client(settings_);
  auto first = WebRequest::Get(server_->httpsUrl("/hello.txt"));
  auto second = WebRequest::Get(server_->httpsUrl("/data.bin"));
  std::vector<std::string> order;
  const std::thread::id self = std::this_thread::get_id();
  first->SetOnComplete([&](WebRequest&) {
    EXPECT_EQ(std::this_thread::get_id(), self);
    order.push_back("first");
    // Pump must catch this, log it as an exception and still deliver the other request.
    throw std::runtime_error("a failing callback");
  });
  second->SetOnComplete([&](WebRequest&) {
    EXPECT_EQ(std::this_thread::get_id(), self);
    order.push_back("second");
  });
  ASSERT_TRUE(client.Send(first));
  ASSERT_TRUE(client.Send(second));
  EXPECT_EQ(client.activeCount(), 2);
  ASSERT_TRUE(server_->WaitForRequests("/data.bin", 1, 5000));
  // If the transfers take longer than this, the checks below still hold, so a slow machine cannot
  // make them fail.
  std::this_thread::sleep_for(200ms);  // the transfers finish, but nobody pumps
  EXPECT_FALSE(first->isDone());
  EXPECT_FALSE(second->isDone());
  EXPECT_TRUE(first->keepWaiting());
  EXPECT_TRUE(order.empty());

  LogCapture log;
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); }, [&] { return first->isDone() && second->isDone(); }));
  // Only the number is checked, because the two transfers may finish in either order.
  EXPECT_EQ(order.size(), 2u);
  EXPECT_EQ(log.Count("a failing callback", LogType::Exception), 1);
  EXPECT_FALSE(first->keepWaiting());
  EXPECT_EQ(client.activeCount(), 0);
  // A callback set after completion runs at once.
  int late = 0;
  second->SetOnComplete([&](WebRequest&) { ++late; });
  EXPECT_EQ(late, 1);
  LogCapture configLog;
  // The setter must leave the value at 0 and log a message, since the request has already been
  // used.
  second->SetTimeoutSeconds(5);
  EXPECT_TRUE(configLog.Contains("cannot change once the request has been sent"));
  EXPECT_EQ(second->settings().timeoutSeconds, 0);
}

TEST_F(HttpClientTest, DownloadHandlersDecodeTexturesAndReportBadData) {
  HttpClient client(settings_);
  auto png = WebRequest::GetTexture(server_->httpsUrl("/images/car.png"));
  auto jpeg = WebRequest::GetTexture(server_->httpsUrl("/images/sky.jpg"));
  auto broken = WebRequest::GetTexture(server_->httpsUrl("/images/broken.png"));
  for (auto& r : {png, jpeg, broken}) ASSERT_TRUE(client.Send(r));
  LogCapture log;
  ASSERT_TRUE(PumpUntil([&] { client.Pump(); },
                        [&] { return png->isDone() && jpeg->isDone() && broken->isDone(); }));
  ASSERT_TRUE(png->texture()) << png->error();
  EXPECT_EQ(png->texture()->width(), 12);
  EXPECT_EQ(png->texture()->height(), 7);
  // The first pattern pixel is expected in row 6, the last of 7, because the texture counts its
  // rows in the opposite vertical direction to the pattern.
  EXPECT_EQ(png->texture()->GetPixel(0, 6), test::PatternPixels(12, 7)[0]);
  ASSERT_TRUE(jpeg->texture()) << jpeg->error();
  // JPEG is lossy, so the blue value may differ slightly from 255.
  EXPECT_NEAR(jpeg->texture()->GetPixel(3, 3).b, 255, 3);
  // The transfer itself went well, with status 200, so this is a data error and the raw bytes
  // remain readable as text.
  EXPECT_EQ(broken->result(), WebRequestResult::DataError);
  EXPECT_TRUE(broken->isDataError());
  EXPECT_FALSE(broken->texture());
  EXPECT_EQ(broken->error().rfind("Failed to decode the downloaded image", 0), 0u) << broken->error();
  EXPECT_EQ(broken->text(), "this is not a picture");
  EXPECT_EQ(broken->responseCode(), 200);
}

TEST_F(HttpClientTest, LimitsTheResponseSize) {
  HttpClientSettings small = settings_;
  // Lies between the two files: 70000 bytes is too much and 13 bytes fits. Running the small one
  // second also shows that the client still works after refusing a response.
  small.maxResponseBytes = 1000;
  HttpClient client(small);
  auto tooBig = WebRequest::Get(server_->httpsUrl("/data.bin"));
  auto fits = WebRequest::Get(server_->httpsUrl("/hello.txt"));
  ASSERT_TRUE(Run(client, tooBig));
  ASSERT_TRUE(Run(client, fits));
  EXPECT_TRUE(tooBig->isNetworkError());
  EXPECT_EQ(tooBig->error(), "Response too large");
  EXPECT_EQ(fits->text(), "Hello, drift!");
}

// The rule applies to each step, not just to the first address: a chain that starts on http and
// moves up to https may not step down again.
TEST_F(HttpClientTest, RedirectsNeverLeadFromHttpsBackToPlainHttp) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<std::pair<std::string, std::string>> redirects;  // path -> target
    bool refused;
  };
  const std::vector<Case> cases = {
      {"https to http", server_->httpsUrl("/a"), {{"/a", server_->httpUrl("/hello.txt")}}, true},
      {"http to https to http", server_->httpUrl("/b"),
       {{"/b", server_->httpsUrl("/c")}, {"/c", server_->httpUrl("/hello.txt")}}, true},
      {"http to https", server_->httpUrl("/d"), {{"/d", server_->httpsUrl("/hello.txt")}}, false},
      {"https to https", server_->httpsUrl("/e"), {{"/e", server_->httpsLocalhostUrl("/hello.txt")}}, false},
  };
  HttpClient client(settings_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Behaviours and counts from the previous case would otherwise carry over into the zero count
    // checked below.
    server_->ClearBehaviours();
    server_->ResetCounts();
    for (const auto& [path, target] : c.redirects) {
      ServeBehaviour b;
      b.redirectTo = target;
      server_->SetBehaviour(path, b);
    }
    auto request = WebRequest::Get(c.start);
    ASSERT_TRUE(Run(client, request));
    if (c.refused) {
      EXPECT_TRUE(request->isNetworkError());
      EXPECT_EQ(request->error(), "Redirect from https to http refused");
      EXPECT_EQ(server_->RequestCount("/hello.txt"), 0) << "nothing goes out in clear";
    } else {
      EXPECT_EQ(request->text(), "Hello, drift!") << request->error();
    }
  }
}

TEST_F(HttpClientTest, BoundsTheResultsWaitingForPump) {
  // With a limit of 150000 bytes, two results of 70000 make 140000; a third would make 210000, so
  // it and the fourth are dropped and 2 of 4 are kept. In the second case 70000 exceeds the limit
  // of 1000 but the queue is empty, so the result is kept. With room for 3 results, 5 requests
  // leave 3 kept and 2 dropped.
  struct Case {
    const char* what;
    std::uint64_t maxBytes;
    std::size_t maxResults;
    const char* path;
    int requests;
    int kept;
  };
  // data.bin is 70000 bytes, hello.txt 13.
  const std::vector<Case> cases = {
      {"bytes", 150000, 4096, "/data.bin", 4, 2},
      {"a result always fits an empty queue", 1000, 4096, "/data.bin", 1, 1},
      {"results", 1u << 30, 3, "/hello.txt", 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set up before the client, because the warnings are logged while results queue up, ahead of
    // the Pump call.
    LogCapture capture;
    HttpClientSettings s = settings_;
    s.maxQueuedResultBytes = c.maxBytes;
    s.maxQueuedResults = c.maxResults;
    s.maxConnections = 1;  // one at a time, so the order is the order sent
    HttpClient client(s);
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < c.requests; ++i) {
      requests.push_back(WebRequest::Get(server_->httpsUrl(c.path)));
      ASSERT_TRUE(client.Send(requests.back()));
    }
    // Nobody pumps until every request has finished.
    ASSERT_TRUE(PumpUntil([] {}, [&] { return client.queuedResults() == static_cast<std::size_t>(c.requests); }));
    // Dropped results still complete their requests, so one Pump reports all of them. Over the
    // limit, a request loses its body and gets an error but does not stay open.
    EXPECT_EQ(client.Pump(), c.requests);
    int kept = 0;
    for (const auto& r : requests) {
      ASSERT_TRUE(r->isDone());
      if (!r->isNetworkError()) {
        ++kept;
        continue;
      }
      EXPECT_EQ(r->error(), "Too many results waiting");
      EXPECT_TRUE(r->bytes().empty());
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(capture.Count("results (", LogType::Warning), c.requests - c.kept);
  }
}

// The destructor has to finish a running request without Pump, so that its owner is not left
// waiting, and it must not run the callback.
TEST_F(HttpClientTest, DestroyingTheClientAbortsWhatIsStillRunning) {
  ServeBehaviour hold;
  hold.hold = true;
  server_->SetBehaviour("/slow", hold);
  auto request = WebRequest::Get(server_->httpsUrl("/slow"));
  bool called = false;
  request->SetOnComplete([&](WebRequest&) { called = true; });
  {
    // The inner scope destroys the client while the server is still holding the answer back.
    HttpClient client(settings_);
    ASSERT_TRUE(client.Send(request));
    ASSERT_TRUE(server_->WaitForRequests("/slow", 1, 5000));
  }
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_FALSE(called);
  request->Abort();  // the client is gone: harmless
  server_->ReleaseHeld();
}

}  // namespace
}  // namespace eng
