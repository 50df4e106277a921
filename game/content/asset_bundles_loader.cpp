/*
 * Fetches bundles by name and shares each download among those who ask for it. LoadAssetBundle
 * answers from assetBundlesMemCache, starts a DownloadRoutine, or queues the caller in waiters_,
 * depending on the state of the name. The routine stores the bundle, then calls the starter, the
 * event and the waiters in that order. Address and version come from the dictionaries, so those
 * should be loaded before the first request.
 */
#include "game/content/asset_bundles_loader.h"

#include <algorithm>

#include "engine/core/escaped_text.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/web/web_request.h"
#include "engine/web/web_system.h"
#include "game/content/db.h"
#include "game/core/pref_keys.h"

namespace game {
namespace {

// Not owned: whoever sets the override keeps the services alive until it is replaced or reset.
eng::WebServices*& WebOverride() {
  static eng::WebServices* services = nullptr;
  return services;
}

KV_JOIN_RESET("asset bundles loader", eng::ResetOrder::Game, [] { WebOverride() = nullptr; });

}  // namespace

const std::vector<std::string>& AssetBundlesLoader::builtInTracks() {
  static const std::vector<std::string> tracks{"track_port"};
  return tracks;
}

void AssetBundlesLoader::SetWebServices(eng::WebServices* services) { WebOverride() = services; }

eng::WebServices* AssetBundlesLoader::web() const {
  if (WebOverride()) return WebOverride();
  eng::WebSystem* system = eng::WebSystem::Get();
  return system ? &system->services() : nullptr;
}

bool AssetBundlesLoader::IsSafeBundleName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  // The unsigned type matters: as a signed char, a byte of 0x80 or more, as in UTF-8 text, would
  // be negative and fail the test against 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '?' || c == '#') return false;
  return true;
}

void AssetBundlesLoader::OnEnable() {
  CheckCachePlatform();
  DI::DependencyInjector::MakeDependenciesInjected(this);
  if (DB* db = dbManager.get()) {
    db->onLoadDictionaries.Remove(this, &AssetBundlesLoader::DbManager_onLoadDictionaries);
    db->onLoadDictionaries.Add(this, &AssetBundlesLoader::DbManager_onLoadDictionaries);
    // The dictionaries may have loaded before this subscription, in which case the event has
    // already passed and the address must be taken now.
    if (db->initialized()) DbManager_onLoadDictionaries();
  }
}

void AssetBundlesLoader::CheckCachePlatform() {
  PrefsSavedDataRuntimePlatform lastTimeRuntimePlatform(std::string(PrefKeys::kLastTimeRuntimePlatform),
                                                        RuntimePlatform::ConsolePlaceholder);
  // The code saved below makes this return early on the next start, so the cache is cleared once
  // per change of platform and not on each start.
  if (lastTimeRuntimePlatform.GetValue() == kRunningPlatform) return;
  lastTimeRuntimePlatform.SetValue(kRunningPlatform);
  eng::WebServices* services = web();
  if (services && services->bundleCache()) services->bundleCache()->ClearAll();
}

void AssetBundlesLoader::DbManager_onLoadDictionaries() {
  const CommonSettings* settings = dbManager ? dbManager->GetCommonSettings() : nullptr;
  if (!settings) return;
  assetBundlesPath = settings->androidAssetBundlesURL;
  eng::Log::Info("DbManager_onLoadDictionaries assetBundlesPath=" + assetBundlesPath);
}

std::string AssetBundlesLoader::GetUrlForBundle(const std::string& name) const {
  eng::Log::Info("GetUrlForBundle assetBundlesPath=" + assetBundlesPath + " assetName=" + name);
  // Nothing is put between the two parts, so the base address must end with its own separator:
  // "base/" and "song" give "base/song".
  return assetBundlesPath + name;
}

std::shared_ptr<eng::AssetBundle> AssetBundlesLoader::TryGetLoadedAssetBundle(const std::string& name) const {
  auto it = assetBundlesMemCache.find(name);
  return it != assetBundlesMemCache.end() ? it->second : nullptr;
}

bool AssetBundlesLoader::IsAssetBundleLoading(const std::string& name) const {
  return std::find(loadingAssetBundles.begin(), loadingAssetBundles.end(), name) != loadingAssetBundles.end();
}

void AssetBundlesLoader::SetAssetBundleLoadingSate(const std::string& name, bool loading) {
  if (loading) {
    if (!IsAssetBundleLoading(name)) loadingAssetBundles.push_back(name);
  } else {
    std::erase(loadingAssetBundles, name);
  }
}

void AssetBundlesLoader::LoadAssetBundle(const std::string& assetBundleName, BundleCallback callback) {
  if (!IsSafeBundleName(assetBundleName)) {
    eng::Log::Error("Refused asset bundle name: " + eng::EscapedText(assetBundleName));
    eng::SafeCall(callback, assetBundleName, false);
    return;
  }
  if (TryGetLoadedAssetBundle(assetBundleName)) {
    eng::SafeCall(callback, assetBundleName, true);
    return;
  }
  if (!IsAssetBundleLoading(assetBundleName)) {
    StartCoroutine(DownloadRoutine(assetBundleName, std::move(callback)));
    return;
  }
  waiters_.push_back({assetBundleName, std::move(callback)});
}

void AssetBundlesLoader::FinishWaiters(const std::string& name, bool success) {
  // Due waiters are moved out before any is called, because a callback may call LoadAssetBundle
  // and add to waiters_, which must not happen while the list is being walked.
  std::vector<Waiter> due;
  std::erase_if(waiters_, [&](Waiter& w) {
    if (w.name != name) return false;
    due.push_back(std::move(w));
    return true;
  });
  for (auto& w : due) eng::SafeCall(w.callback, name, success);
}

eng::Routine AssetBundlesLoader::DownloadRoutine(std::string name, BundleCallback callback) {
  // This mark sends later requests for the name to waiters_ instead of a second download, so it
  // comes before the first wait.
  SetAssetBundleLoadingSate(name, true);
  for (;;) {
    eng::WebServices* services = web();
    // Asks again each frame, so services that appear late are picked up. Services without a bundle
    // cache pass at once; with one, the download waits until it is ready.
    if (services && (!services->bundleCache() || services->bundleCache()->ready())) break;
    co_await eng::NextFrame{};
  }
  std::string url = GetUrlForBundle(name);
  const CommonSettings* settings = dbManager ? dbManager->GetCommonSettings() : nullptr;
  // Without settings, the default version of CommonSettings is used, so a request still carries a
  // version.
  int version = settings ? settings->assetBundlesVersion : CommonSettings{}.assetBundlesVersion;
  auto request = eng::WebRequest::GetAssetBundle(url, version, name);
  // A request that could not be sent is not waited for, since it might never be done; it falls
  // through to the failure branch as "request not sent".
  if (web()->http().Send(request))
    while (!request->isDone()) co_await eng::NextFrame{};
  if (request->isDone() && !request->hasError()) {
    // Unmarked before the callbacks, so one that asks for the name again is answered from memory
    // or starts a new download. Still marked, it would be queued as a waiter instead.
    SetAssetBundleLoadingSate(name, false);
    // Stays false when the bundle is null or reading it throws, so a transfer without error can
    // still be reported as a failure.
    bool stored = false;
    try {
      std::shared_ptr<eng::AssetBundle> bundle = request->assetBundle();
      if (bundle) {
        assetBundlesMemCache[name] = bundle;
        stored = true;
        eng::Log::Warning("loaded AssetBundle: " + url);
      } else {
        eng::Log::Error("Asset bundle for asset = " + name + " is null!");
      }
    } catch (const std::exception& e) {
      eng::Log::Exception(e);
    }
    eng::SafeCall(callback, name, stored);
    if (stored) onLoadAssetBundle.SafeInvoke(name);
    // An earlier callback may already have unloaded the bundle, as CheckCachedBundles does. A
    // waiter told true must still look the bundle up and handle finding none, as
    // LoadAssetFromBundles does.
    FinishWaiters(name, stored);
  } else {
    std::string error = request->isDone() ? request->error() : std::string("request not sent");
    eng::Log::Error("WWW download:" + error + " url= " + url);
    SetAssetBundleLoadingSate(name, false);
    eng::SafeCall(callback, name, false);
    FinishWaiters(name, false);
  }
  request->Release();
}

void AssetBundlesLoader::CheckCachedBundles(const std::vector<std::string>& names,
                                            std::function<void(bool allSucceeded)> callback) {
  // Each name once: a name given twice would otherwise complete twice and call back twice.
  std::vector<std::string> remaining;
  for (const auto& n : names)
    if (std::find(builtInTracks().begin(), builtInTracks().end(), n) == builtInTracks().end() &&
        std::find(remaining.begin(), remaining.end(), n) == remaining.end())
      remaining.push_back(n);
  // Nothing left to load counts as success, and the answer comes within the call.
  if (remaining.empty()) {
    eng::SafeCall(callback, true);
    return;
  }
  struct Check {
    std::vector<std::string> toLoad;
    bool anyFailed = false;
  };
  // Holds all the names before the first request, because a bundle in memory calls back at once.
  // With a in memory and b not, a's callback leaves b in toLoad and the final callback waits; a
  // list filled during the loop would run empty after a. The loop walks remaining, as toLoad
  // shrinks meanwhile.
  auto check = std::make_shared<Check>(Check{remaining, false});
  for (const auto& requested : remaining) {
    eng::Log::Info("CheckCachedBundles " + requested);
    LoadAssetBundle(requested, [this, check, requested, callback](const std::string& abName, bool success) {
      eng::Log::Info("CheckCachedBundles " + requested + " loaded! abName=" + abName);
      std::erase(check->toLoad, abName);
      // Also drops a bundle that was in memory before the check began; after a failed load there
      // is no entry and the call does nothing.
      UnloadAssetBundle(abName, false);
      if (!success) check->anyFailed = true;
      eng::Log::Info("CheckCachedBundles assetBundleNamesToLoad.Count=" + std::to_string(check->toLoad.size()));
      if (check->toLoad.empty()) eng::SafeCall(callback, !check->anyFailed);
    });
  }
}

void AssetBundlesLoader::UnloadAssetBundle(const std::string& assetName, bool total) {
  auto it = assetBundlesMemCache.find(assetName);
  if (it == assetBundlesMemCache.end()) return;
  // Erasing the entry destroys the map's pointer, so this copy keeps the bundle alive for Unload.
  // With the entry gone first, no later lookup can return an unloaded bundle.
  std::shared_ptr<eng::AssetBundle> bundle = it->second;
  assetBundlesMemCache.erase(it);
  if (bundle) bundle->Unload(total);
}

}  // namespace game
