/*
 * Loads one bundle over HTTP or from a folder, as a routine run by the scheduler. Each Load starts
 * an engine request, yields to the shared progress routine until that is done, stores either the
 * bundle or an error, and only then fires the completion, during which the loader can read the
 * result. That completion normally ends with the loader disposing of the worker, so the code after
 * it relies on the routine's own references.
 */
#include "game/content/resources/bundle_workers.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "engine/web/http_client.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/platform_operations.h"
#include "game/content/resources/web_request_worker.h"
#include "game/core/web_access.h"

namespace game::resources {

namespace {

eng::BackgroundQueue& QueueOrThrow() {
  eng::BackgroundQueue* q = WebAccess::backgroundQueue();
  // Load calls this inside the routine, so the exception reaches the worker's error handler and
  // becomes the load's error.
  if (!q) throw InvalidOperationException("No background queue to load asset bundles on");
  return *q;
}

}  // namespace

// ---- WebRequestBundleWorker ----------------------------------------------------------------

WebRequestBundleWorker::WebRequestBundleWorker(std::string serverUrl, std::string uri, BundleInfoPtr bundleInfo,
                                               CompleteCallback callback, ICoroutineManager* coroutineManager,
                                               IAntiCacheUrlResolver* antiCacheUrlResolver,
                                               std::optional<WebRequestSettings> webRequestSettings,
                                               std::type_index requestedType)
    : BaseRequestWorker(std::move(uri), coroutineManager, antiCacheUrlResolver, requestedType),
      _bundleInfo(std::move(bundleInfo)),
      _serverUrl(std::move(serverUrl)),
      _webRequestSettings(std::move(webRequestSettings)),
      _onLoadingComplete(std::move(callback)) {
  // Tests the member because the parameter has already been moved from.
  if (!_bundleInfo) throw ArgumentNullException("bundleInfo");
}

std::optional<int> WebRequestBundleWorker::CacheVersionOf(const BundleInfo& info) {
  // An empty field also skips the checks below, so a malformed CRC beside an empty Hash raises no
  // error.
  if (info.CRC.empty() || info.Hash.empty()) return std::nullopt;
  std::uint32_t crc = 0;
  // The parsed number serves only as a check; the version comes from the hash. "12ab" fails
  // because parsing stops before the end, and "4294967296" because it exceeds 32 bits.
  auto [pc, ec] = std::from_chars(info.CRC.data(), info.CRC.data() + info.CRC.size(), crc);
  if (ec != std::errc() || pc != info.CRC.data() + info.CRC.size())
    throw std::invalid_argument("Bundle " + info.Name + " has a CRC that is not a 32-bit number: " + info.CRC);
  // The length check must precede the parsing below, which reads characters 24 to 31 without
  // testing bounds.
  if (info.Hash.size() != 32 || info.Hash.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw std::invalid_argument("Bundle " + info.Name + " has a hash that is not 32 hex digits: " + info.Hash);
  std::uint32_t low = 0;
  // Takes the last eight digits. The mask clears the top bit so that the int is never negative:
  // "80000001" gives 1 and "ffffffff" gives 2147483647.
  std::from_chars(info.Hash.data() + 24, info.Hash.data() + 32, low, 16);
  return int(low & 0x7fffffffu);
}

EnumeratorPtr WebRequestBundleWorker::LoadProcess() {
  return Load(std::static_pointer_cast<WebRequestBundleWorker>(shared_from_this()));
}

Enumerator WebRequestBundleWorker::Load(std::shared_ptr<WebRequestBundleWorker> self) {
  // Refers into the record held by _bundleInfo, which Dispose releases, so it must not be used
  // after FireComplete.
  const BundleInfo& info = *self->_bundleInfo;
  // The slash is added here, so _serverUrl is expected without a trailing one.
  std::string url = self->_serverUrl + "/" + info.Name;
  if (self->_antiCacheUrlResolver) url = self->_antiCacheUrlResolver->ResolveURL(url, info.Name);
  std::shared_ptr<eng::WebRequest> request = eng::WebRequest::GetAssetBundle(url, CacheVersionOf(info), info.Name);
  // Stored before sending so that a cancel arriving while the routine waits finds a request to
  // abort.
  self->_webRequest = request;
  if (self->_webRequestSettings) WebRequestWorker::ConfigureWebRequest(*request, *self->_webRequestSettings);
  eng::HttpClient* client = WebAccess::httpClient();
  if (!client) throw InvalidOperationException("No HTTP client to load " + url);
  client->Send(request);
  co_yield UpdateLoadingOperations(self, std::make_shared<WebRequestProgress>(request));
  // A download can also finish without an error and still hold no bundle; that case gets its own
  // message.
  if (request->hasError() || !request->assetBundle())
    self->SetError(std::make_exception_ptr(
        std::runtime_error(request->hasError() ? request->error() : "The download is no asset bundle: " + url)));
  else
    self->assetBundle_ = request->assetBundle();
  // Fires before Release so that the loader can take the bundle while the request is still held.
  // The local request and self stay valid even though the callback disposes of the worker.
  self->FireComplete();
  request->Release();
  self->_webRequest.reset();
}

void WebRequestBundleWorker::InnerCancelRequest() {
  // The pointer is empty before the load starts and after it ends, so there is then nothing to
  // abort.
  if (_webRequest) _webRequest->Abort();
}

void WebRequestBundleWorker::FireComplete() {
  if (_onLoadingComplete) {
    // The callback leads to Dispose, which clears _onLoadingComplete; running a copy keeps the
    // function alive until it returns.
    CompleteCallback callback = _onLoadingComplete;
    callback(*this);
  }
}

void WebRequestBundleWorker::Dispose() {
  BaseRequestWorker::Dispose();
  _bundleInfo.reset();
  // Drops only this worker's reference; a bundle already taken by the loader lives on. With the
  // callback cleared too, a later FireComplete does nothing.
  assetBundle_.reset();
  _onLoadingComplete = nullptr;
}

// ---- LocalFolderBundleWorker ----------------------------------------------------------------

LocalFolderBundleWorker::LocalFolderBundleWorker(std::string folder, std::string uri, BundleInfoPtr bundleInfo,
                                                 CompleteCallback callback, ICoroutineManager* coroutineManager,
                                                 std::type_index requestedType)
    : BaseRequestWorker(std::move(uri), coroutineManager, nullptr, requestedType),
      _bundleInfo(std::move(bundleInfo)),
      localFolder(std::move(folder)),
      _onLoadingComplete(std::move(callback)) {
  if (!_bundleInfo) throw ArgumentNullException("bundleInfo");
}

EnumeratorPtr LocalFolderBundleWorker::LoadProcess() {
  return Load(std::static_pointer_cast<LocalFolderBundleWorker>(shared_from_this()));
}

Enumerator LocalFolderBundleWorker::Load(std::shared_ptr<LocalFolderBundleWorker> self) {
  const std::filesystem::path path = std::filesystem::path(self->localFolder) / self->_bundleInfo->Name;
  // InnerCancelRequest is empty for this worker, so a cancel stops the routine but does not abort
  // the file read.
  std::shared_ptr<eng::AssetBundleCreateRequest> request = eng::AssetBundle::LoadFromFileAsync(path, QueueOrThrow());
  co_yield UpdateLoadingOperations(self, std::make_shared<WebOperationProgress>(request));
  self->assetBundle_ = request->assetBundle();
  // A null bundle is the only sign of failure looked at here, so a missing file and an unreadable
  // one give the same message.
  if (!self->assetBundle_)
    self->SetError(std::make_exception_ptr(std::runtime_error("bundle file not found: " + path.string())));
  self->FireComplete();
}

void LocalFolderBundleWorker::FireComplete() {
  if (_onLoadingComplete) {
    // Copied for the same reason as in the download worker: Dispose clears the member while the
    // call is still running.
    CompleteCallback callback = _onLoadingComplete;
    callback(*this);
  }
}

void LocalFolderBundleWorker::Dispose() {
  BaseRequestWorker::Dispose();
  _bundleInfo.reset();
  assetBundle_.reset();
  _onLoadingComplete = nullptr;
}

}  // namespace game::resources
