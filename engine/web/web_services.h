#pragma once
// The engine's web services in one place, with the one per-frame hook the frame loop calls:
// the HTTP client, the asset bundle download cache, the background queue for bundle and asset
// loads, and the pinger.
#include <filesystem>
#include <memory>

#include "engine/web/background_queue.h"
#include "engine/web/bundle_cache.h"
#include "engine/web/http_client.h"
#include "engine/web/icmp_pinger.h"
#include "engine/web/pinger.h"

namespace eng {

struct WebServicesSettings {
  HttpClientSettings http;
  /// Folder of the asset bundle download cache; empty runs without one.
  std::filesystem::path bundleCacheFolder;
  IcmpPingerSettings ping;
};

class WebServices {
 public:
  /// `pinger` replaces the ICMP pinger (tests pass a FakePinger).
  explicit WebServices(WebServicesSettings settings, WebClock clock = SteadyWebClock(),
                       std::unique_ptr<IPinger> pinger = nullptr);

  HttpClient& http() { return *http_; }
  BackgroundQueue& background() { return background_; }
  IPinger& pinger() { return *pinger_; }
  /// Null when the settings name no cache folder.
  const std::shared_ptr<AssetBundleCache>& bundleCache() const { return bundleCache_; }

  /// Completes whatever finished since the last frame: requests, loads, pings. Main thread.
  void Pump();

 private:
  std::shared_ptr<AssetBundleCache> bundleCache_;
  std::unique_ptr<HttpClient> http_;
  BackgroundQueue background_;
  std::unique_ptr<IPinger> pinger_;
};

}  // namespace eng
