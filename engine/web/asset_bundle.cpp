/*
 * Serves assets out of an opened bundle, synchronously or on a background queue. Both paths meet
 * in Find, which maps a name to an entry index, and LoadEntry, which reads, checks and decodes
 * that entry. Bundles are made in Open, which also registers them so that scene lookups can search
 * them. The index and name maps are fixed after construction and read without a lock; mutex_
 * guards unloaded_ and loadedAssets_, and the registry has a mutex of its own.
 */
#include "engine/web/asset_bundle.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/web/crc32.h"
#include "engine/web/text_assets.h"
#include "engine/image/texture2d.h"

namespace eng {
namespace {

struct Registry {
  std::mutex mutex;
  // Weak references, so being listed does not keep a bundle alive.
  std::vector<std::weak_ptr<AssetBundle>> bundles;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // never destroyed: bundles may outlive static teardown
  return *registry;
}

void Register(const std::shared_ptr<AssetBundle>& bundle) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.bundles.push_back(bundle);
}

void Unregister(const AssetBundle* bundle) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.bundles, [bundle](const std::weak_ptr<AssetBundle>& w) {
    auto p = w.lock();
    return !p || p.get() == bundle;
  });
}

std::string_view ShortName(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

AssetBundle::AssetBundle(std::unique_ptr<BundleByteSource> source, BundleIndex index)
    : source_(std::move(source)), index_(std::move(index)) {
  for (int i = 0; i < static_cast<int>(index_.entries.size()); ++i) {
    const std::string& n = index_.entries[static_cast<size_t>(i)].name;
    // emplace keeps the first entry when a full name repeats, while the short-name list records
    // both, so Find can see that the short name is ambiguous.
    byName_.emplace(n, i);
    byShortName_[std::string(ShortName(n))].push_back(i);
  }
}

// A bundle dropped without Unload leaves an expired entry, which the next registry walk removes.
AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::Open(std::unique_ptr<BundleByteSource> source, std::string* error) {
  std::string message;
  BundleIndex index;
  if (!source || !ReadBundleIndex(*source, index, message)) {
    if (error) *error = message;
    return nullptr;
  }
  // The constructor is private, which make_shared cannot reach. Registration waits for a readable
  // index, so a failed open leaves no entry behind.
  std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(source), std::move(index)));
  Register(bundle);
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path, std::string* error) {
  std::string message;
  std::unique_ptr<BundleByteSource> source = MakeFileByteSource(path, message);
  if (!source) {
    if (error) *error = message;
    return nullptr;
  }
  return Open(std::move(source), error);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, std::string* error) {
  return Open(MakeMemoryByteSource(std::move(bytes)), error);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::filesystem::path path,
                                                                         BackgroundQueue& queue) {
  auto request = std::make_shared<AssetBundleCreateRequest>();
  // Runs on the worker; the function it returns runs in the queue's Pump, and only that one writes
  // to the request. An exception becomes an error text here, so the request still completes.
  queue.Post([request, path = std::move(path)]() -> std::function<void()> {
    std::string error;
    std::shared_ptr<AssetBundle> bundle;
    try {
      bundle = LoadFromFile(path, &error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!bundle && error.empty()) error = "cannot load the bundle";
    return [request, bundle, error, path] {
      // The bundle is stored before Complete, so whoever sees the request done finds the result in
      // place.
      request->bundle_ = bundle;
      request->Complete(bundle ? std::string() : "Failed to load the asset bundle " + path.string() + ": " + error);
    };
  });
  return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.bundles, [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); });
  // The result holds strong references, so callers can use the bundles after the registry lock is
  // released, even if another thread drops its own meanwhile.
  std::vector<std::shared_ptr<AssetBundle>> out;
  for (auto& w : r.bundles)
    if (auto p = w.lock()) out.push_back(std::move(p));
  return out;
}

std::optional<std::string> AssetBundle::FindSceneDescription(std::string_view sceneName) {
  for (const std::shared_ptr<AssetBundle>& bundle : GetAllLoadedAssetBundles()) {
    // An absent name gives nullopt, which also differs from SceneDescription, so such bundles are
    // skipped. A scene that fails to load lets the search go on to the next bundle.
    if (bundle->GetAssetKind(sceneName) != AssetKind::SceneDescription) continue;
    if (auto text = bundle->GetSceneDescription(sceneName)) return text;
  }
  return std::nullopt;
}

bool AssetBundle::loaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !unloaded_;
}

int AssetBundle::Find(std::string_view assetName) const {
  if (auto it = byName_.find(assetName); it != byName_.end()) return it->second;
  // A full name wins over a short one. With "Textures/road" alone, "road" finds it; add
  // "Audio/road" and "road" has two candidates, so it finds nothing.
  if (auto it = byShortName_.find(assetName); it != byShortName_.end() && it->second.size() == 1)
    return it->second.front();
  return -1;
}

bool AssetBundle::Contains(std::string_view assetName) const { return Find(assetName) >= 0; }

std::optional<AssetKind> AssetBundle::GetAssetKind(std::string_view assetName) const {
  const int i = Find(assetName);
  if (i < 0) return std::nullopt;
  return index_.entries[static_cast<size_t>(i)].kind;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const BundleEntry& e : index_.entries) names.push_back(e.name);
  return names;
}

std::vector<std::string> AssetBundle::GetAllSceneNames() const {
  std::vector<std::string> names;
  for (const BundleEntry& e : index_.entries)
    if (e.kind == AssetKind::SceneDescription) names.push_back(e.name);
  return names;
}

std::shared_ptr<AssetObject> AssetBundle::LoadEntry(int i, std::string& error) {
  {
    // The lock covers only the cache lookup, so reading and decoding do not hold up other threads'
    // calls.
    std::lock_guard<std::mutex> lock(mutex_);
    if (unloaded_) {
      error = "the bundle has been unloaded";
      return nullptr;
    }
    // Entries are weak, so an asset nobody holds has to be read again; one marked destroyed but
    // still held counts as gone and is replaced.
    if (auto it = loadedAssets_.find(i); it != loadedAssets_.end())
      if (auto live = it->second.lock(); live && !live->destroyed()) return live;
  }
  const BundleEntry& entry = index_.entries[static_cast<size_t>(i)];
  std::vector<std::uint8_t> bytes;
  if (!source_->Read(entry.offset, entry.size, bytes)) {
    error = "cannot read the data of '" + entry.name + "'";
    return nullptr;
  }
  // Checked before decoding, so bytes that fail the checksum are not turned into an asset.
  if (Crc32(bytes) != entry.crc32) {
    error = "the data of '" + entry.name + "' is corrupt (checksum mismatch)";
    return nullptr;
  }
  std::shared_ptr<AssetObject> asset;
  switch (entry.kind) {
    case AssetKind::Text: asset = std::make_shared<BundleTextAsset>(std::move(bytes)); break;
    case AssetKind::SceneDescription: asset = std::make_shared<SceneAsset>(std::move(bytes)); break;
    case AssetKind::AudioClip: asset = std::make_shared<AudioClipAsset>(std::move(bytes)); break;
    case AssetKind::Texture: {
      auto texture = std::make_shared<Texture2D>(2, 2);
      texture->SetName(entry.name);
      if (!texture->LoadImage(bytes)) {
        error = "the image '" + entry.name + "' cannot be decoded: " + texture->lastLoadError();
        return nullptr;
      }
      asset = texture;
      break;
    }
  }
  asset->SetName(entry.name);
  std::lock_guard<std::mutex> lock(mutex_);
  // Unload may have run during the read. Publishing now would add an asset that Unload(true) has
  // not destroyed.
  if (unloaded_) {
    error = "the bundle has been unloaded";
    return nullptr;
  }
  // Another thread may have loaded the same entry meanwhile; keep one object per entry.
  if (auto it = loadedAssets_.find(i); it != loadedAssets_.end())
    if (auto live = it->second.lock(); live && !live->destroyed()) return live;
  loadedAssets_[i] = asset;
  return asset;
}

std::shared_ptr<AssetObject> AssetBundle::LoadAsset(std::string_view assetName) {
  const int i = Find(assetName);
  std::string error;
  std::shared_ptr<AssetObject> asset;
  if (i < 0)
    error = "no asset named '" + std::string(assetName) + "'";
  else
    asset = LoadEntry(i, error);
  if (!asset) Log::Error("AssetBundle '" + name() + "': cannot load '" + std::string(assetName) + "': " + error);
  return asset;
}

std::shared_ptr<AssetLoadRequest> AssetBundle::LoadAssetAsync(std::string assetName, BackgroundQueue& queue) {
  auto request = std::make_shared<AssetLoadRequest>();
  // Holding self keeps the bundle alive until the job is done, even when the caller drops its last
  // reference.
  queue.Post([request, self = shared_from_this(), assetName = std::move(assetName)]() -> std::function<void()> {
    std::string error;
    std::shared_ptr<AssetObject> asset;
    try {
      const int i = self->Find(assetName);
      if (i < 0)
        error = "no asset named '" + assetName + "'";
      else
        asset = self->LoadEntry(i, error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    return [request, asset, error, bundleName = self->name(), assetName] {
      request->asset_ = asset;
      request->Complete(asset ? std::string()
                              : "AssetBundle '" + bundleName + "': cannot load '" + assetName + "': " + error);
    };
  });
  return request;
}

std::optional<std::string> AssetBundle::GetSceneDescription(std::string_view sceneName) {
  // Checked first so that a missing scene returns none without the error LoadAsset would log.
  if (GetAssetKind(sceneName) != AssetKind::SceneDescription) return std::nullopt;
  auto scene = LoadAsset<SceneAsset>(sceneName);
  if (!scene) return std::nullopt;
  // Copied out, since the bundle keeps only a weak reference and the scene may die when this
  // returns.
  return std::string(scene->text());
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  std::map<int, std::weak_ptr<AssetObject>> loaded;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first call acts: Unload(true) after Unload(false) destroys nothing.
    if (unloaded_) return;
    unloaded_ = true;
    // Taking the map under the lock and working on it afterwards lets Unregister and Destroy run
    // without mutex_ held, so neither can deadlock on it.
    loaded.swap(loadedAssets_);
  }
  Unregister(this);
  if (unloadAllLoadedObjects)
    for (auto& [i, weak] : loaded)
      if (auto asset = weak.lock()) asset->Destroy();
}

}  // namespace eng
