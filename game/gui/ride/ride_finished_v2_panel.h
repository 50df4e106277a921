#pragma once
// `RideFinishedV2Panel`: the online duel's result screen, shown by the duel's ride-mode controller
// once the server's battle reward has ended the ride (the reward is applied to the account before).
// It shows the league and track, the cup of a win or a loss, the winner's and the loser's rows (name,
// best combo, drift points, rating change), the coins (and chest) won, and the video bonus whose
// multiplier the player stops the gauge on (TahoRewardSubpanel). A watched video sends
// "multiplayer_ad_bonus_request" with the multiplier; the game director applies the answer. Leaving
// shows an interstitial first unless a video was watched here, the tutorial runs or none is ready.
//
// A player entry or result missing from the battle's payload leaves its row empty and is logged.
// Main thread only.
#include <memory>

#include "engine/core/object.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class Button;
class GameObject;
class RawImage;
class Text;
}  // namespace eng

namespace game {

class ScaleAnimation;
class TahoRewardSubpanel;

class RideFinishedV2Panel : public BaseGUIPanel {
 public:
  RideFinishedV2Panel() {
    canReceiveGlobalBackButtonClick = true;
    selectDefaultOnShow = false;
  }
  /// Real seconds between the bonus button and the video.
  static constexpr float kVideoDelay = 0.2f;
  static constexpr float kRateUsDelay = 0.5f;

  eng::Ref<eng::Text> trackAndLeagueName;
  eng::Ref<eng::GameObject> goldenCupGroupGO, silverCupGroupGO;
  eng::Ref<eng::Text> winnerName, winnerCombo, winnerDriftPoints, winnerDeltaRating;
  eng::Ref<eng::Text> loserName, loserCombo, loserDriftPoints, loserDeltaRating;
  eng::Ref<eng::GameObject> rewardPanelGO, rewardChestAvailablePanel, rewardNoChestPanel;
  eng::Ref<eng::RawImage> rewardChestIcon;
  eng::Ref<eng::Text> rewardChestAddCoins, rewardNoChestAddCoins;
  eng::Ref<eng::Button> addBonusButton;
  eng::Ref<eng::Text> addBonusRewardText, addBonusAddCoins, addBonusAddGems;
  /// The bonus button's pulse while the video can be asked for.
  eng::Ref<ScaleAnimation> addIconAnimation;
  eng::Ref<TahoRewardSubpanel> tahoRewardSubpanel;

  void Show() override;
  void Update() override;
  void OnDisable() override;
  void OnCloseButtonClick();
  void OnGlobalBackButtonClick() override { OnCloseButtonClick(); }
  void OnAdBonusButtonClick();

  bool playerWon() const { return playerWon_; }
  bool rewardedVideoWasShowed() const { return rewardedVideoWasShowed_; }
  /// "+15", "-12", "0".
  static std::string RatingText(int ratingDelta);
  /// "<size=70>2X</size> REWARD" for the percent 100, "2.5X" for 150.
  static std::string MultiplierText(int softPercent);

  template <class V>
  static void Fields(V& v);

 private:
  void UpdateChestRewardPanel();
  void LeaveRide();

  std::shared_ptr<Protocol::PlayerInfoProxy> enemyInfo_;
  std::shared_ptr<Protocol::BattleRewardProxy> battleRewardProxy_;
  bool playerWon_ = false;
  bool rewardedVideoWasShowed_ = false;
};

template <class V>
void RideFinishedV2Panel::Fields(V& v) {
  using P = RideFinishedV2Panel;
  eng::ReflectBase<BaseGUIPanel>(v);
  v("trackAndLeagueName", &P::trackAndLeagueName);
  v("goldenCupGroupGO", &P::goldenCupGroupGO);
  v("silverCupGroupGO", &P::silverCupGroupGO);
  v("winnerName", &P::winnerName);
  v("winnerCombo", &P::winnerCombo);
  v("winnerDriftPoints", &P::winnerDriftPoints);
  v("winnerDeltaRating", &P::winnerDeltaRating);
  v("loserName", &P::loserName);
  v("loserCombo", &P::loserCombo);
  v("loserDriftPoints", &P::loserDriftPoints);
  v("loserDeltaRating", &P::loserDeltaRating);
  v("rewardPanelGO", &P::rewardPanelGO);
  v("rewardChestAvailablePanel", &P::rewardChestAvailablePanel);
  v("rewardNoChestPanel", &P::rewardNoChestPanel);
  v("rewardChestIcon", &P::rewardChestIcon);
  v("rewardChestAddCoins", &P::rewardChestAddCoins);
  v("rewardNoChestAddCoins", &P::rewardNoChestAddCoins);
  v("addBonusButton", &P::addBonusButton);
  v("addBonusRewardText", &P::addBonusRewardText);
  v("addBonusAddCoins", &P::addBonusAddCoins);
  v("addBonusAddGems", &P::addBonusAddGems);
  v("addIconAnimation", &P::addIconAnimation);
  v("tahoRewardSubpanel", &P::tahoRewardSubpanel);
}

}  // namespace game
