#include "engine/web/web_request.h"

#include "engine/data/text_decoding.h"

#include "engine/core/log.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/web_operation.h"
#include "engine/web/http_client_core.h"
#include "engine/image/texture2d.h"

namespace eng {

WebRequest::WebRequest(std::string url, std::string method) {
  settings_.url = std::move(url);
  settings_.method = std::move(method);
}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_shared<WebRequest>(std::move(url)); }

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
  auto request = std::make_shared<WebRequest>(std::move(url), "POST");
  request->SetBody(body);
  if (!contentType.empty()) request->SetRequestHeader("Content-Type", std::move(contentType));
  return request;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
  auto request = Get(std::move(url));
  request->SetDownloadHandler(DownloadHandlerKind::Texture);
  return request;
}

std::shared_ptr<WebRequest> WebRequest::GetAssetBundle(std::string url, std::optional<int> version,
                                                       std::string cacheName) {
  auto request = Get(std::move(url));
  request->SetDownloadHandler(DownloadHandlerKind::AssetBundle);
  request->SetAssetBundleVersion(version, std::move(cacheName));
  return request;
}

bool WebRequest::CanConfigure(const char* what) const {
  if (!sent_ && !done_) return true;
  Log::Error(std::string("WebRequest: ") + what + " cannot change once the request has been sent");
  return false;
}

void WebRequest::SetUrl(std::string url) {
  if (CanConfigure("the URL")) settings_.url = std::move(url);
}

void WebRequest::SetMethod(std::string method) {
  if (CanConfigure("the method")) settings_.method = std::move(method);
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (!CanConfigure("a header")) return;
  // Names and values are checked when the request is sent, so a bad one fails the request
  // visibly instead of vanishing here.
  for (auto& [n, v] : settings_.headers)
    if (HeaderNameEquals(n, name)) {
      v = std::move(value);
      return;
    }
  settings_.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetBody(std::vector<std::uint8_t> body) {
  if (CanConfigure("the body")) settings_.body = std::move(body);
}

void WebRequest::SetBody(std::string_view body) { SetBody(std::vector<std::uint8_t>(body.begin(), body.end())); }

void WebRequest::SetTimeoutSeconds(int seconds) {
  if (CanConfigure("the time-out")) settings_.timeoutSeconds = seconds < 0 ? 0 : seconds;
}

void WebRequest::SetRedirectLimit(int limit) {
  if (CanConfigure("the redirect limit")) settings_.redirectLimit = limit < 0 ? 0 : limit;
}

void WebRequest::SetChunkedTransfer(bool on) {
  if (CanConfigure("chunked transfer")) settings_.chunkedTransfer = on;
}

void WebRequest::SetDownloadHandler(DownloadHandlerKind kind) {
  if (CanConfigure("the download handler")) settings_.downloadHandler = kind;
}

void WebRequest::SetAssetBundleVersion(std::optional<int> version, std::string cacheName) {
  if (!CanConfigure("the bundle version")) return;
  settings_.bundleVersion = version;
  settings_.bundleCacheName = std::move(cacheName);
}

void WebRequest::SetOnComplete(Callback callback) {
  if (done_) {
    SafeInvoke(callback, *this);
    return;
  }
  callback_ = std::move(callback);
}

std::string_view WebRequest::text() const {
  if (!textReady_) {
    text_ = OutsideTextView({reinterpret_cast<const char*>(body_.data()), body_.size()}, decodedText_,
                            "the answer of " + url());
    textReady_ = true;
  }
  return text_;
}

void WebRequest::Finish(detail::WebResponse&& response) {
  if (done_) return;
  if (abortRequested_) {
    FinishAborted();
    return;
  }
  result_ = response.result;
  error_ = std::move(response.error);
  responseCode_ = response.responseCode;
  responseHeaders_ = std::move(response.headers);
  body_ = std::move(response.body);
  texture_ = std::move(response.texture);
  bundle_ = std::move(response.bundle);
  fromCache_ = response.fromCache;
  if (result_ == WebRequestResult::Success) progress_.store(1.0f);
  done_ = true;
  Callback callback = std::move(callback_);
  callback_ = nullptr;
  SafeInvoke(callback, *this);
}

void WebRequest::FinishAborted() {
  if (done_) return;
  result_ = WebRequestResult::NetworkError;
  error_ = "Request aborted";
  responseCode_ = 0;
  responseHeaders_.clear();
  body_.clear();
  texture_.reset();
  bundle_.reset();
  done_ = true;
  Callback callback = std::move(callback_);
  callback_ = nullptr;
  SafeInvoke(callback, *this);
}

void WebRequest::Abort() {
  if (done_ || abortRequested_) return;
  abortRequested_ = true;
  if (!sent_) {
    FinishAborted();
    return;
  }
  if (auto core = core_.lock()) core->Abort(id_);
}

void WebRequest::Release() {
  callback_ = nullptr;
  Abort();
  callback_ = nullptr;
  std::vector<std::uint8_t>().swap(body_);
  std::string().swap(decodedText_);
  text_ = {};
  textReady_ = false;
  texture_.reset();
  bundle_.reset();
}

}  // namespace eng
