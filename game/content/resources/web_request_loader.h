#pragma once
// The loader the game uses: it downloads an address over HTTP(S) (one WebRequestWorker per
// address) and builds the resource with the first registered data creator that supports the
// requested type; the resource is then cached once for the owner of each completed operation.
// A failed download is given to the storage's load-error callback, completes every operation with
// its error and leaves the cache unchanged, so a later request downloads again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/content/resources/base_loader.h"
#include "game/content/resources/data_creators.h"
#include "game/content/resources/resource_memory_cache.h"
#include "game/content/resources/web_request_worker.h"

namespace game::resources {

class WebRequestLoader : public AbstractMemoryCachedLoader<WebRequestWorker, AnyResource> {
 public:
  /// Start capacity of the memory cache it makes (not a limit).
  static constexpr int kMemoryCacheCapacity = 200;

  WebRequestLoader(ICoroutineManager* coroutineManager, std::string supportsMask,
                   std::optional<WebRequestSettings> webRequestSettings = std::nullopt,
                   std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver = nullptr);
  WebRequestLoader(std::shared_ptr<ICache<AnyResource>> memoryCacheOverride, ICoroutineManager* coroutineManager,
                   std::string supportsMask, std::optional<WebRequestSettings> webRequestSettings = std::nullopt,
                   std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver = nullptr);

  /// Appends a creator; the registration order is the priority.
  void RegisterResourceCreator(std::shared_ptr<IResourceDataCreator> resourceDataCreator);
  const std::shared_ptr<IAntiCacheUrlResolver>& AntiCacheUrlResolver() const { return antiCacheUrlResolver_; }

  bool CanLoadResourceImmediately(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  /// The cached resource; InvalidOperationException "Cannot load WebRequest synchronously" otherwise.
  AnyResource LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                      const std::string& uri) override;
  void DestroyResource(const std::string& uri, const AnyResource& resource) override;

 protected:
  AnyResource GetCachedResource(const ResourceType& type, const WeakObject& owner, const std::string& uri) override;
  /// DataCreatorResourceSystemException when no creator supports the type.
  void ValidateInputData(const ResourceType& type, const std::string& uri) override;
  std::shared_ptr<WebRequestWorker> CreateWorker(const ResourceType& type, const std::string& uri) override;
  AnyResource GetResourceFromWorker(const ResourceType& type, WebRequestWorker& worker) override;

 private:
  std::vector<std::shared_ptr<IResourceDataCreator>> _resourceDataCreators;
  std::optional<WebRequestSettings> _webRequestSettings;
  std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver_;
};

}  // namespace game::resources
