#pragma once
// What the seasons, daily-bonus and shop controllers need of the garage screens and
// the app's states, which other parts of the game own: whether the garage state is current, the
// garage canvas's "screens are up" event with its queue of one-shot actions, the daily-bonus
// calendar, the store screen's activity, the earned-reward popups of a season reward and of a
// coin pack, and the message popup of a refused in-app purchase. `GarageScreensStandIn` (garage_stand_in.h) records them for tests and until the
// garage canvas exists. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/online/protocol/protocol.h"

namespace game {

class IGarageScreens {
 public:
  virtual ~IGarageScreens() = default;

  /// Whether the app's current state is the garage state or one derived from it.
  virtual bool IsGarageStateCurrent() const = 0;
  /// Raised every time the garage screens are up (the garage canvas's garage-loaded event).
  virtual eng::Event<>& onGarageGUILoaded() = 0;
  /// Queues `action` to run once, the next time the garage screens are up.
  virtual void AddActionOnGarageGUILoaded(std::function<void()> action) = 0;

  /// Shows the daily-bonus calendar set up with that answer.
  virtual void ShowDailyBonusPanel(std::shared_ptr<Protocol::DailyBonusResultProxy> result) = 0;
  /// The earned-reward popup of a season reward: money granted and the granted cars' dictionary
  /// ids in order; `onClose` runs when the player closes it.
  virtual void ShowSeasonRewardPanel(int softMoney, int hardMoney, std::vector<int> carIds,
                                     std::function<void()> onClose) = 0;

  /// Whether the store screen is active.
  virtual bool IsStorePanelActive() const = 0;
  /// The earned-reward popup of a bought coin pack (soft money only, no callback).
  virtual void ShowShopRewardPanel(int softMoney) = 0;
  /// What a store purchase gave, as the server granted it: the money and cars in the earned-reward
  /// popup, then the opening of each chest.
  virtual void ShowStorePurchasePrizes(const Protocol::ProxyList<Protocol::PrizePartProxy>& parts) = 0;

  /// The message popup with these texts (already in the player's language) and an OK button.
  virtual void ShowMessagePopup(const std::string& header, const std::string& message) = 0;
};

}  // namespace game
