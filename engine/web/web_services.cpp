/*
 * Builds the web parts in dependency order, the bundle cache before the HTTP client that shares
 * it, and pumps client, background queue and pinger in turn.
 */
#include "engine/web/web_services.h"

namespace eng {

WebServices::WebServices(WebServicesSettings settings, WebClock clock, std::unique_ptr<IPinger> pinger) {
  if (!settings.bundleCacheFolder.empty())
    bundleCache_ = std::make_shared<AssetBundleCache>(settings.bundleCacheFolder);
  http_ = std::make_unique<HttpClient>(settings.http, clock, bundleCache_);
  pinger_ = pinger ? std::move(pinger) : std::make_unique<IcmpPinger>(settings.ping, clock);
}

void WebServices::Pump() {
  http_->Pump();
  background_.Pump();
  pinger_->Pump();
}

}  // namespace eng
