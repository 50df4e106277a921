#pragma once
// One HTTP(S) request and its outcome.
//
// Made and configured on the main thread, handed to HttpClient::Send, completed on the main
// thread inside HttpClient::Pump: from then on isDone() is true, the outcome fields are set and
// the completion callback has run. Only downloadProgress() and downloadedBytes() move while the
// transfer runs. Routines wait on a request through keepWaiting().
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/http_headers.h"

namespace eng {

class AssetBundle;
class Texture2D;
class HttpClient;
namespace detail {
class HttpClientCore;
struct WebResponse;
}  // namespace detail

enum class WebRequestResult {
  InProgress,    ///< not done yet
  Success,       ///< a response with a status below 400, processed by the download handler
  NetworkError,  ///< no usable response: connection, TLS, time-out, redirect limit, abort, ...
  HttpError,     ///< a response with status 400 or more; its body is kept
  DataError,     ///< a good response that the download handler could not use (bad image, bad bundle)
};

/// What is made of the response body. Every handler keeps the body's bytes.
enum class DownloadHandlerKind {
  Buffer,       ///< bytes and text
  Texture,      ///< decoded into a Texture2D (PNG or JPEG)
  AssetBundle,  ///< loaded as an asset bundle, through the versioned cache when a version is given
};

/// What to send: everything that can be set before HttpClient::Send.
struct WebRequestSettings {
  std::string url;
  /// Any HTTP method token; GET by default.
  std::string method = "GET";
  /// Request headers, in order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
  /// Whole request time-out, s; 0 means none.
  int timeoutSeconds = 0;
  /// Redirects followed at most; a further redirect fails with "Redirect limit exceeded".
  int redirectLimit = 32;
  /// Send a body with chunked transfer encoding (no length up front).
  bool chunkedTransfer = true;
  DownloadHandlerKind downloadHandler = DownloadHandlerKind::Buffer;
  /// Asset bundles: the cache version; none downloads without the cache.
  std::optional<int> bundleVersion;
  /// Asset bundles: the cache name; empty takes the URL's last path segment.
  std::string bundleCacheName;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  using Callback = std::function<void(WebRequest&)>;

  explicit WebRequest(std::string url, std::string method = "GET");
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
  static std::shared_ptr<WebRequest> GetTexture(std::string url);
  static std::shared_ptr<WebRequest> GetAssetBundle(std::string url, std::optional<int> version = std::nullopt,
                                                    std::string cacheName = {});

  // ---- what to send (ignored, with an error logged, once sent) ----
  const WebRequestSettings& settings() const { return settings_; }
  const std::string& url() const { return settings_.url; }
  const std::string& method() const { return settings_.method; }
  void SetUrl(std::string url);
  void SetMethod(std::string method);
  void SetRequestHeader(std::string name, std::string value);
  void SetBody(std::vector<std::uint8_t> body);
  void SetBody(std::string_view body);
  void SetTimeoutSeconds(int seconds);
  void SetRedirectLimit(int limit);
  void SetChunkedTransfer(bool on);
  void SetDownloadHandler(DownloadHandlerKind kind);
  void SetAssetBundleVersion(std::optional<int> version, std::string cacheName = {});
  /// Runs on the main thread when the request completes (at once when it already has). An
  /// exception thrown by it is logged and goes no further.
  void SetOnComplete(Callback callback);

  // ---- progress ----
  bool sent() const { return sent_; }
  bool isDone() const { return done_; }
  bool keepWaiting() const { return !done_; }
  /// 0..1 while downloading (0 while the length is unknown); exactly 1 once done successfully.
  float downloadProgress() const { return progress_.load(std::memory_order_relaxed); }
  std::uint64_t downloadedBytes() const { return downloaded_.load(std::memory_order_relaxed); }

  // ---- outcome (valid once done) ----
  WebRequestResult result() const { return result_; }
  bool isNetworkError() const { return result_ == WebRequestResult::NetworkError; }
  bool isHttpError() const { return result_ == WebRequestResult::HttpError; }
  bool isDataError() const { return result_ == WebRequestResult::DataError; }
  bool hasError() const { return !error_.empty(); }
  /// Why the request failed; empty on success.
  const std::string& error() const { return error_; }
  /// Status code of the final response; 0 when there was none (network errors, cache answers).
  int responseCode() const { return responseCode_; }
  const HttpHeaderList& responseHeaders() const { return responseHeaders_; }
  std::string GetResponseHeader(std::string_view name) const { return FindHeader(responseHeaders_, name); }
  /// The body (also of HTTP error responses).
  std::span<const std::uint8_t> bytes() const { return body_; }
  /// The body as UTF-8 text (DecodeOutsideText: no byte-order mark, U+FFFD for bytes that are
  /// not UTF-8). Main thread; valid until Release.
  std::string_view text() const;
  /// Texture handler: the decoded texture; null otherwise or on failure.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  /// Asset bundle handler: the loaded bundle; null otherwise or on failure.
  const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
  /// Asset bundle handler: answered from the versioned cache, without a request.
  bool fromCache() const { return fromCache_; }

  /// Stops the request; it completes at the next Pump with the network error "Request aborted"
  /// (at once when it was never sent). No effect once done.
  void Abort();
  /// Aborts when running, drops the callback and frees the body, texture and bundle references.
  void Release();

 private:
  friend class HttpClient;
  friend class detail::HttpClientCore;

  bool CanConfigure(const char* what) const;
  /// Main thread: applies an outcome and runs the callback.
  void Finish(detail::WebResponse&& response);
  void FinishAborted();

  WebRequestSettings settings_;
  Callback callback_;

  bool sent_ = false;
  bool done_ = false;
  bool abortRequested_ = false;
  std::uint64_t id_ = 0;
  std::weak_ptr<detail::HttpClientCore> core_;

  // Written by the transfer thread while running.
  std::atomic<float> progress_{0.0f};
  std::atomic<std::uint64_t> downloaded_{0};

  WebRequestResult result_ = WebRequestResult::InProgress;
  std::string error_;
  int responseCode_ = 0;
  HttpHeaderList responseHeaders_;
  std::vector<std::uint8_t> body_;
  mutable std::string decodedText_;  // the text when the body needed decoding
  mutable std::string_view text_;
  mutable bool textReady_ = false;
  std::shared_ptr<Texture2D> texture_;
  std::shared_ptr<AssetBundle> bundle_;
  bool fromCache_ = false;
};

}  // namespace eng
