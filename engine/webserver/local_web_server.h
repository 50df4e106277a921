#pragma once
// A web server on the loopback interface for tests and the local game setup: it serves a folder
// over HTTP and HTTPS on ports chosen by the system, with a certificate authority and a server
// certificate for 127.0.0.1 and localhost made at start (clients trust caCertificateFile()).
//
// Per path it can be told to delay, hold, fail, cut the connection mid-body, redirect or answer
// with a given body; it counts and records the requests per path (a bounded log: at most
// keptRequestsPerPath requests of at most keptPaths paths, bodies cut at keptBodyBytes, counts of
// at most countedPaths paths). Everything it does is bounded in time: held and delayed answers give
// up when the server stops or after maxHoldMs. Bodies set per path are kept once and sent from there
// in pieces (never copied per request); files are sent in pieces as they are read.
//
// It listens only where its settings say: HTTPS, and plain HTTP only when `http` is set.
//
// GET and HEAD serve files under the root (never outside it); other methods answer 200 with
// the request body echoed back.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/webserver/test_certificates.h"

namespace eng {

struct LocalWebServerSettings {
  /// Folder served; empty serves only the bodies set per path.
  std::filesystem::path root;
  bool http = true;
  bool https = true;
  /// Names and addresses in the server certificate.
  std::vector<std::string> certificateHosts{"127.0.0.1", "localhost"};
  /// Worker threads per protocol: each connection holds one while it is read and answered, so
  /// this many idle connections (until ioTimeoutSeconds) are what it takes to delay a request.
  int threads = 8;
  /// Socket read and write limit, s.
  int ioTimeoutSeconds = 5;
  /// Longest a held or delayed answer waits, ms.
  int maxHoldMs = 10000;
  /// Largest request body taken, bytes.
  std::size_t maxRequestBodyBytes = 64u << 20;
  /// The request log: requests kept per path, paths kept, body bytes kept per request, and paths
  /// counted (requests of further paths count only in the total).
  std::size_t keptRequestsPerPath = 64;
  std::size_t keptPaths = 256;
  std::size_t keptBodyBytes = 64u << 10;
  std::size_t countedPaths = 4096;
};

/// What the server does for one path instead of serving the file plainly.
struct ServeBehaviour {
  /// Wait this long before answering, ms.
  int delayMs = 0;
  /// Answer only once ReleaseHeld() is called (or the server stops, or maxHoldMs passes).
  bool hold = false;
  /// Answer with this status and failBody instead (0: no failure).
  int failStatus = 0;
  std::string failBody;
  /// Answer a redirect to this path or address (empty: none), with this status.
  std::string redirectTo;
  int redirectStatus = 302;
  /// Serve this body instead of a file.
  std::optional<std::string> body;
  std::string contentType;
  /// Declare the whole length, send only this many body bytes, then close the connection (-1: off).
  std::int64_t cutAfterBytes = -1;
  /// Send the body with chunked transfer encoding, without a length.
  bool chunked = false;
};

/// One request as the server received it.
struct ServedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool https = false;

  /// First header of that name (any case); empty when absent.
  std::string Header(std::string_view name) const;
};

class LocalWebServer {
 public:
  explicit LocalWebServer(LocalWebServerSettings settings = {});
  ~LocalWebServer();
  LocalWebServer(const LocalWebServer&) = delete;
  LocalWebServer& operator=(const LocalWebServer&) = delete;

  /// Binds 127.0.0.1 on free ports and starts serving; returns once every server is listening, so
  /// a Stop right after it never waits on a server that has not yet begun. False (with `error`) on
  /// failure.
  bool Start(std::string* error = nullptr);
  /// Releases held answers, stops both servers and waits for them.
  void Stop();

  int httpPort() const { return httpPort_; }
  int httpsPort() const { return httpsPort_; }
  /// "http://127.0.0.1:<port>" followed by the path.
  std::string httpUrl(std::string_view path = "/") const;
  std::string httpsUrl(std::string_view path = "/") const;
  /// The same HTTPS server reached by the name "localhost".
  std::string httpsLocalhostUrl(std::string_view path = "/") const;
  /// PEM file of the authority that signed the server certificate.
  const std::filesystem::path& caCertificateFile();
  TestCertificateAuthority& authority() { return *authority_; }

  void SetBehaviour(const std::string& path, ServeBehaviour behaviour);
  void ClearBehaviours();
  /// `path` redirects to path/1, that to path/2, ..., the last of `hops` redirects to finalPath.
  void SetRedirectChain(const std::string& path, int hops, const std::string& finalPath);
  /// Serves `body` at `path`.
  void SetContent(const std::string& path, std::string body, std::string contentType = "application/octet-stream");
  /// Lets every held answer go.
  void ReleaseHeld();
  /// Answers waiting on hold now.
  int heldCount() const;

  /// Requests received for the path (without query) since the start or the last ResetCounts.
  int RequestCount(std::string_view path) const;
  int totalRequestCount() const;
  /// The last requests for the path, oldest first (at most 64 are kept per path).
  std::vector<ServedRequest> Requests(std::string_view path) const;
  void ResetCounts();
  /// Waits until the path has had `count` requests; false when `timeoutMs` passed first.
  bool WaitForRequests(std::string_view path, int count, int timeoutMs) const;

 private:
  struct Servers;
  struct Handler;  // the request handling, next to the HTTP library in the .cpp
  bool WaitHeld(int delayMs, bool hold);
  /// The file under the root for `path`; none when there is no such file (or it lies outside).
  std::optional<std::filesystem::path> FileFor(const std::string& path, std::string& contentType) const;

  LocalWebServerSettings settings_;
  std::unique_ptr<TestCertificateAuthority> authority_;
  std::unique_ptr<Servers> servers_;
  int httpPort_ = 0;
  int httpsPort_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  /// A path's behaviour, its body kept apart once (shared by the answers being sent).
  struct Served {
    ServeBehaviour behaviour;  // without its body
    std::shared_ptr<const std::string> body;
  };
  std::optional<Served> ServedFor(const std::string& path) const;
  std::map<std::string, Served, std::less<>> behaviours_;
  std::map<std::string, int, std::less<>> counts_;
  std::map<std::string, std::vector<ServedRequest>, std::less<>> requests_;
  int total_ = 0;
  int held_ = 0;
  std::uint64_t releaseGeneration_ = 0;
  bool stopping_ = false;
};

}  // namespace eng
