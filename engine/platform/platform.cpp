/*
 * Holds one shared slot per platform service and hands out references to what is in it. A getter
 * fills an empty slot with the desktop version, a setter replaces the content, and Reset empties
 * them all. Code that wants its own implementation from the start must set it before the first
 * getter call, or the desktop version is built first.
 */
#include "engine/platform/platform.h"

#include "engine/core/services.h"

#include "engine/platform/desktop_ads.h"
#include "engine/platform/desktop_store.h"
#include "engine/platform/local_games_service.h"
#include "engine/platform/review_services.h"

namespace eng {

namespace {
struct Installed {
  std::shared_ptr<AdsService> ads;
  std::shared_ptr<StoreService> store;
  std::shared_ptr<GamesService> games;
  std::shared_ptr<ReviewService> review;
  std::shared_ptr<AnalyticsSink> analytics;
  std::shared_ptr<AttributionSink> attribution;
  std::shared_ptr<AddressOpener> addresses;
  std::shared_ptr<Clipboard> clipboard;
  std::shared_ptr<Quitter> quitter;
};

// A function-local static is built on first call, so the slots exist even if another file's static
// initialisation asks for a service.
Installed& S() {
  static Installed s;
  return s;
}

// make runs only while the slot is empty. The returned reference does not own the service: it is
// valid as long as the slot or another shared_ptr keeps the object alive.
template <class T, class Make>
T& Get(std::shared_ptr<T>& slot, Make make) {
  if (!slot) slot = make();
  return *slot;
}
}  // namespace

AdsService& Platform::ads() { return Get(S().ads, [] { return DesktopAds::Create(); }); }
std::shared_ptr<AdsService> Platform::sharedAds() {
  // Called for its effect: it fills the slot, so the pointer returned below is not null.
  ads();
  return S().ads;
}
StoreService& Platform::store() { return Get(S().store, [] { return std::make_shared<DesktopStore>(); }); }
GamesService& Platform::games() { return Get(S().games, [] { return std::make_shared<LocalGamesService>(); }); }
ReviewService& Platform::review() { return Get(S().review, [] { return std::make_shared<DesktopReview>(); }); }
AnalyticsSink& Platform::analytics() {
  return Get(S().analytics, [] { return std::make_shared<JsonLinesAnalytics>(); });
}
AttributionSink& Platform::attribution() {
  return Get(S().attribution, [] { return std::make_shared<JsonLinesAttribution>(); });
}
AddressOpener& Platform::addresses() {
  return Get(S().addresses, [] { return std::make_shared<XdgOpenAddressOpener>(); });
}
Clipboard& Platform::clipboard() { return Get(S().clipboard, [] { return std::make_shared<SystemClipboard>(); }); }
Quitter& Platform::quitter() { return Get(S().quitter, [] { return std::make_shared<WorldQuitter>(); }); }

// Each setter drops the slot's share of the old service. Passing null empties the slot, and the
// next getter call builds the desktop version again.
void Platform::SetAds(std::shared_ptr<AdsService> s) { S().ads = std::move(s); }
void Platform::SetStore(std::shared_ptr<StoreService> s) { S().store = std::move(s); }
void Platform::SetGames(std::shared_ptr<GamesService> s) { S().games = std::move(s); }
void Platform::SetReview(std::shared_ptr<ReviewService> s) { S().review = std::move(s); }
void Platform::SetAnalytics(std::shared_ptr<AnalyticsSink> s) { S().analytics = std::move(s); }
void Platform::SetAttribution(std::shared_ptr<AttributionSink> s) { S().attribution = std::move(s); }
void Platform::SetAddresses(std::shared_ptr<AddressOpener> s) { S().addresses = std::move(s); }
void Platform::SetClipboard(std::shared_ptr<Clipboard> s) { S().clipboard = std::move(s); }
void Platform::SetQuitter(std::shared_ptr<Quitter> s) { S().quitter = std::move(s); }

int Platform::Pump() {
  int n = 0;
  // Test the slots directly instead of calling the getters, which would create services nobody has
  // used. If the store ran 2 callbacks, the games service is unset and the review ran 1, the
  // result is 3.
  if (S().store) n += S().store->Pump();
  if (S().games) n += S().games->Pump();
  if (S().review) n += S().review->Pump();
  return n;
}

void Platform::Reset() { S() = Installed{}; }

}  // namespace eng

KV_JOIN_RESET("platform services", eng::ResetOrder::Engine, [] { eng::Platform::Reset(); });
