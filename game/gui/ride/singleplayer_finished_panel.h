#pragma once
// `SingleplayerFinishedPanel`: the result screen of car missions, of the online grind and of
// online free roam, shown by the ride-mode controller when the ride finishes. It shows the car
// (name, rarity, level and a rendered picture) and the track, and per mode:
//   - car mission: the outcome title, the mission's tasks, the reward the server answers to
//     "mission_complete_request" (sent by the controller) and, for a completed mission, the video
//     bonus offer ("mission_ad_bonus_request"); the next-mission button follows availability;
//   - grind: the player's drift points and best combo from the battle reward, its money and the
//     video bonus offer ("grind_ad_bonus_request"); retry asks the server for a new grind battle;
//   - free roam: the ride's drift points and best combo and the loot won as cells; no retry, no
//     video offer and no mission reward.
// The screen sends no result and grants nothing: the game director applies every answer to the
// account and shows the reward popup; the screen only marks the bonus as received. Leaving shows
// a ready interstitial first, unless a video was watched here or the tutorial runs.
// Main thread only.
#include <memory>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/content/car_mission_meta.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class GameObject;
class RawImage;
class Text;
}  // namespace eng

namespace game {

class SingleplayerFinishedPanel : public BaseGUIPanel {
 public:
  SingleplayerFinishedPanel() {
    canReceiveGlobalBackButtonClick = true;
    selectDefaultOnShow = false;
  }
  /// Where the car's picture is taken, far from the track.
  static inline const eng::Vector3 kCarRendererPosition{100, -100, 0};
  /// Real seconds after the mission reward before the next-mission button is checked again (the
  /// director records the completed mission first).
  static constexpr float kNextMissionRecheckDelay = 0.01f;

  eng::Ref<eng::Text> carNameText, carLevelText, carRarityText, trackNameText;
  eng::Ref<eng::Text> headerText;
  eng::Ref<eng::GameObject> headerMissionCompletedBack, headerMissionFailedBack;
  eng::Ref<eng::GameObject> raceResultsPanel;
  eng::Ref<eng::Text> driftPointsText, maxComboText;
  eng::Ref<eng::GameObject> conditionsPanel;
  eng::Ref<eng::Text> conditionsText;
  eng::Ref<eng::GameObject> missionRewardPanel;
  eng::Ref<eng::GameObject> softMoneyRewardPanel, hardMoneyRewardPanel;
  eng::Ref<eng::Text> softMoneyRewardValText, hardMoneyRewardValText;
  eng::Ref<eng::GameObject> adsRewardPanel, adsRewardActivePanel, adsRewardReceivedPanel;
  eng::Ref<eng::Text> adsRewardSoftMoneyValText, adsRewardHardMoneyValText;
  eng::Ref<eng::GameObject> freeroamRewardPanel, freeroamRewardContentParent;
  /// The loot cell copied per reward (a ChestLootGUIItem), hidden.
  eng::Ref<eng::GameObject> lootCellTemplate;
  eng::Ref<eng::RawImage> carIconRawImage;
  eng::Ref<eng::GameObject> retryButtonGO, nextButtonGO;

  void Show() override;
  void OnDisable() override;

  void OnBackButtonClick();
  void OnGlobalBackButtonClick() override { OnBackButtonClick(); }
  void OnRetryButtonClick();
  void OnNextMissionButtonClick();
  void OnShowAdButtonClick();

  /// The mission after the one just played; null after the last one or outside car missions.
  const CarMissionMeta* nextMission() const { return nextMission_; }
  bool rewardedVideoWasShowed() const { return rewardedVideoWasShowed_; }
  /// The loot cells made for the free-roam reward, in order.
  const std::vector<eng::Ref<eng::GameObject>>& lootCells() const { return lootCells_; }

  template <class V>
  static void Fields(V& v);

 private:
  void UpdateControls();
  void UpdateRewardControls(int soft, int hard);
  void UpdateNextMissionButton();
  void FillGrindResults();
  void FillFreeroamResults();
  void AddLootCell(int type, int value);
  void ShowVideoAdBonusReceivedPanel();
  void HideAdsRewardPanel();
  void GetRewardForVideoFromServer();
  void MissionCompleteRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy> reward);
  void MissionAdBonusRequest_onGetResponce(std::shared_ptr<Protocol::MissionRewardProxy> reward);
  void RemoveAnswerHandlers();
  void LeaveRide();

  const CarMissionMeta* nextMission_ = nullptr;
  bool rewardedVideoWasShowed_ = false;
  eng::Ref<eng::GameObject> pictureHolder_;
  std::vector<eng::Ref<eng::GameObject>> lootCells_;
};

template <class V>
void SingleplayerFinishedPanel::Fields(V& v) {
  using P = SingleplayerFinishedPanel;
  eng::ReflectBase<BaseGUIPanel>(v);
  v("carNameText", &P::carNameText);
  v("carLevelText", &P::carLevelText);
  v("carRarityText", &P::carRarityText);
  v("trackNameText", &P::trackNameText);
  v("headerText", &P::headerText);
  v("headerMissionCompletedBack", &P::headerMissionCompletedBack);
  v("headerMissionFailedBack", &P::headerMissionFailedBack);
  v("raceResultsPanel", &P::raceResultsPanel);
  v("driftPointsText", &P::driftPointsText);
  v("maxComboText", &P::maxComboText);
  v("conditionsPanel", &P::conditionsPanel);
  v("conditionsText", &P::conditionsText);
  v("missionRewardPanel", &P::missionRewardPanel);
  v("softMoneyRewardPanel", &P::softMoneyRewardPanel);
  v("hardMoneyRewardPanel", &P::hardMoneyRewardPanel);
  v("softMoneyRewardValText", &P::softMoneyRewardValText);
  v("hardMoneyRewardValText", &P::hardMoneyRewardValText);
  v("adsRewardPanel", &P::adsRewardPanel);
  v("adsRewardActivePanel", &P::adsRewardActivePanel);
  v("adsRewardReceivedPanel", &P::adsRewardReceivedPanel);
  v("adsRewardSoftMoneyValText", &P::adsRewardSoftMoneyValText);
  v("adsRewardHardMoneyValText", &P::adsRewardHardMoneyValText);
  v("freeroamRewardPanel", &P::freeroamRewardPanel);
  v("freeroamRewardContentParent", &P::freeroamRewardContentParent);
  v("lootCellTemplate", &P::lootCellTemplate);
  v("carIconRawImage", &P::carIconRawImage);
  v("retryButtonGO", &P::retryButtonGO);
  v("nextButtonGO", &P::nextButtonGO);
}

}  // namespace game
