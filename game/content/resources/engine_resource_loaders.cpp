/*
 * Loads engine assets by uri, from the built-in resource folder or from asset bundles, and keeps
 * the results in a memory cache. Each loader has an immediate path, which tries the cache first,
 * and a worker path, where CreateWorker sets up the load and GetResourceFromWorker converts the
 * result and caches it for the waiting operations. For a bundle asset, the manifest of a
 * registered bundles loader tells which bundles are needed: the immediate path demands that they
 * are cached already, the worker path requests them from the storage. The editor-local loader
 * consults no manifest, and its immediate path serves cached resources only.
 */
#include "game/content/resources/engine_resource_loaders.h"

#include "engine/core/game_object.h"
#include "engine/image/texture2d.h"
#include "engine/web/text_assets.h"
#include "game/content/resources/asset_bundle_manifest.h"
#include "game/content/resources/bundle_template.h"
#include "game/content/resources/bundles_loaders.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_storage.h"
#include "game/content/resources/url_helper.h"

namespace game::resources {

namespace {

/// The engine object inside a resource of one of the bundle asset types; none otherwise.
std::shared_ptr<eng::AssetObject> AsEngineObject(const AnyResource& r) {
  if (auto o = r.As<eng::AssetObject>()) return o;
  if (auto o = r.As<eng::BundleTextAsset>()) return o;
  if (auto o = r.As<eng::SceneAsset>()) return o;
  if (auto o = r.As<eng::AudioClipAsset>()) return o;
  if (auto o = r.As<eng::Texture2D>()) return o;
  return nullptr;
}

// Cuts the namespaces off for messages: "eng::Texture2D" has its last "::" at 3, so the text from
// 5 on, "Texture2D", is returned. A name without "::" comes back whole.
std::string ShortName(const std::string& fullName) {
  const std::size_t at = fullName.rfind("::");
  return at == std::string::npos ? fullName : fullName.substr(at + 2);
}

// The cache is keyed by uri alone, so an entry may have been stored under another type than the
// one asked for now. Such a mismatch gives an empty resource, not a conversion and not an
// exception. The cache's Get runs with the owner before the types are compared, so it is called
// even when the result is then rejected.
template <class Cache>
AnyResource Typed(Cache& cache, const ResourceType& type, const WeakObject& owner, const std::string& uri) {
  AnyResource r = cache.Get(owner, uri);
  return r.type() == type.type ? r : AnyResource();
}

}  // namespace

// The requested type is matched by equality, and the dynamic cast then checks that the object
// really is of it. A type outside this list gives an empty resource. AsEngineObject goes the
// opposite way over the same five types, so a type added here must be added there too, or
// DestroyResource will pass over its resources.
AnyResource EngineObjectAs(std::type_index type, const std::shared_ptr<eng::AssetObject>& object) {
  if (!object) return {};
  if (type == typeid(eng::AssetObject)) return AnyResource::Of(object);
  if (type == typeid(eng::BundleTextAsset)) return AnyResource::Of(std::dynamic_pointer_cast<eng::BundleTextAsset>(object));
  if (type == typeid(eng::SceneAsset)) return AnyResource::Of(std::dynamic_pointer_cast<eng::SceneAsset>(object));
  if (type == typeid(eng::AudioClipAsset)) return AnyResource::Of(std::dynamic_pointer_cast<eng::AudioClipAsset>(object));
  if (type == typeid(eng::Texture2D)) return AnyResource::Of(std::dynamic_pointer_cast<eng::Texture2D>(object));
  return {};
}

// ---- EngineResourceFolderLoader ------------------------------------------------------------

EngineResourceFolderLoader::EngineResourceFolderLoader(std::shared_ptr<ICache<AnyResource>> memoryCache,
                                                       ICoroutineManager* coroutineManager, std::string supportsMask)
    : AbstractMemoryCachedLoader(std::move(supportsMask), coroutineManager, std::move(memoryCache)) {
  RegisterResourceType<eng::TextAsset>();
}

const EngineResourceFolderLoader::Kind& EngineResourceFolderLoader::KindFor(const ResourceType& type) const {
  auto it = kinds_.find(type.type);
  if (it == kinds_.end()) throw ResourceSystemException("No built-in resource kind for type " + type.fullName);
  return it->second;
}

// A cached uri is answered before the kind is looked up, so asking for it with another type gives
// an empty resource, whereas an uncached uri with an unregistered type throws from KindFor. The
// cache is filled last, so a failed load leaves no entry behind.
AnyResource EngineResourceFolderLoader::LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                                                const std::string& uri) {
  if (_memoryCache->Contains(uri)) return GetCachedResource(type, owner, uri);
  const Kind& kind = KindFor(type);
  AnyResource r = kind.as(eng::Resources::Load(UrlHelper::GetResourceName(uri), kind.name));
  if (!r)
    throw ResourceSystemException("You try to load '" + uri + "' of type " + ShortName(type.fullName) +
                                  ". This resource not found in project.");
  _memoryCache->Add(owner, uri, r);
  return r;
}

// The kind is found by the type stored in the resource, since no requested type is passed in.
// Unlike KindFor, an unregistered type is skipped quietly here.
void EngineResourceFolderLoader::DestroyResource(const std::string&, const AnyResource& resource) {
  auto it = kinds_.find(resource.type());
  if (it == kinds_.end()) return;
  if (auto asset = it->second.back(resource)) eng::Resources::Unload(asset);
}

AnyResource EngineResourceFolderLoader::GetCachedResource(const ResourceType& type, const WeakObject& owner,
                                                          const std::string& uri) {
  return Typed(*_memoryCache, type, owner, uri);
}

// KindFor throws for an unregistered type, so such a request fails here, before a worker exists.
std::shared_ptr<EngineResourceFolderWorker> EngineResourceFolderLoader::CreateWorker(const ResourceType& type,
                                                                                    const std::string& uri) {
  return std::make_shared<EngineResourceFolderWorker>(uri, CompletionFor(type), _coroutineManager, KindFor(type).name,
                                                      type.type);
}

AnyResource EngineResourceFolderLoader::GetResourceFromWorker(const ResourceType& type,
                                                              EngineResourceFolderWorker& worker) {
  AnyResource r = KindFor(type).as(worker.LoadedEngineObject());
  // One worker can serve several operations. With three of them, Add is called three times with
  // the same uri and resource, once for each operation's owner.
  for (const LoadingOperationPtr& op : worker.LoadingOperations()) _memoryCache->Add(op->Owner(), worker.Uri(), r);
  return r;
}

// ---- EngineResourceFromBundleLoader --------------------------------------------------------

std::shared_ptr<IBundlesLoader> EngineResourceFromBundleLoader::GetExistBundlesLoader(
    std::shared_ptr<AssetBundleManifest>& manifest) {
  // The web request loader wins when both kinds are registered; the local folder loader is asked
  // for only in its absence. Any other kind of bundles loader is not considered here, unlike in
  // FirstBundlesLoader, which asks for the interface.
  if (!_resourceStorage) throw NullReferenceException("The loader is not registered with a storage");
  std::shared_ptr<IBundlesLoader> found;
  if (_resourceStorage->IsLoaderRegistered<WebRequestBundlesLoader>())
    found = _resourceStorage->GetResourceLoader<WebRequestBundlesLoader>();
  else if (_resourceStorage->IsLoaderRegistered<LocalFolderBundlesLoader>())
    found = _resourceStorage->GetResourceLoader<LocalFolderBundlesLoader>();
  if (!found) throw ResourceSystemException("Not found correct bundles loader!!!");
  manifest = found->GetManifest();
  return found;
}

// Returns the loader and, through the parameter, its manifest. Storage, loader and manifest are
// each checked, so a caller that gets a result can use both without testing them.
std::shared_ptr<IBundlesLoader> EngineResourceFromBundleLoader::FirstBundlesLoader(
    std::shared_ptr<AssetBundleManifest>& manifest) {
  if (!_resourceStorage) throw NullReferenceException("The loader is not registered with a storage");
  auto loader = _resourceStorage->GetResourceLoader<IBundlesLoader>();
  if (!loader) throw NullReferenceException("No bundles loader is registered");
  manifest = loader->GetManifest();
  if (!manifest) throw NullReferenceException("The bundles loader has no manifest");
  return loader;
}

namespace {

// Where an asset lives: its own manifest entry, whose Dependencies name the further bundles it
// needs, and the bundle that holds it.
struct AssetPlace {
  AssetInBundleInfoPtr asset;
  BundleInfoPtr bundle;
};

// Find gives a pointer to the manifest's entry, which is copied into the result, so the caller
// holds its own handle. An unknown name and a known name without a bundle raise different
// exceptions.
AssetPlace Locate(AssetBundleManifest& manifest, const std::string& name) {
  const AssetInBundleInfoPtr* asset = manifest.AssetInfos.Find(name);
  if (!asset) throw KeyNotFoundException(name);
  BundleInfoPtr bundle = manifest.GetBundleByAssetName(name);
  if (!bundle) throw NullReferenceException("No bundle of the manifest holds " + name);
  return {*asset, bundle};
}

}  // namespace

// For an asset in bundle a with dependencies b and c, the answer is true only if a, b and c are
// all cached, or if the asset itself is. A name the manifest does not know throws instead of
// returning false.
bool EngineResourceFromBundleLoader::CanLoadResourceImmediately(const ResourceType&, const WeakObject&,
                                                                const std::string& uri) {
  if (IsCached(uri)) return true;
  std::shared_ptr<AssetBundleManifest> manifest;
  auto bundles = GetExistBundlesLoader(manifest);
  const AssetPlace at = Locate(*manifest, UrlHelper::GetResourceName(uri));
  const std::string& mask = bundles->SupportsMask();
  // Bundles are cached under their loader's mask as prefix, so the bare manifest name has to be
  // turned into a uri before it is looked up.
  if (!bundles->IsCached(UrlHelper::GetUriWithPrefix(mask, at.bundle->Name))) return false;
  for (const std::string& d : at.asset->Dependencies)
    if (!bundles->IsCached(UrlHelper::GetUriWithPrefix(mask, d))) return false;
  return true;
}

// Applies the same conditions as CanLoadResourceImmediately, but a missing bundle is reported by
// name in an exception. Nothing is downloaded to fill the gap; a caller without the bundles in the
// cache has to use the worker path.
AnyResource EngineResourceFromBundleLoader::LoadResourceImmediately(const ResourceType& type, const WeakObject& owner,
                                                                    const std::string& uri) {
  if (IsCached(uri)) return GetCachedResource(type, owner, uri);
  const std::string name = UrlHelper::GetResourceName(uri);
  std::shared_ptr<AssetBundleManifest> manifest;
  auto bundles = GetExistBundlesLoader(manifest);
  const AssetPlace at = Locate(*manifest, name);
  const std::string& mask = bundles->SupportsMask();
  const std::string bundleUri = UrlHelper::GetUriWithPrefix(mask, at.bundle->Name);
  if (!bundles->IsCached(bundleUri)) throw ResourceSystemException("Bundle " + at.bundle->Name + " not loaded in cache");
  for (const std::string& d : at.asset->Dependencies)
    if (!bundles->IsCached(UrlHelper::GetUriWithPrefix(mask, d)))
      throw ResourceSystemException("Dependent Bundle " + d + " for Bundle " + at.bundle->Name + " not loaded in cache");
  // The loader names itself as owner of the bundle request, not the caller's owner, who is
  // attached to the asset alone. Because of shared_from_this, the loader must be held by a
  // shared_ptr.
  auto bundle = bundles->LoadResourceImmediately(ResourceType::Of<eng::AssetBundle>(), WeakObject(shared_from_this()),
                                                 bundleUri)
                    .As<eng::AssetBundle>();
  AnyResource r;
  if (bundle && IsTemplateName(name)) {
    // An object template: the root itself, or the root's component of the requested type.
    const std::shared_ptr<eng::AssetObject> entry = bundle->LoadAsset(name);
    BundleTemplateResult built = BuildBundleTemplate(name, entry);
    // The builder's own error is reported only if the bundle had an entry to build from. Without
    // an entry, the flow goes on to the general check on r below.
    if (!built.root && entry) throw ResourceSystemException(built.error);
    r = TemplateAs(type.type, built.root, entry);
  } else if (bundle) {
    r = EngineObjectAs(type.type, bundle->LoadAsset(name));
  }
  // This one check covers a null bundle, an asset that could not be loaded and an asset of another
  // type than requested. It stands before Add so that an empty result is not cached.
  if (!r) throw ResourceSystemException("Asset " + name + " not loaded from bundle");
  _memoryCache->Add(owner, uri, r);
  return r;
}

void EngineResourceFromBundleLoader::DestroyResource(const std::string&, const AnyResource& resource) {
  if (auto object = AsEngineObject(resource)) object->Destroy();
}

// Destroys the asset and then makes the storage release the bundle it came from. The manifest is
// needed to get from the asset's name to its bundle, so a storage, a bundles loader and a manifest
// must still be there at this point. An asset whose bundle the manifest does not give is destroyed
// without releasing anything else.
void EngineResourceFromBundleLoader::CustomDestroyLogic(const std::string& resourceName, const AnyResource& resource) {
  DestroyResource(resourceName, resource);
  std::shared_ptr<AssetBundleManifest> manifest;
  auto bundles = FirstBundlesLoader(manifest);
  BundleInfoPtr bundle = manifest->GetBundleByAssetName(UrlHelper::GetResourceName(resourceName));
  if (!bundle) return;
  _resourceStorage->ForceReleaseFromCache(UrlHelper::GetUriWithPrefix(bundles->SupportsMask(), bundle->Name), true);
}

// Looks through both the waiting and the running workers, because a worker that has not started
// yet needs its bundles too. The lists are walked through pointers, which avoids copying them.
// Without a queue there are no workers, hence false.
bool EngineResourceFromBundleLoader::HasWorkersDependentOnAssetBundle(const std::string& bundleUri) const {
  if (!_workersQueue) return false;
  for (const auto* list : {&_workersQueue->GetAllWorkersInWaitingSate(), &_workersQueue->GetAllWorkersInProcessSate()})
    for (const ResourceWorkerPtr& w : *list)
      if (auto b = std::dynamic_pointer_cast<EngineResourceFromBundleWorker>(w); b && b->IsDependentOnAssetBundle(bundleUri))
        return true;
  return false;
}

AnyResource EngineResourceFromBundleLoader::GetCachedResource(const ResourceType& type, const WeakObject& owner,
                                                              const std::string& uri) {
  return Typed(*_memoryCache, type, owner, uri);
}

// Requests the bundles through the storage with the worker as their owner, and hands the resulting
// operations to the worker. An asset in bundle a with dependencies b and c gives one main
// dependency, a, and two second ones, b and c. The lookups throw for an unknown asset, in which
// case no bundle has been requested yet.
std::shared_ptr<EngineResourceFromBundleWorker> EngineResourceFromBundleLoader::CreateWorker(const ResourceType& type,
                                                                                            const std::string& uri) {
  const std::string name = UrlHelper::GetResourceName(uri);
  auto worker = std::make_shared<EngineResourceFromBundleWorker>(uri, CompletionFor(type), _coroutineManager, type.type);
  std::shared_ptr<AssetBundleManifest> manifest;
  auto bundles = FirstBundlesLoader(manifest);
  const AssetPlace at = Locate(*manifest, name);
  const std::string& mask = bundles->SupportsMask();
  const ResourceType& bundleType = ResourceType::Of<eng::AssetBundle>();
  worker->RegisterMainDependency(
      _resourceStorage->LoadResource(bundleType, WeakObject(worker), UrlHelper::GetUriWithPrefix(mask, at.bundle->Name)));
  for (const std::string& d : at.asset->Dependencies)
    worker->RegisterSecondDependency(
        _resourceStorage->LoadResource(bundleType, WeakObject(worker), UrlHelper::GetUriWithPrefix(mask, d)));
  return worker;
}

AnyResource EngineResourceFromBundleLoader::GetResourceFromWorker(const ResourceType& type,
                                                                  EngineResourceFromBundleWorker& worker) {
  // A template comes back as its root object; as any other type it is the plain entry, so a
  // component type yields none on this path (the immediate load picks the component out).
  AnyResource r = worker.LoadedTemplate() && type.type == typeid(eng::GameObject)
                      ? TemplateAs(type.type, worker.LoadedTemplate(), worker.LoadedEngineObject())
                      : EngineObjectAs(type.type, worker.LoadedEngineObject());
  // The waiting operations may belong to different owners, so the resource is added under each of
  // them.
  for (const LoadingOperationPtr& op : worker.LoadingOperations()) _memoryCache->Add(op->Owner(), worker.Uri(), r);
  return r;
}

// ---- EngineResourceFromBundleLoaderEditorLocal ---------------------------------------------

AnyResource EngineResourceFromBundleLoaderEditorLocal::LoadResourceImmediately(const ResourceType& type,
                                                                               const WeakObject& owner,
                                                                               const std::string& uri) {
  // With no bundle lookup on this path, an uncached asset can only be refused; it has to be loaded
  // through a worker first.
  if (IsCached(uri)) return GetCachedResource(type, owner, uri);
  throw ResourceSystemException("Asset " + UrlHelper::GetResourceName(uri) + " not loaded from bundle");
}

AnyResource EngineResourceFromBundleLoaderEditorLocal::GetCachedResource(const ResourceType& type,
                                                                         const WeakObject& owner,
                                                                         const std::string& uri) {
  return Typed(*_memoryCache, type, owner, uri);
}

// No dependencies are registered here, so the worker gets just the uri, the completion, the
// coroutine manager and the type.
std::shared_ptr<EngineResourceFromBundleWorkerEditorLocal> EngineResourceFromBundleLoaderEditorLocal::CreateWorker(
    const ResourceType& type, const std::string& uri) {
  return std::make_shared<EngineResourceFromBundleWorkerEditorLocal>(uri, CompletionFor(type), _coroutineManager,
                                                                     type.type);
}

AnyResource EngineResourceFromBundleLoaderEditorLocal::GetResourceFromWorker(
    const ResourceType& type, EngineResourceFromBundleWorkerEditorLocal& worker) {
  // Templates get no separate treatment here: a type that EngineObjectAs does not list comes back
  // empty.
  AnyResource r = EngineObjectAs(type.type, worker.LoadedEngineObject());
  for (const LoadingOperationPtr& op : worker.LoadingOperations()) _memoryCache->Add(op->Owner(), worker.Uri(), r);
  return r;
}

}  // namespace game::resources
