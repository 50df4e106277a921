/*
 * Shows the track's name during loading and moves the ride on to its countdown. Enabling
 * subscribes to the track-loaded and race-start events, and disabling removes both handlers. The
 * selected mode decides which event leads to StartRace: directly after loading, through the
 * mission briefing, or on the server's message. These routes and the button all end in StartRace,
 * whose check of the ride state lets only the first one through.
 */
#include "game/gui/ride/track_loading_info_panel.h"

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/panel_names.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/mission_brief_panel.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_manager.h"

KV_COMPONENT(game::TrackLoadingInfoPanel, "TrackLoadingInfoPanel");

namespace game {
namespace {

// Each key identifies one handler, so the same constant must be used to add and to remove it.
const eng::HandlerKey kTrackLoadedKey = eng::HandlerKey::Of("TrackLoadingInfoPanel.OnTrackLoaded");
const eng::HandlerKey kRaceStartKey = eng::HandlerKey::Of("TrackLoadingInfoPanel.OnRaceStartEvent");

Protocol* ServerProtocol() {
  ServerManager* server = DI::DependencyInjector::Resolve<ServerManager>();
  return server ? &server->protocol() : nullptr;
}

RideMode SelectedMode() {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  // Without a GDManager the mode falls back to one that needs neither server nor briefing, so the
  // ride can still start.
  return gd ? gd->lastSelectedRideMode() : RideMode::TIME_ATTACK;
}

}  // namespace

std::string TrackLoadingInfoPanel::TrackName() const {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  DB* db = ExtensionsCommon::dbManager();
  // An unknown track or a missing manager leads to an empty name, and the callers then show their
  // text without it.
  const TrackMeta* track = gd && db ? db->GetTrackById(gd->lastSelectedTrackId()) : nullptr;
  return track ? track->name : std::string();
}

void TrackLoadingInfoPanel::OnEnable() {
  eng::Log::Info("TrackLoadingInfoPanel enabled");
  if (eng::GameObject* button = tapToContinueButton.get()) button->SetActive(false);
  if (!DI::DependencyInjector::Resolve<RideManager>()) eng::Log::Error("m_rideManager == null!");
  // Removing the key before adding it keeps a repeated enable from leaving two handlers for one
  // event.
  RideManager::onTrackLoaded.Remove(kTrackLoadedKey);
  // The handler captures this, so it must not outlive the panel's enabled time; OnDisable removes
  // it under the same key.
  RideManager::onTrackLoaded.Add(kTrackLoadedKey, [this] { OnTrackLoaded(); });
  if (eng::Text* text = trackNameText.get()) text->SetText("Loading Track: " + TrackName());
  eng::Log::Info("TrackLoadingInfoPanel listens for the race start");
  if (Protocol* protocol = ServerProtocol()) {
    protocol->raceStartEvent().onGetResponce().Remove(kRaceStartKey);
    protocol->raceStartEvent().onGetResponce().Add(kRaceStartKey, [this](auto) { StartRace(); });
  }
}

void TrackLoadingInfoPanel::OnDisable() {
  eng::Log::Info("TrackLoadingInfoPanel disabled");
  RideManager::onTrackLoaded.Remove(kTrackLoadedKey);
  if (Protocol* protocol = ServerProtocol()) protocol->raceStartEvent().onGetResponce().Remove(kRaceStartKey);
}

void TrackLoadingInfoPanel::OnTrackLoaded() {
  if (eng::Text* text = trackNameText.get()) text->SetText(ExtensionsCommon::TryFormat("{0}", TrackName()));
  const RideMode mode = SelectedMode();
  if (mode == RideMode::MULTIPLAYER_DRIFT_KING) return;  // the start waits for the server's race start
  if (mode == RideMode::CAR_MISSION) {
    GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
    GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
    if (MissionBriefPanel* brief = gui ? gui->Show<MissionBriefPanel>() : nullptr) {
      // The briefing may finish much later, so its callback holds a Ref and tests it before use
      // instead of relying on a raw this.
      eng::Ref<TrackLoadingInfoPanel> self(this);
      brief->SetupPanel(gd ? gd->lastSelectedMission : nullptr, [self] {
        if (TrackLoadingInfoPanel* panel = self.get()) panel->StartRace();
      });
      // Returning here leaves the start to the briefing's callback. If the briefing could not be
      // shown, control falls through to StartRace so that the mission does not stay on the loading
      // screen.
      return;
    }
    eng::Log::Error("TrackLoadingInfoPanel: no mission briefing; the ride starts at once");
  }
  StartRace();
}

void TrackLoadingInfoPanel::StartRace() {
  RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
  // Once the state has moved on from loading, further calls end here, so a late event or tap
  // cannot restart the countdown.
  if (!ride || ride->currentRideState() != RideManager::RideState::loading) {
    eng::Log::Warning("TrackLoadingInfoPanel.StartRace ignored: the ride is not loading");
    return;
  }
  Hide();
  ride->SetState(RideManager::RideState::startCountDown);
}

void TrackLoadingInfoPanel::OnTapToContinueButtonClick() {
  eng::Log::Info("OnTapToContinueButtonClick");
  // In the online mode a tap is only logged, since starting locally would run ahead of the
  // server's signal.
  if (SelectedMode() != RideMode::MULTIPLAYER_DRIFT_KING) StartRace();
}

}  // namespace game
