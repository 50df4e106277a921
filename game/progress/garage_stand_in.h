#pragma once
// A recording stand-in of the garage screens (garage_neighbours.h) for tests and until the garage
// canvas exists. `GarageGUILoaded` plays the garage canvas coming up: the event first, then the
// one-shot actions queued before it (ones queued meanwhile wait for the next time). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/physics/extensions.h"
#include "game/progress/garage_neighbours.h"

namespace game {

class GarageScreensStandIn final : public IGarageScreens {
 public:
  struct SeasonReward {
    int softMoney = 0;
    int hardMoney = 0;
    std::vector<int> carIds;
    std::function<void()> onClose;
  };

  bool IsGarageStateCurrent() const override { return inGarage; }
  eng::Event<>& onGarageGUILoaded() override { return garageLoaded_; }
  void AddActionOnGarageGUILoaded(std::function<void()> action) override {
    if (action) queued_.push_back(std::move(action));
  }
  void ShowDailyBonusPanel(std::shared_ptr<Protocol::DailyBonusResultProxy> result) override {
    dailyBonusPanels.push_back(std::move(result));
  }
  void ShowSeasonRewardPanel(int softMoney, int hardMoney, std::vector<int> carIds,
                             std::function<void()> onClose) override {
    seasonRewards.push_back({softMoney, hardMoney, std::move(carIds), std::move(onClose)});
  }

  bool IsStorePanelActive() const override { return storeOpen; }
  void ShowShopRewardPanel(int softMoney) override { shopRewards.push_back(softMoney); }
  void ShowStorePurchasePrizes(const Protocol::ProxyList<Protocol::PrizePartProxy>& parts) override {
    storePurchasePrizes.push_back(parts);
  }
  void ShowMessagePopup(const std::string& header, const std::string& message) override {
    messages.push_back({header, message});
  }

  /// The garage screens come up: the app is in the garage, the event, then the queued actions.
  void GarageGUILoaded() {
    inGarage = true;
    Extensions::SafeCall(garageLoaded_);
    auto actions = std::move(queued_);
    queued_.clear();
    for (auto& action : actions) action();
  }
  std::size_t queuedActions() const { return queued_.size(); }

  bool inGarage = false;
  bool storeOpen = false;
  std::vector<int> shopRewards;
  struct Message {
    std::string header;
    std::string message;
    bool operator==(const Message&) const = default;
  };
  std::vector<Message> messages;
  std::vector<std::shared_ptr<Protocol::DailyBonusResultProxy>> dailyBonusPanels;
  std::vector<SeasonReward> seasonRewards;
  std::vector<Protocol::ProxyList<Protocol::PrizePartProxy>> storePurchasePrizes;

 private:
  eng::Event<> garageLoaded_;
  std::vector<std::function<void()>> queued_;
};

}  // namespace game
