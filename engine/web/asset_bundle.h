#pragma once
// A loaded asset bundle: the index of a bundle file (bundle_format.h) kept open, its assets read
// on demand. Loading an asset again while the first copy lives gives the same object.
//
// Unload(false) lets the bundle go and leaves the assets already loaded from it to their holders;
// Unload(true) also destroys those assets. After Unload nothing more loads from the bundle.
//
// Loaded bundles are registered process-wide until unloaded, so the scene manager can find a
// scene by name in whichever bundle holds it (FindSceneDescription).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/web_operation.h"
#include "engine/web/background_queue.h"
#include "engine/web/bundle_format.h"

namespace eng {

class AssetBundle;

/// An asynchronous bundle load.
class AssetBundleCreateRequest : public WebOperation {
 public:
  /// The bundle once loaded; null while running and on failure.
  const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }

 private:
  friend class AssetBundle;
  std::shared_ptr<AssetBundle> bundle_;
};

/// An asynchronous asset load from a bundle.
class AssetLoadRequest : public WebOperation {
 public:
  /// The asset once loaded; null while running and on failure.
  const std::shared_ptr<AssetObject>& asset() const { return asset_; }
  template <class T>
  std::shared_ptr<T> assetAs() const {
    return std::dynamic_pointer_cast<T>(asset_);
  }

 private:
  friend class AssetBundle;
  std::shared_ptr<AssetObject> asset_;
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  /// Opens a bundle file, reading only its index. Null (and `error`, when given) on failure.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<std::uint8_t> bytes, std::string* error = nullptr);
  /// Opens the file on the queue's worker; completes in the queue's Pump.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::filesystem::path path,
                                                                     BackgroundQueue& queue);

  /// Every bundle loaded and not unloaded yet, oldest first.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  /// The description text of the scene of that name in the first loaded bundle holding one.
  static std::optional<std::string> FindSceneDescription(std::string_view sceneName);

  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  /// The name written into the file by the builder.
  const std::string& name() const { return index_.bundleName; }
  /// False after Unload.
  bool loaded() const;

  /// Whether the bundle holds an asset of that name. A name is an asset's full name
  /// ("Textures/road") or, when only one asset has it, its last segment ("road").
  bool Contains(std::string_view assetName) const;
  std::optional<AssetKind> GetAssetKind(std::string_view assetName) const;
  /// Full names of every asset, in file order.
  std::vector<std::string> GetAllAssetNames() const;
  /// Full names of the scene descriptions, in file order.
  std::vector<std::string> GetAllSceneNames() const;

  /// Loads an asset now; null (logged as an error) when it is missing, corrupt or the bundle is unloaded.
  std::shared_ptr<AssetObject> LoadAsset(std::string_view assetName);
  /// The same, null also when the asset is not a T.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view assetName) {
    return std::dynamic_pointer_cast<T>(LoadAsset(assetName));
  }
  /// Loads on the queue's worker; completes in the queue's Pump.
  std::shared_ptr<AssetLoadRequest> LoadAssetAsync(std::string assetName, BackgroundQueue& queue);
  /// The text of a scene description; none when there is no scene of that name.
  std::optional<std::string> GetSceneDescription(std::string_view sceneName);

  void Unload(bool unloadAllLoadedObjects);

 private:
  AssetBundle(std::unique_ptr<BundleByteSource> source, BundleIndex index);
  static std::shared_ptr<AssetBundle> Open(std::unique_ptr<BundleByteSource> source, std::string* error);
  /// Index of the entry for a full or unique short name; -1 when none.
  int Find(std::string_view assetName) const;
  std::shared_ptr<AssetObject> LoadEntry(int entry, std::string& error);

  std::unique_ptr<BundleByteSource> source_;
  BundleIndex index_;
  std::map<std::string, int, std::less<>> byName_;
  std::map<std::string, std::vector<int>, std::less<>> byShortName_;

  mutable std::mutex mutex_;
  bool unloaded_ = false;
  std::map<int, std::weak_ptr<AssetObject>> loadedAssets_;
};

}  // namespace eng
