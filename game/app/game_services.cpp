#include "game/app/game_services.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/app/music_manager.h"
#include "game/core/utils_common.h"
#include "engine/ui/text.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/progress_adapters.h"
#include "game/progress/gd_manager.h"
#include "game/garage/chests/chest_opening_screens.h"
#include "game/progress/tutorial_manager.h"
#include "game/ride/ride_manager.h"

namespace game {

// ---- the ride's services ------------------------------------------------------------------

bool GameRideServices::IsTutorialModeActive() const {
  const TutorialManager* tutorial = DI::DependencyInjector::Resolve<TutorialManager>();
  return tutorial && tutorial->IsTutorialModeActive();
}

void GameRideServices::TryLoadInterstitial(bool forced) { AdsManager::TryLoadInterstitial(forced); }

void GameRideServices::SendBattleConcedeRequest() {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  if (!gd) {
    eng::Log::Error("SendBattleConcedeRequest: no game director");
    return;
  }
  // The answer handler captures nothing, so an answer that arrives late touches no object that may
  // be gone.
  gd->protocol().battleConcedeRequest().Request(
      Protocol::EmptyProxy::instance(),
      {eng::HandlerKey::Of("battle-concede"), [](std::shared_ptr<Protocol::EmptyProxy>) {
         eng::Log::Info("OnBattleConcedeResponce");
       }});
}

void GameRideServices::PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position,
                                   float volume) {
  // World and sound manager are looked up for each sound, so a scene change leaves no stale
  // pointer; if either is missing the clip is dropped without a log line.
  eng::World* world = eng::World::currentOrNull();
  if (SoundManager* sound = world ? world->FindObjectOfType<SoundManager>() : nullptr)
    sound->PlayOneShot(std::move(clip), position, volume);
}

// ---- the screens' services ------------------------------------------------------------------

class GameServices::Ads final : public IRewardedAds {
 public:
  bool IsAdvertismentReady() const override { return AdsManager::IsAdvertismentReady(); }
  void TryLoadRewardedAds() override { AdsManager::TryLoadRewardedAds(); }
};

class GameServices::Quit final : public IApplicationQuit {
 public:
  explicit Quit(GDManager& director) : director_(&director) {}
  // The reference is checked at each call, so quitting does nothing once the director is gone.
  void CloseApplication() override {
    if (GDManager* gd = director_.get()) gd->CloseApplication();
  }

 private:
  eng::Ref<GDManager> director_;
};

// Gives analytics plain values read at the moment of the call. With the director gone, the
// selected ids are -1 and the totals 0.
class GameServices::Analytics final : public IAnalyticsGame {
 public:
  explicit Analytics(GDManager& director) : director_(&director) {}
  int lastSelectedCarId() const override {
    GDManager* gd = director_.get();
    return gd ? gd->lastSelectedCarId() : -1;
  }
  int lastSelectedTrackId() const override {
    GDManager* gd = director_.get();
    return gd ? gd->lastSelectedTrackId() : -1;
  }
  int allTimeWins() const override {
    GDManager* gd = director_.get();
    return gd ? gd->userDataController()->allTimeWins : 0;
  }
  int allTimeMatches() const override {
    GDManager* gd = director_.get();
    return gd ? gd->userDataController()->allTimeMatches : 0;
  }
  std::optional<bool> IsTutorialModeActive() const override {
    const TutorialManager* tutorial = DI::DependencyInjector::Resolve<TutorialManager>();
    // No manager gives an empty optional, which keeps "unknown" apart from a definite false.
    if (!tutorial) return std::nullopt;
    return tutorial->IsTutorialModeActive();
  }
  double rideDurationFinalSeconds() const override {
    const RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
    // Converts the duration to fractional seconds, so 1500 ms becomes 1.5.
    return ride ? std::chrono::duration<double>(ride->rideDurationFinal).count() : 0.0;
  }
  int totalRideDP() const override {
    const RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
    return ride ? ride->totalRideDP() : 0;
  }

 private:
  eng::Ref<GDManager> director_;
};

namespace {
// One fixed key for the three forwarding handlers, so they can be removed by key without keeping a
// handle.
const eng::HandlerKey kAnalyticsForwardKey = eng::HandlerKey::Of("game-services-analytics");
}

GameServices* GameServices::Install(GDManager& director, const GameServicesSettings& settings) {
  // An existing component is reused, so the director's object carries at most one from here, but
  // InstallAll still runs again and replaces its adapters.
  GameServices* services = director.gameObject()->GetComponent<GameServices>();
  if (!services) services = director.gameObject()->AddComponent<GameServices>();
  services->InstallAll(director, settings);
  return services;
}

void GameServices::InstallAll(GDManager& director, const GameServicesSettings& settings) {
  if (!AdsManager::initialized()) {
    AdsManager::InitAdsSdk(eng::Platform::sharedAds(), settings.ads);
  }
  wallet_ = std::make_unique<UserDataWallet>(*director.userDataController());
  ads_ = std::make_unique<Ads>();
  quit_ = std::make_unique<Quit>(director);
  ride_ = std::make_unique<GameRideServices>();
  GuiNeighbours::SetWallet(wallet_.get());
  GuiNeighbours::SetAds(ads_.get());
  GuiNeighbours::SetQuit(quit_.get());
  RideNeighbours::SetServices(ride_.get());
  analytics_ = std::make_unique<Analytics>(director);
  AnalyticsNeighbours::SetGame(analytics_.get());
  // The managers' events reach analytics' own.
  RideManager::onStateChanged.Remove(kAnalyticsForwardKey);
  RideManager::onStateChanged.Add(kAnalyticsForwardKey, [](RideManager::RideState state) {
    AnalyticsNeighbours::onRideStateChanged().SafeInvoke(static_cast<AnalyticsRideState>(state));
  });
  AdsManager::onAdsShowed().Remove(kAnalyticsForwardKey);
  AdsManager::onAdsShowed().Add(kAnalyticsForwardKey, [](std::string placement) {
    AnalyticsNeighbours::onAdsShowed().SafeInvoke(placement);
  });
  AdsManager::onInterstitialOpened().Remove(kAnalyticsForwardKey);
  AdsManager::onInterstitialOpened().Add(kAnalyticsForwardKey,
                                         [] { AnalyticsNeighbours::onInterstitialOpened().SafeInvoke(); });
  director.SetProgressScreens(std::make_unique<GuiProgressScreens>(std::make_unique<ChestOpeningScreens>()));
  chestOpenings_ = std::make_unique<ChestPrizeOpenings>(director);
  GuiNeighbours::SetChestOpenings(chestOpenings_.get());
}

void GameServices::OnDestroy() {
  // Only what is still ours goes back to the stand-ins.
  if (&GuiNeighbours::wallet() == wallet_.get()) GuiNeighbours::SetWallet(nullptr);
  if (&GuiNeighbours::ads() == ads_.get()) GuiNeighbours::SetAds(nullptr);
  if (&GuiNeighbours::quit() == quit_.get()) GuiNeighbours::SetQuit(nullptr);
  if (&GuiNeighbours::chestOpenings() == chestOpenings_.get()) GuiNeighbours::SetChestOpenings(nullptr);
  if (&RideNeighbours::services() == ride_.get()) RideNeighbours::SetServices(nullptr);
  if (&AnalyticsNeighbours::game() == analytics_.get()) AnalyticsNeighbours::SetGame(nullptr);
  RideManager::onStateChanged.Remove(kAnalyticsForwardKey);
  AdsManager::onAdsShowed().Remove(kAnalyticsForwardKey);
  AdsManager::onInterstitialOpened().Remove(kAnalyticsForwardKey);
}

}  // namespace game
