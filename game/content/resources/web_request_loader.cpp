/*
 * Downloads resources by address and keeps the built results in a memory cache, with no disk
 * stage. A request passes ValidateInputData, which needs a creator for its type, then CreateWorker
 * sets up the download, and GetResourceFromWorker builds the resource from the bytes and caches it
 * for the waiting owners. Immediate loading works only for what is already in memory. Creators
 * have to be registered before the first request for their type.
 */
#include "game/content/resources/web_request_loader.h"

#include "game/content/resources/platform_errors.h"

namespace game::resources {

WebRequestLoader::WebRequestLoader(ICoroutineManager* coroutineManager, std::string supportsMask,
                                   std::optional<WebRequestSettings> webRequestSettings,
                                   std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver)
    : WebRequestLoader(std::make_shared<ResourceMemoryCache>(kMemoryCacheCapacity), coroutineManager,
                       std::move(supportsMask), std::move(webRequestSettings), std::move(antiCacheUrlResolver)) {}

WebRequestLoader::WebRequestLoader(std::shared_ptr<ICache<AnyResource>> memoryCacheOverride,
                                   ICoroutineManager* coroutineManager, std::string supportsMask,
                                   std::optional<WebRequestSettings> webRequestSettings,
                                   std::shared_ptr<IAntiCacheUrlResolver> antiCacheUrlResolver)
    : AbstractMemoryCachedLoader(std::move(supportsMask), coroutineManager, std::move(memoryCacheOverride)),
      _webRequestSettings(std::move(webRequestSettings)),
      antiCacheUrlResolver_(std::move(antiCacheUrlResolver)) {}

void WebRequestLoader::RegisterResourceCreator(std::shared_ptr<IResourceDataCreator> resourceDataCreator) {
  _resourceDataCreators.push_back(std::move(resourceDataCreator));
}

bool WebRequestLoader::CanLoadResourceImmediately(const ResourceType&, const WeakObject&, const std::string& uri) {
  return IsCached(uri);
}

AnyResource WebRequestLoader::LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                                      const std::string& uri) {
  // A download cannot finish within this call, so an address not yet in memory is an error rather
  // than a wait.
  if (!IsCached(uri)) throw InvalidOperationException("Cannot load WebRequest synchronously");
  return GetCachedResource(type, owner, uri);
}

AnyResource WebRequestLoader::GetCachedResource(const ResourceType& type, const WeakObject& owner,
                                                const std::string& uri) {
  AnyResource r = _memoryCache->Get(owner, uri);
  // The cache is keyed by address alone, so the type is checked here: an entry built as
  // std::string and requested as another type comes back empty instead of being misread.
  return r.type() == type.type ? r : AnyResource();
}

void WebRequestLoader::ValidateInputData(const ResourceType& type, const std::string& uri) {
  // Uses the same Supports test as GetResourceFromWorker, so a missing creator is reported by name
  // before bytes are fetched for nothing.
  for (const auto& c : _resourceDataCreators)
    if (c->Supports(type.type)) return;
  throw DataCreatorResourceSystemException(
      "Bind creator for " + type.fullName + " - not found in ResourcesStorage.You need implement IResourceDataCreator "
          "for type " + type.fullName + " and registry in _resourceStorage. Use method RegisterResourceCreator<T>(). URI: " + uri,
      type.type);
}

std::shared_ptr<WebRequestWorker> WebRequestLoader::CreateWorker(const ResourceType& type, const std::string& uri) {
  // The settings are passed without a move, so later workers get them too. The resolver goes in as
  // a raw pointer and is kept alive by this loader's shared_ptr.
  return std::make_shared<WebRequestWorker>(uri, CompletionFor(type), _coroutineManager, antiCacheUrlResolver_.get(),
                                            _webRequestSettings, type.type);
}

AnyResource WebRequestLoader::GetResourceFromWorker(const ResourceType& type, WebRequestWorker& worker) {
  for (const auto& c : _resourceDataCreators) {
    if (!c->Supports(type.type)) continue;
    AnyResource resource = c->Create(type.type, worker.LoadedData());
    // The key has to equal the address GetCachedResource is later asked for, which holds because
    // CreateWorker passes the request's address on unchanged.
    for (const LoadingOperationPtr& op : worker.LoadingOperations()) _memoryCache->Add(op->Owner(), worker.Uri(), resource);
    return resource;
  }
  // With no matching creator nothing is cached and the result is empty.
  return {};
}

void WebRequestLoader::DestroyResource(const std::string&, const AnyResource& resource) {
  // Picks the creator by the resource's own type; when none supports it, the call does nothing.
  for (const auto& c : _resourceDataCreators)
    if (c->Supports(resource.type())) {
      c->Destroy(resource);
      return;
    }
}

}  // namespace game::resources
