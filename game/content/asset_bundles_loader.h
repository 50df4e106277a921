#pragma once
// Track scenes and music as asset bundles, downloaded on demand from the dictionary's base address
// through the engine's versioned bundle download cache, kept in memory by name.
//
// A component on an object that lives for the whole run; found through the dependency injector.
// Main thread only: the downloads complete in the web system's frame pump.
//
// Per bundle name: absent -> downloading (in loadingAssetBundles) -> in memory (in
// assetBundlesMemCache) -> absent after UnloadAssetBundle; a failed download returns to absent.
// One download per name: the first request starts it, later ones wait for it and are called back
// when it ends, with (name, true) on success and (name, false) on failure, so no request waits
// forever. A bundle already in memory is answered at once, within the call. Names that could leave
// the base address (a path separator, "..", "?", "#" or a control character) are refused with
// (name, false) and an error log, without a request.
//
// Every callback is raised through the safe call: an exception in it is logged and goes no
// further. There is no retry here; callers retry.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/safe_call.h"
#include "engine/web/asset_bundle.h"
#include "game/core/dependency_injector.h"
#include "game/core/platform_codes.h"
#include "game/core/prefs_saved_data.h"

namespace eng {
class WebServices;
}

namespace game {

class DB;

/// How LoadAssetFromBundles reads an asset of type T out of a loaded bundle; kinds that are not
/// bundle assets themselves (audio clips) specialise it where they are used.
template <class T>
struct BundleAssetReader {
  static std::shared_ptr<T> Read(eng::AssetBundle& bundle, const std::string& assetName) {
    return bundle.LoadAsset<T>(assetName);
  }
};

class AssetBundlesLoader : public eng::Component {
 public:
  using BundleCallback = std::function<void(const std::string& name, bool success)>;

  /// Track bundles that ship inside the app and are never downloaded.
  static const std::vector<std::string>& builtInTracks();
  /// The platform this build runs as.
  static constexpr RuntimePlatform kRunningPlatform = RuntimePlatform::LinuxPlayer;

  /// Base address of the bundles (the dictionary's androidAssetBundlesURL); the name follows it.
  std::string assetBundlesPath;
  DI::Dependency<DB> dbManager;
  std::map<std::string, std::shared_ptr<eng::AssetBundle>> assetBundlesMemCache;
  std::vector<std::string> loadingAssetBundles;
  /// Raised with the name when a download has stored its bundle in memory.
  eng::Event<std::string> onLoadAssetBundle;

  template <class V>
  static void Fields(V& v) {
    v("dbManager", &AssetBundlesLoader::dbManager);
  }

  /// The web services used for downloads; none takes those of the current world's web system.
  static void SetWebServices(eng::WebServices* services);

  void OnEnable() override;

  void LoadAssetBundle(const std::string& assetBundleName, BundleCallback callback);
  /// Loads the bundle named assetName, then the asset of that name from it as a T; the callback
  /// gets none on any failure.
  template <class T>
  void LoadAssetFromBundles(const std::string& assetName, std::function<void(std::shared_ptr<T>)> callback);
  /// Makes sure every named bundle is in the download cache: built-in tracks are skipped, each
  /// other bundle is loaded once (however often it is named) and unloaded again (not total). The
  /// callback comes once, after the last one finished, with true only when every one succeeded.
  void CheckCachedBundles(const std::vector<std::string>& names, std::function<void(bool allSucceeded)> callback);
  /// Unloads a bundle in memory (total: also every asset loaded from it); otherwise nothing.
  void UnloadAssetBundle(const std::string& assetName, bool total);

  std::shared_ptr<eng::AssetBundle> TryGetLoadedAssetBundle(const std::string& name) const;
  bool IsAssetBundleLoading(const std::string& name) const;
  void SetAssetBundleLoadingSate(const std::string& name, bool loading);
  std::string GetUrlForBundle(const std::string& name) const;

  /// Whether a bundle name can be appended to the base address safely.
  static bool IsSafeBundleName(std::string_view name);

 private:
  struct Waiter {
    std::string name;
    BundleCallback callback;
  };
  void CheckCachePlatform();
  void DbManager_onLoadDictionaries();
  eng::Routine DownloadRoutine(std::string name, BundleCallback callback);
  void FinishWaiters(const std::string& name, bool success);
  eng::WebServices* web() const;

  std::vector<Waiter> waiters_;
};

template <class T>
void AssetBundlesLoader::LoadAssetFromBundles(const std::string& assetName,
                                              std::function<void(std::shared_ptr<T>)> callback) {
  LoadAssetBundle(assetName, [this, assetName, callback](const std::string& name, bool success) {
    if (!success) {
      eng::Log::Error("LoadAssetBundle with name " + name + " failed");
      eng::SafeCall(callback, std::shared_ptr<T>());
      return;
    }
    std::shared_ptr<eng::AssetBundle> bundle = TryGetLoadedAssetBundle(name);
    if (!bundle) {
      eng::Log::Error("LoadAssetFromBundles with name " + name + " got null assetBundle from cache!");
      eng::SafeCall(callback, std::shared_ptr<T>());
      return;
    }
    eng::Log::Info("LoadAssetFromBundles with name " + name + " success");
    eng::SafeCall(callback, BundleAssetReader<T>::Read(*bundle, assetName));
  });
}

}  // namespace game
