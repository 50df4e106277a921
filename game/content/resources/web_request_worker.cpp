/*
 * Runs one HTTP request as a coroutine. Load builds, configures and sends the request, then yields
 * a step that follows it through WebRequestOperation, which adapts the engine's request to the
 * interface the base worker polls. Once that step ends, the body and any error are stored on the
 * worker and the completion callback is fired. _webRequest is set only while a request is in hand,
 * which is what a cancel aborts.
 */
#include "game/content/resources/web_request_worker.h"

#include <stdexcept>

#include "engine/math/mathf.h"
#include "engine/web/http_client.h"
#include "game/content/resources/platform_errors.h"
#include "game/core/web_access.h"

namespace game::resources {

namespace {

class WebRequestOperation final : public IAsyncOperation {
 public:
  explicit WebRequestOperation(std::shared_ptr<eng::WebRequest> r) : r_(std::move(r)) {}
  bool isDone() const override { return r_->isDone(); }
  float progress() const override { return r_->downloadProgress(); }

 private:
  std::shared_ptr<eng::WebRequest> r_;
};

}  // namespace

WebRequestWorker::WebRequestWorker(std::string uri, CompleteCallback callback, ICoroutineManager* coroutineManager,
                                   IAntiCacheUrlResolver* antiCacheUrlResolver,
                                   std::optional<WebRequestSettings> webRequestSettings, std::type_index requestedType)
    : BaseRequestWorker(std::move(uri), coroutineManager, antiCacheUrlResolver, requestedType),
      _onLoadingComplete(std::move(callback)),
      _webRequestSettings(std::move(webRequestSettings)) {}

void WebRequestWorker::ConfigureWebRequest(eng::WebRequest& request, const WebRequestSettings& settings) {
  for (const auto& [name, value] : settings.Headers) request.SetRequestHeader(name, value);
  // NotSet matches neither line, so the request keeps the method WebRequest::Get gave it.
  if (settings.Method == WebRequestMethod::Get) request.SetMethod("GET");
  if (settings.Method == WebRequestMethod::Post) request.SetMethod("POST");
  // Rounding makes a time-out of 0.5 s or less 0, which the settings define as none.
  request.SetTimeoutSeconds(eng::Mathf::RoundToInt(settings.Timeout));
  request.SetRedirectLimit(settings.RedirectsLimit);
  request.SetChunkedTransfer(settings.ChunkTransfer);
}

EnumeratorPtr WebRequestWorker::LoadProcess() {
  return Load(std::static_pointer_cast<WebRequestWorker>(shared_from_this()));
}

// Takes the shared pointer by value so the coroutine frame owns the worker: it stays alive across
// the yield and the callback even if its other owners let go.
Enumerator WebRequestWorker::Load(std::shared_ptr<WebRequestWorker> self) {
  std::string url = self->Uri();
  if (self->_antiCacheUrlResolver) url = self->_antiCacheUrlResolver->ResolveURL(self->Uri(), "");
  std::shared_ptr<eng::WebRequest> request = eng::WebRequest::Get(url);
  self->_webRequest = request;
  if (self->_webRequestSettings) ConfigureWebRequest(*request, *self->_webRequestSettings);
  eng::HttpClient* client = WebAccess::httpClient();
  if (!client) throw InvalidOperationException("No HTTP client to load " + url);
  client->Send(request);
  co_yield UpdateLoadingOperations(self, std::make_shared<WebRequestOperation>(request));
  const auto bytes = request->bytes();
  // Copied before FireComplete and Release, so the callback finds LoadedData filled and the array
  // does not depend on the request.
  self->loadedData_ = std::make_shared<ByteArray>(bytes.begin(), bytes.end());
  // The error has to be set before FireComplete for the callback to see it.
  if (request->isNetworkError() || request->isHttpError())
    self->SetError(std::make_exception_ptr(std::runtime_error(request->error())));
  self->FireComplete();
  request->Release();
  self->_webRequest.reset();
}

void WebRequestWorker::InnerCancelRequest() {
  if (_webRequest) _webRequest->Abort();
}

void WebRequestWorker::FireComplete() {
  if (_onLoadingComplete) {
    // A Dispose from inside the callback clears _onLoadingComplete; the local copy keeps the
    // running function object alive.
    CompleteCallback callback = _onLoadingComplete;
    callback(*this);
  }
}

void WebRequestWorker::Dispose() {
  BaseRequestWorker::Dispose();
  loadedData_.reset();
  _onLoadingComplete = nullptr;
}

}  // namespace game::resources
