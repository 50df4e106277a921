#pragma once
// The HTTP(S) client: libcurl's multi interface on one transfer thread.
//
// Send() hands a request to the transfer thread and returns at once; nothing blocks the main
// thread. Results come back only through Pump(), which the frame loop calls once per frame on
// the main thread: it completes the finished requests, in the order they finished, and runs
// their callbacks. No user code ever runs on the transfer thread.
//
// HTTPS always verifies the server's certificate chain and host name, against the CA bundle of
// the settings (the system's when empty). Only http and https addresses are fetched, redirects
// included, and once a request has reached an https address no redirect takes it back to plain
// http. Time-outs are measured on the client's clock.
//
// Finished results wait for Pump within maxQueuedResults and maxQueuedResultBytes; a result that
// finishes past either bound completes as a network error and its body is freed.
//
// Signals: the client switches SIGPIPE to "ignore" when it is at its default, since the TLS
// layer may write to a socket the peer has closed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/web/web_clock.h"
#include "engine/web/web_request.h"

namespace eng {

class AssetBundleCache;
namespace detail {
class HttpClientCore;
}

struct HttpClientSettings {
  /// PEM file of the certificate authorities to trust; empty uses the system's bundle.
  std::string caBundlePath;
  std::string userAgent = "Korvessa";
  /// Connections open at once; further requests wait their turn.
  int maxConnections = 8;
  /// Limit on establishing a connection, s; 0 leaves it to the request's own time-out.
  int connectTimeoutSeconds = 30;
  /// Largest response body accepted, bytes; a larger one fails with "Response too large".
  std::uint64_t maxResponseBytes = 512ull * 1024 * 1024;
  /// Bound of the body bytes of the finished results waiting for Pump. A result always fits into
  /// an empty queue; past the bound it fails with "Too many results waiting". The default holds
  /// two responses of the largest size, far above a real frame's downloads.
  std::uint64_t maxQueuedResultBytes = 1024ull * 1024 * 1024;
  /// Bound of the number of finished results waiting for Pump.
  std::size_t maxQueuedResults = 4096;
  /// Proxy address ("http://host:port"); empty connects directly. The environment's proxy
  /// variables are never used, so the client behaves the same on every machine.
  std::string proxy;
};

class HttpClient {
 public:
  /// `bundleCache` is used by asset bundle requests that give a version; it may be null.
  explicit HttpClient(HttpClientSettings settings = {}, WebClock clock = SteadyWebClock(),
                      std::shared_ptr<AssetBundleCache> bundleCache = nullptr);
  /// Stops every transfer. Requests not completed yet become done with "Request aborted"; their
  /// callbacks do not run.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Starts the request. False (with an error logged) when it was already sent or is null.
  /// An invalid address, method or header completes the request with a network error at the
  /// next Pump.
  bool Send(const std::shared_ptr<WebRequest>& request);
  /// Completes the requests that finished since the last call; returns how many. Main thread.
  int Pump();
  /// Requests sent and not completed yet.
  int activeCount() const;
  /// Finished requests waiting for the next Pump.
  std::size_t queuedResults() const;

  const HttpClientSettings& settings() const { return settings_; }
  const std::shared_ptr<AssetBundleCache>& bundleCache() const { return bundleCache_; }

 private:
  HttpClientSettings settings_;
  std::shared_ptr<AssetBundleCache> bundleCache_;
  std::shared_ptr<detail::HttpClientCore> core_;
  int active_ = 0;
};

}  // namespace eng
