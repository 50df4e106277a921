#pragma once
// The worker of the web loaders: one HTTP GET of its address (decorated by the anti-cache
// resolver when one is set) through the game's HTTP client, the body kept as LoadedData (also the
// body of an HTTP error response), a network or HTTP error recorded with the client's text.
#include <functional>
#include <memory>
#include <optional>

#include "engine/web/web_request.h"
#include "game/content/resources/base_request_worker.h"
#include "game/content/resources/data_creators.h"
#include "game/content/resources/web_request_settings.h"

namespace game::resources {

class WebRequestWorker : public BaseRequestWorker {
 public:
  using CompleteCallback = std::function<void(IResourceWorker&)>;

  /// `antiCacheUrlResolver` and `webRequestSettings` may be none.
  WebRequestWorker(std::string uri, CompleteCallback callback, ICoroutineManager* coroutineManager,
                   IAntiCacheUrlResolver* antiCacheUrlResolver, std::optional<WebRequestSettings> webRequestSettings,
                   std::type_index requestedType = typeid(void));

  /// The downloaded body; none until the request is done.
  const std::shared_ptr<ByteArray>& LoadedData() const { return loadedData_; }
  bool IsWaitDependentResource() const override { return false; }
  void Dispose() override;

  /// Applies the settings to a request: headers, method, time-out (half to even), redirect limit,
  /// chunked transfer.
  static void ConfigureWebRequest(eng::WebRequest& request, const WebRequestSettings& settings);

 protected:
  void FireComplete() override;
  EnumeratorPtr LoadProcess() override;
  void InnerCancelRequest() override;

 private:
  static Enumerator Load(std::shared_ptr<WebRequestWorker> self);

  CompleteCallback _onLoadingComplete;
  std::shared_ptr<eng::WebRequest> _webRequest;
  std::optional<WebRequestSettings> _webRequestSettings;
  std::shared_ptr<ByteArray> loadedData_;
};

}  // namespace game::resources
