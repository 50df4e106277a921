#pragma once
// The platform services the game talks to, one of each, replaceable (tests install the scripted
// fakes). Unset services are the desktop versions, created on first use. Reset() returns every
// service to its unset state; it joins the one services reset (engine/core/services.h).
//
// PlatformSystem joins the frame in the web phase: at each frame start it pumps the services that
// answer on the main thread (store, games service, review prompt). Ads answer on their own thread
// and are not pumped. Main thread only.
#include <memory>

#include "engine/core/world.h"
#include "engine/platform/address_opener.h"
#include "engine/platform/ads_service.h"
#include "engine/platform/analytics.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/games_service.h"
#include "engine/platform/review_service.h"
#include "engine/platform/store_service.h"

namespace eng {

class Platform {
 public:
  static AdsService& ads();
  /// The same ads service, shared with a holder that keeps it past a later SetAds.
  static std::shared_ptr<AdsService> sharedAds();
  static StoreService& store();
  static GamesService& games();
  static ReviewService& review();
  static AnalyticsSink& analytics();
  static AttributionSink& attribution();
  static AddressOpener& addresses();
  static Clipboard& clipboard();
  static Quitter& quitter();

  static void SetAds(std::shared_ptr<AdsService> s);
  static void SetStore(std::shared_ptr<StoreService> s);
  static void SetGames(std::shared_ptr<GamesService> s);
  static void SetReview(std::shared_ptr<ReviewService> s);
  static void SetAnalytics(std::shared_ptr<AnalyticsSink> s);
  static void SetAttribution(std::shared_ptr<AttributionSink> s);
  static void SetAddresses(std::shared_ptr<AddressOpener> s);
  static void SetClipboard(std::shared_ptr<Clipboard> s);
  static void SetQuitter(std::shared_ptr<Quitter> s);

  /// Delivers the main-thread answers of the services set or created so far; returns how many ran.
  static int Pump();
  static void Reset();
};

class PlatformSystem final : public WorldSystem {
 public:
  PlatformSystem() : WorldSystem(SystemPhase::Web) {}
  void OnFrameStart() override { Platform::Pump(); }
};

}  // namespace eng
