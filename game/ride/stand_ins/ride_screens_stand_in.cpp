/*
 * Records show, hide, popup and service calls as text lines and plays the panels' part in the
 * ride's flow. Showing the track loading panel subscribes to the track-loaded and race-start
 * events; either can lead to ContinueTrackLoading, which hides the panel, drops both subscriptions
 * and starts the countdown state. Popup callbacks are stored until a Close call runs them, so
 * whoever drives the screens decides when the ride goes on.
 */
#include "game/ride/stand_ins/ride_screens_stand_in.h"

#include <sstream>

#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/core/world.h"
#include "game/core/dependency_injector.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_manager.h"
#include "game/ride/ride_manager.h"

namespace game {
namespace {

constexpr std::string_view kTrackLoadingInfoPanel = "TrackLoadingInfoPanel";
constexpr std::string_view kMissionBriefPanel = "MissionBriefPanel";
// Lambdas cannot be compared, so fixed keys identify the handlers for Remove. The keys are shared
// by all instances: a second one showing the panel takes over the subscriptions.
const eng::HandlerKey kTrackLoadedKey = eng::HandlerKey::Of("TrackLoadingInfoPanel.OnTrackLoaded");
const eng::HandlerKey kRaceStartKey = eng::HandlerKey::Of("TrackLoadingInfoPanel.OnRaceStart");

Protocol* ServerProtocol() {
  eng::World* world = eng::World::currentOrNull();
  ServerManager* server = world ? world->FindObjectOfType<ServerManager>() : nullptr;
  return server ? &server->protocol() : nullptr;
}

}  // namespace

void RecordingRideScreens::Show(std::string_view panel) {
  calls.push_back("GUIManager.Show " + std::string(panel));
  active_.insert(std::string(panel));
  if (panel == kTrackLoadingInfoPanel) {
    // Removing first keeps a single subscription when the panel is shown twice, so one track load
    // is not handled twice.
    RideManager::onTrackLoaded.Remove(kTrackLoadedKey);
    RideManager::onTrackLoaded.Add(kTrackLoadedKey, [this] { OnTrackLoaded(); });
    if (Protocol* protocol = ServerProtocol()) {
      protocol->raceStartEvent().onGetResponce().Remove(kRaceStartKey);
      protocol->raceStartEvent().onGetResponce().Add(kRaceStartKey, [this](auto) { OnRaceStart(); });
    }
  }
}

void RecordingRideScreens::Hide(std::string_view panel) {
  calls.push_back("GUIManager.Hide " + std::string(panel));
  if (auto it = active_.find(panel); it != active_.end()) active_.erase(it);
  if (panel == kTrackLoadingInfoPanel) {
    RideManager::onTrackLoaded.Remove(kTrackLoadedKey);
    if (Protocol* protocol = ServerProtocol()) protocol->raceStartEvent().onGetResponce().Remove(kRaceStartKey);
  }
}

bool RecordingRideScreens::IsActive(std::string_view panel) const { return active_.contains(panel); }

void RecordingRideScreens::ShowMessage(const std::string& header, const std::string& message,
                                       std::function<void()> onClose) {
  calls.push_back("BasePopupPanel.ShowMessage " + header + " " + message);
  // Queued even when onClose is empty, so openMessages counts the message and it takes its own
  // CloseMessage call.
  messages_.push_back(std::move(onClose));
  active_.insert("BasePopupPanel");
}

void RecordingRideScreens::ShowRewardPanel(const EarnedRewardArgs& r, std::function<void()> onClose) {
  std::ostringstream line;
  line << "EarnedRewardPanel.ShowRewardPanel soft=" << r.softCurrency << " hard=" << r.hardCurrency
       << " car=" << r.carId << " bp=" << r.bpExp << " blueprint=" << r.isBlueprint
       << " membership=" << r.showMembership << " league=" << r.leagueUnlocked << " season=" << r.seasonReward
       << " premium=" << r.showBPPremium;
  calls.push_back(line.str());
  active_.insert("EarnedRewardPanel");
  rewardClose_ = std::move(onClose);
}

bool RecordingRideScreens::CloseMessage() {
  if (messages_.empty()) return false;
  // The entry is popped and the popup marked inactive before the callback runs, so a message shown
  // from inside it joins the queue and keeps the popup active. With two messages open, the first
  // close leaves the popup active and the second clears it.
  auto cb = std::move(messages_.front());
  messages_.pop_front();
  if (messages_.empty()) active_.erase("BasePopupPanel");
  if (cb) cb();
  return true;
}

bool RecordingRideScreens::CloseRewardPanel() {
  if (!active_.contains("EarnedRewardPanel")) return false;
  auto cb = std::move(rewardClose_);
  // A moved-from std::function has an unspecified state, and the test after the callback needs an
  // empty one to detect a newly stored callback.
  rewardClose_ = nullptr;
  if (cb) cb();
  // The callback may have shown the next reward; only a popup left without one is hidden.
  if (!rewardClose_) Hide("EarnedRewardPanel");
  return true;
}

void RecordingRideScreens::OnTrackLoaded() {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  // Without a GDManager the mode counts as TIME_ATTACK, which continues at once.
  RideMode mode = gd ? gd->lastSelectedRideMode() : RideMode::TIME_ATTACK;
  if (mode == RideMode::CAR_MISSION) {
    Show(kMissionBriefPanel);
    return;
  }
  // Returns with the panel still shown, so the race-start subscription stays in place and
  // OnRaceStart can continue later.
  if (mode == RideMode::MULTIPLAYER_DRIFT_KING) return;
  ContinueTrackLoading();
}

void RecordingRideScreens::CloseMissionBrief() {
  if (!IsActive(kMissionBriefPanel)) return;
  Hide(kMissionBriefPanel);
  ContinueTrackLoading();
}

void RecordingRideScreens::OnRaceStart() {
  if (IsActive(kTrackLoadingInfoPanel)) ContinueTrackLoading();
}

void RecordingRideScreens::ContinueTrackLoading() {
  // Hiding also drops both event handlers, so it happens even when no ride manager resolves.
  Hide(kTrackLoadingInfoPanel);
  if (RideManager* ride = DI::DependencyInjector::Resolve<RideManager>())
    ride->SetState(RideManager::RideState::startCountDown);
}

bool RecordingRideServices::IsTutorialModeActive() const {
  const TutorialManager* tutorial = DI::DependencyInjector::Resolve<TutorialManager>();
  // The conditional binds looser than &&, so a missing or unstarted manager falls back to the
  // field.
  return tutorial && tutorial->started() ? tutorial->IsTutorialModeActive() : tutorialModeActive;
}

void RecordingRideServices::TryLoadInterstitial(bool forced) {
  calls.push_back(std::string("AdsManager.TryLoadInterstitial ") + (forced ? "true" : "false"));
}

void RecordingRideServices::SendBattleConcedeRequest() { calls.push_back("battleConcedeRequest"); }

void RecordingRideServices::PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position,
                                        float volume) {
  calls.push_back("SoundManager.PlayOneShot");
  if (clip) eng::AudioSource::PlayClipAtPoint(std::move(clip), position, volume);
}

}  // namespace game
