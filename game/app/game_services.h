#pragma once
// `GameServices`: the real services behind the neighbour registries of the screens and the ride,
// installed by the start scene on the game director's object and removed with it:
//   - the wallet the screens' money checks read: the account's (`UserDataWallet`),
//   - rewarded ads: `AdsManager`, started here (`AdsManager::InitAdsSdk` on the platform's ads
//     service with the build's ad settings) unless it was started already,
//   - quitting: the director's `GDManager::CloseApplication`,
//   - the account controllers' screens: `GuiProgressScreens` (money checks through the screen
//     registry; chest openings on the chest-opening screen, one after the other),
//   - the chest openings of granted prizes: the director's chests controller (`ChestPrizeOpenings`),
//   - the ride's services (`GameRideServices`): the tutorial manager, the ads manager's
//     interstitial, the battle concede sent on the director's protocol and the one-shot sounds
//     of the sound manager,
//   - the start screens' login failure: the popup dialog with the failure's text and a button that
//     tries again (and the update button when the server asks for a newer client), until the
//     login-failed screen exists,
//   - analytics' view of the game: the director's selection, the account's wins and matches, the
//     tutorial manager and the ride manager's totals; the ride manager's state changes and the ads
//     manager's two events are passed on to analytics' events.
// What stays a stand-in is listed in docs/architecture.md with the screen that replaces it.
// Main thread only.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/analytics/analytics_neighbours.h"
#include "game/app/app_neighbours.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/progress/ads_manager.h"
#include "game/ride/ride_neighbours.h"

namespace game {

class GDManager;

/// The build's values of the services started here.
struct GameServicesSettings {
  /// The desktop build's app key and ad units (the desktop ads service shows its own cards).
  AdsSettings ads{"6b6f7276", "korvessarewarded", "korvessainterst1"};
};

/// The ride's services on the running game's managers, each found when it is called.
class GameRideServices final : public IRideServices {
 public:
  /// The tutorial manager's answer; false without one.
  bool IsTutorialModeActive() const override;
  void TryLoadInterstitial(bool forced) override;
  /// "battle_concede_request" with the empty payload on the director's protocol; the answer is
  /// only logged ("OnBattleConcedeResponce").
  void SendBattleConcedeRequest() override;
  /// The sound manager's one-shot (nothing plays without one, as with the sound off).
  void PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position, float volume) override;
};

class GameServices : public eng::Component {
 public:
  /// Adds the services to the director's object (once) and installs them.
  static GameServices* Install(GDManager& director, const GameServicesSettings& settings = {});

  void OnDestroy() override;

 private:
  class Ads;
  class Quit;
  class Analytics;
  void InstallAll(GDManager& director, const GameServicesSettings& settings);

  std::unique_ptr<IWallet> wallet_;
  std::unique_ptr<IRewardedAds> ads_;
  std::unique_ptr<IApplicationQuit> quit_;
  std::unique_ptr<IChestOpenings> chestOpenings_;
  std::unique_ptr<GameRideServices> ride_;
  std::unique_ptr<IAnalyticsGame> analytics_;
};

}  // namespace game
