#pragma once
// The desktop's ads: no network, no real advertiser. A shown ad is a countdown card that the
// user-interface layer draws over the game (read card() each frame); when the countdown ends a
// rewarded ad grants its reward and the card closes. The player may close the card earlier
// (CloseCard, the card's close button): a rewarded ad then grants nothing.
//
// What the card holds (the renderer draws it as a centred panel over a dimmed screen):
//   title   "Advertisement"
//   message rewarded: "Reward in N s", then "Reward earned"; interstitial: "Closes in N s"
//   close   rewarded before the reward: "Close (no reward)"; otherwise "Close"
//
// The mode can be set to leave every load unfilled or every show failing, to try the game's
// failure paths by hand. Threading as in ads_service.h; the countdown runs on the ad thread on
// the injected real clock (seconds), so tests drive it with a ManualClock.
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/clock.h"
#include "engine/platform/detail/ads_core.h"

namespace eng {

enum class DesktopAdMode {
  Available,     ///< loads succeed, shows run the card
  NoFill,        ///< every load fails with "No fill": ads are never ready
  DisplayFails,  ///< loads succeed, every show fails with "Display failed"
};

struct DesktopAdsSettings {
  float countdownSeconds = 5.0f;  ///< s of real time a card stays up
  DesktopAdMode mode = DesktopAdMode::Available;
};

/// What the user-interface layer draws while an ad shows.
struct AdCard {
  bool visible = false;
  AdFormat format = AdFormat::Rewarded;
  std::string placement;
  int secondsLeft = 0;  ///< whole seconds, rounded up
  bool rewardEarned = false;
  std::string title;
  std::string message;
  std::string closeLabel;
};

class DesktopAds final : public detail::AdsCore {
 public:
  static std::shared_ptr<DesktopAds> Create(DesktopAdsSettings settings = {},
                                            std::shared_ptr<RealClock> clock = std::make_shared<SteadyClock>());
  ~DesktopAds() override;

  /// Any thread; applies to later loads and shows.
  void SetMode(DesktopAdMode mode);
  /// A snapshot of the card; any thread.
  AdCard card() const;
  /// The player closes the card (main thread); nothing when no card shows.
  void CloseCard();

  DesktopAds(DesktopAdsSettings settings, std::shared_ptr<RealClock> clock);

 private:
  bool OnInitialize(const std::string& appKey, std::string& error) override;
  bool OnLoad(detail::AdRecord& ad, std::string& error) override;
  void OnShow(const std::shared_ptr<detail::AdRecord>& ad, const std::string& placement) override;
  void OnTick() override;
  bool TickWanted() const override { return showing_ != nullptr; }
  void Finish();
  void UpdateCard(double now);

  DesktopAdsSettings settings_;
  std::shared_ptr<RealClock> clock_;
  mutable std::mutex cardMutex_;
  AdCard card_;
  // Ad thread only.
  std::shared_ptr<detail::AdRecord> showing_;
  std::string placement_;
  double shownAt_ = 0;
  bool rewardGiven_ = false;
};

}  // namespace eng
