#pragma once
// The workers of the bundle loaders: one asset bundle named in the bundle manifest, downloaded
// from a server (WebRequestBundleWorker) or read from a local folder (LocalFolderBundleWorker).
// Either completes with the loaded bundle as AssetBundle, or with an Error: the client's text for
// a failed download or a download that is no bundle, "bundle file not found: " and the path for a
// local file that is missing or unreadable. Bundle files load on WebAccess::backgroundQueue().
//
// A download of a record with both a CRC and a Hash goes through the engine's versioned bundle
// cache, keyed by the bundle's name with a version taken from the hash (its low 31 bits); a CRC or
// Hash that is not a decimal 32-bit number or 32 hex digits fails the load.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/web/asset_bundle.h"
#include "engine/web/web_request.h"
#include "game/content/resources/asset_bundle_manifest.h"
#include "game/content/resources/base_request_worker.h"
#include "game/content/resources/web_request_settings.h"

namespace game::resources {

class WebRequestBundleWorker final : public BaseRequestWorker {
 public:
  using CompleteCallback = std::function<void(IResourceWorker&)>;
  WebRequestBundleWorker(std::string serverUrl, std::string uri, BundleInfoPtr bundleInfo, CompleteCallback callback,
                         ICoroutineManager* coroutineManager, IAntiCacheUrlResolver* antiCacheUrlResolver,
                         std::optional<WebRequestSettings> webRequestSettings,
                         std::type_index requestedType = typeid(void));

  const std::shared_ptr<eng::AssetBundle>& AssetBundle() const { return assetBundle_; }
  bool IsWaitDependentResource() const override { return false; }
  void Dispose() override;
  /// The cache version of a record with both CRC and Hash; none without them; throws
  /// std::invalid_argument for texts that do not parse.
  static std::optional<int> CacheVersionOf(const BundleInfo& info);

 protected:
  void FireComplete() override;
  EnumeratorPtr LoadProcess() override;
  void InnerCancelRequest() override;

 private:
  static Enumerator Load(std::shared_ptr<WebRequestBundleWorker> self);

  BundleInfoPtr _bundleInfo;
  std::string _serverUrl;
  std::shared_ptr<eng::WebRequest> _webRequest;
  std::optional<WebRequestSettings> _webRequestSettings;
  CompleteCallback _onLoadingComplete;
  std::shared_ptr<eng::AssetBundle> assetBundle_;
};

class LocalFolderBundleWorker final : public BaseRequestWorker {
 public:
  using CompleteCallback = std::function<void(IResourceWorker&)>;
  LocalFolderBundleWorker(std::string localFolder, std::string uri, BundleInfoPtr bundleInfo, CompleteCallback callback,
                          ICoroutineManager* coroutineManager, std::type_index requestedType = typeid(void));

  const std::shared_ptr<eng::AssetBundle>& AssetBundle() const { return assetBundle_; }
  bool IsWaitDependentResource() const override { return false; }
  void Dispose() override;

 protected:
  void FireComplete() override;
  EnumeratorPtr LoadProcess() override;
  void InnerCancelRequest() override {}

 private:
  static Enumerator Load(std::shared_ptr<LocalFolderBundleWorker> self);

  BundleInfoPtr _bundleInfo;
  std::string localFolder;
  CompleteCallback _onLoadingComplete;
  std::shared_ptr<eng::AssetBundle> assetBundle_;
};

}  // namespace game::resources
