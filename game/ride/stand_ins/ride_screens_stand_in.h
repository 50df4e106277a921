#pragma once
// Recording stand-ins of the screens and of the other services the ride calls, until the panel
// registry and the ride panels are built. Every call is recorded as a line:
//   "GUIManager.Show <Panel>", "GUIManager.Hide <Panel>",
//   "BasePopupPanel.ShowMessage <header> <message>",
//   "EarnedRewardPanel.ShowRewardPanel soft=<n> hard=<n> car=<id> bp=<n> blueprint=<0|1>
//    membership=<0|1> league=<0|1> season=<0|1> premium=<0|1>"
// and the behaviour the ride needs of the panels is built in:
//   - TrackLoadingInfoPanel, while shown, listens to RideManager::onTrackLoaded: for CAR_MISSION it
//     shows MissionBriefPanel and continues when that closes (CloseMissionBrief), for
//     MULTIPLAYER_DRIFT_KING it waits, for every other mode it continues at once; the server's race
//     start (OnRaceStart, subscribed to the connection manager's "race_start_event" while the panel
//     is shown) continues too. Continuing hides the panel and sets the ride state
//     startCountDown.
//   - The message popup's button (CloseMessage) closes the oldest open message and runs its callback.
//   - The earned-reward popup's close button (CloseRewardPanel) runs its callback, then hides it.
// Main thread only.
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/ride/ride_neighbours.h"

namespace game {

class RecordingRideScreens final : public IRideScreens {
 public:
  std::vector<std::string> calls;

  void Show(std::string_view panel) override;
  void Hide(std::string_view panel) override;
  bool IsActive(std::string_view panel) const override;
  void ShowMessage(const std::string& header, const std::string& message, std::function<void()> onClose) override;
  void ShowRewardPanel(const EarnedRewardArgs& reward, std::function<void()> onClose) override;

  void CloseMissionBrief();
  void OnRaceStart();
  /// False when no message is open.
  bool CloseMessage();
  /// False when the reward popup is not open.
  bool CloseRewardPanel();
  int openMessages() const { return static_cast<int>(messages_.size()); }

 private:
  void OnTrackLoaded();
  void ContinueTrackLoading();

  std::set<std::string, std::less<>> active_;
  std::deque<std::function<void()>> messages_;
  std::function<void()> rewardClose_;
};

class RecordingRideServices final : public IRideServices {
 public:
  std::vector<std::string> calls;
  /// Answers while no tutorial manager has started; a started one answers itself.
  bool tutorialModeActive = false;

  bool IsTutorialModeActive() const override;
  void TryLoadInterstitial(bool forced) override;
  void SendBattleConcedeRequest() override;
  /// Records "SoundManager.PlayOneShot" and plays the clip through the engine's audio.
  void PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position, float volume) override;
};

}  // namespace game
