#include "game/gui/ride/ride_top_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/data/number_format.h"
#include "engine/data/text_format.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/panel_names.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/online/battle/server_battle_manager.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/engine.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/utils.h"
#include "game/physics/wheel.h"
#include "game/progress/gd_manager.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/input_manager.h"
#include "game/ride/ride_manager.h"
#include "game/ride/ride_mode_base_controller.h"
#include "game/ride/ride_mode_controllers.h"
#include "game/ride/ride_mode_multiplayer_controllers.h"
#include "game/ride/ride_neighbours.h"

namespace game {
namespace {

constexpr std::string_view kPauseMenu = "RidePauseMenuPanel";
// A developer screen: its template comes with the developer tools (game/devtools/tuning), which
// declare the name.
constexpr std::string_view kDrivingTuningPanel = "DrivingTuningPanel";
constexpr std::string_view kRideCheatsPanel = "RideCheatsPanel";
KV_PANEL_NAMES(kTopPanelScreens, "RideTopPanel", kPauseMenu);

constexpr eng::Color kZoneGreen{0, 1, 0, 1};

// May return null, so callers check the result before they use it.
template <class T>
T* Get() {
  return DI::DependencyInjector::Resolve<T>();
}

// Skips empty references and objects already in the wanted state, so Update can call it each frame
// without toggling anything anew.
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go && go->activeSelf() != active) go->SetActive(active);
}

// The same for a reference to a component: it switches the whole object the component sits on, not
// just the component.
template <class T>
void SetActive(const eng::Ref<T>& c, bool active) {
  if (c && c->gameObject()->activeSelf() != active) c->gameObject()->SetActive(active);
}

void SetText(const eng::Ref<eng::Text>& t, std::string text) {
  if (t) t->SetText(std::move(text));
}

// The pointer leads into the server manager, so callers fetch it afresh each time and do not keep
// it.
Protocol* ServerProtocol() {
  ServerManager* server = Get<ServerManager>();
  return server ? &server->protocol() : nullptr;
}

// Without a director the mode counts as TIME_ATTACK, as in the pause menu.
RideMode CurrentMode() {
  GDManager* gd = Get<GDManager>();
  return gd ? gd->lastSelectedRideMode() : RideMode::TIME_ATTACK;
}

// A fixed key, shared by every instance of the panel, while the drift subscription's key contains
// `this`. A second panel subscribing to drops would replace the first one's handler.
const eng::HandlerKey kDropKey = eng::HandlerKey::Of("RideTopPanel.OnTrackDropRemoved");

}  // namespace

// --- formats ------------------------------------------------------------------------------------

std::string RideTopPanel::FormatTimeLeft(float seconds) {
  // The cast cuts off the fraction, so the seconds keep everything past the whole minutes: 83.456
  // gives 1 minute and 23.456 seconds, shown as 01:23.456.
  const int minutes = int(seconds) / 60;
  const float rest = seconds - 60.0f * float(minutes);
  return eng::Format("{0:00.}:{1:00.000}", minutes, rest);
}

std::string RideTopPanel::FormatDriftAngle(float degrees) { return eng::FormatNumber(degrees, "00.00"); }

// --- buttons ------------------------------------------------------------------------------------

void RideTopPanel::OnPauseButtonClick() { RideNeighbours::screens().Show(kPauseMenu); }

void RideTopPanel::OnSwitchCameraButtonClick() { CamerasManager::ActivateNextCamera(); }

// Puts the car back with RespawnOnTrack, whereas the pause menu's respawn button uses
// RespawnOnStartPoint.
void RideTopPanel::OnRespawnButtonClick() {
  RideManager* ride = Get<RideManager>();
  MainVehicleScript* car = ride ? ride->playerMainVehicleScript() : nullptr;
  if (car) car->RespawnOnTrack();
}

void RideTopPanel::OnHideAllGUIButtonClick() {
  if (GUIManager* gui = Get<GUIManager>()) gui->HideOrUnhideAllGUI();
}

void RideTopPanel::OnToGarageButtonClick() {
  if (RideManager* ride = Get<RideManager>()) ride->ExitFromRaceToGarage();
}

void RideTopPanel::OnCheatsTuningButtonClick() {
  // Checked here as well as in ProcessCheatsControls, so a click does nothing unless the developer
  // switch is on, whatever state the button is in.
  if (!DeveloperSwitch::enabled()) return;
  RideNeighbours::screens().Show(kDrivingTuningPanel);
}

void RideTopPanel::OnCheatsButtonClick() {
  if (!DeveloperSwitch::enabled()) return;
  RideNeighbours::screens().Show(kRideCheatsPanel);
}

// --- set-up -------------------------------------------------------------------------------------

bool RideTopPanel::NeedToCheckConnectionErrorIndicator() const {
  const RideMode mode = CurrentMode();
  return mode == RideMode::GRIND || mode == RideMode::MULTIPLAYER_DRIFT_KING || mode == RideMode::MULTIPLAYER_FREEROAM;
}

void RideTopPanel::SubscribeDriftState() {
  // Ends any earlier subscription first, because the ride, and with it the scorer, may have
  // changed since the panel was last enabled.
  UnsubscribeDriftState();
  RideManager* ride = Get<RideManager>();
  DriftPointsController* dp = ride ? ride->driftPointsController() : nullptr;
  if (!dp) return;
  const eng::HandlerKey key = eng::HandlerKey::Of(1, this);
  dp->onDriftStateChanged.Remove(key);
  // The handler holds a bare `this`, so it has to be removed before the panel goes away; OnDisable
  // does that.
  dp->onDriftStateChanged.Add(key, [this](DriftPointsController::DriftState s, const DriftPointsController::DriftPointsHolder* d) {
    OnDriftStateChanged(s, d);
  });
  subscribedDrift_ = dp;
}

// Asks IsCached before resolving, so that ending a subscription does not resolve a ride manager
// that is not there.
void RideTopPanel::UnsubscribeDriftState() {
  // The scorer goes with the ride manager; only a living one is still subscribed.
  RideManager* ride = DI::DependencyInjector::IsCached<RideManager>() ? Get<RideManager>() : nullptr;
  // The stored pointer is followed only if the living ride manager still names the same scorer.
  // Otherwise the scorer may already be destroyed, and the pointer is just cleared.
  if (subscribedDrift_ && ride && ride->driftPointsController() == subscribedDrift_)
    subscribedDrift_->onDriftStateChanged.Remove(eng::HandlerKey::Of(1, this));
  subscribedDrift_ = nullptr;
}

void RideTopPanel::UnsubscribeDrops() {
  // The flag is set only by a freeroam set-up, so in other modes the server protocol is not
  // touched.
  if (!subscribedDrops_) return;
  if (Protocol* p = ServerProtocol()) p->onTrackDropRemovedEvent().onGetResponce().Remove(kDropKey);
  subscribedDrops_ = false;
}

void RideTopPanel::OnEnable() {
  // 1.
  DI::DependencyInjector::MakeDependenciesInjected(this);
  SubscribeDriftState();
  RideManager* ride = Get<RideManager>();
  GDManager* gd = Get<GDManager>();
  const RideMode mode = CurrentMode();
  // 2.
  SetActive(currentDriftPanelGO, false);
  SetText(speedValText, "0");
  if (rectTahometr) tahometrMaxWidth_ = rectTahometr->sizeDelta().x;
  // 3.
  SetActive(timeLeftValText, (ride && ride->isRideTimeLimited()) || mode == RideMode::MULTIPLAYER_FREEROAM);
  // 4.
  rideModeBase_ = ride ? ride->rideModeController() : nullptr;
  // The cast gives null for a null controller or one of another type, so these pointers also tell
  // which kind of ride is running. Update relies on that for the last-lap text.
  rideModeDK_ = dynamic_cast<RideModeDriftKingController*>(rideModeBase_);
  rideModeMDK_ = dynamic_cast<RideModeMultiplayerDriftKingController*>(rideModeBase_);
  // 5.
  if (!dpActivValTextStartColor_ && dpActivValText) dpActivValTextStartColor_ = dpActivValText->color();
  // 6.
  SetActive(clippingZoneSubpanel, false);
  SetActive(wrongWaySubpanel, false);
  SetActive(wrongWayTutorialSubpanel, false);
  SetActive(cheatsControlsSubpanel, false);
  SetActive(connectionErrorIndicatorGO, false);
  SetActive(respawnButtonGO, false);
  // 7.
  SetupDriftPointsProviders();
  // 8.
  SetActive(lastLapDPValueText, gd && gd->lastSelectedIsTraningRide());
  // 9.
  OnDriftStateChanged(ride && ride->driftPointsController() ? ride->driftPointsController()->currentDriftState
                                                             : DriftPointsController::DriftState::NONE,
                      nullptr);
  // 10.
  SetText(currentRideModeText, std::string(eng::EnumToString(mode)));
  // 11.
  SetActive(pickupRadarSubpanelGO, mode == RideMode::MULTIPLAYER_FREEROAM);
  SetActive(missionTasksSubpanelGO, mode == RideMode::CAR_MISSION);
  // 12.
  if (mode == RideMode::MULTIPLAYER_FREEROAM) {
    // Freeroam uses the time-left widget to show the number of players, so its caption changes
    // too. The other branch sets the usual caption again, because the same panel may be enabled
    // for another mode later.
    if (timeLeftTextLoc) timeLeftTextLoc->SetKey("ridetop_players");
    if (Protocol* p = ServerProtocol()) {
      // Removing the key first keeps a repeated enable from leaving two handlers, which would
      // report each pickup twice.
      p->onTrackDropRemovedEvent().onGetResponce().Remove(kDropKey);
      p->onTrackDropRemovedEvent().onGetResponce().Add(kDropKey, [this](auto drop) { OnTrackDropRemoved(drop); });
      subscribedDrops_ = true;
    }
  } else if (timeLeftTextLoc) {
    timeLeftTextLoc->SetKey("ridetop_time_left");
  }
  // 13.
  SetText(pickedUpInfoText, "");
  SetActive(cheatsControlsSubpanel, false);
  SetActive(cheatsTuningButton, false);
}

void RideTopPanel::OnDisable() {
  UnsubscribeDriftState();
  UnsubscribeDrops();
  // Cancels a pending clearing of the pickup text so that it does not fire on a disabled panel.
  // OnEnable empties the text anyway.
  TimeHelper::RemoveCallback(this, &RideTopPanel::ClearPickedUpInfoText);
}

void RideTopPanel::SetupDriftPointsProviders() {
  RideManager* ride = Get<RideManager>();
  // The opponent is the first car in the list that is not the player's own. With no such car it
  // stays null and no second score is shown.
  opponentMainVehicle_ = nullptr;
  if (ride)
    for (const auto& car : ride->allVehicles())
      if (car && !car->isYou()) {
        opponentMainVehicle_ = car.get();
        break;
      }
  // Looks the ride manager up at each call instead of keeping a pointer to it, and counts 0 points
  // while there is none.
  firstDPProvider_ = [] {
    RideManager* r = Get<RideManager>();
    return r ? r->totalRideDPForGUI() : 0;
  };
  // Reset before the mode check, so that a duel's opponent does not linger in the total of a later
  // ride.
  secondDPProvider_ = nullptr;
  if (CurrentMode() == RideMode::MULTIPLAYER_DRIFT_KING && opponentMainVehicle_) {
    // The provider keeps its own reference and tests it at each call, so a car that has gone
    // counts as 0 points.
    eng::Ref<MainVehicleScript> opponent = opponentMainVehicle_;
    secondDPProvider_ = [opponent] { return opponent ? opponent->enemyDriftPoints() : 0; };
  }
}

// Right alignment goes with a visible multiplier beside the points; without one the points are
// centred.
void RideTopPanel::SetMiddleAlignment(bool right) {
  if (dpActivValText) dpActivValText->alignment = right ? eng::TextAnchor::MiddleRight : eng::TextAnchor::MiddleCenter;
}

// Shows the part of the drift panel that fits the state. The second argument is ignored, which
// lets OnEnable call this directly with null to match the state the ride is already in.
void RideTopPanel::OnDriftStateChanged(DriftPointsController::DriftState state,
                                       const DriftPointsController::DriftPointsHolder*) {
  using S = DriftPointsController::DriftState;
  switch (state) {
    case S::NONE:
      SetActive(currentDriftPanelGO, false);
      break;
    case S::PREDRIFT:
      SetActive(currentDriftPanelGO, true);
      SetText(driftText, ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("ride_gogogo")));
      SetActive(multPanelGO, false);
      // Before the drift counts there is only the prompt: the points text is disabled here and
      // enabled again on DRIFT.
      if (dpActivValText) dpActivValText->SetEnabled(false);
      break;
    case S::DRIFT: {
      SetActive(currentDriftPanelGO, true);
      SetText(driftText, ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("ride_drift")));
      if (dpActivValText) dpActivValText->SetEnabled(true);
      RideManager* ride = Get<RideManager>();
      const DriftPointsController* dp = ride ? ride->driftPointsController() : nullptr;
      // ProcessRunningDrift changes the alignment only when the multiplier panel appears or
      // disappears, so a drift that starts with the panel already in its right state needs it set
      // here.
      SetMiddleAlignment(dp && dp->activeDP.mult > 1);
      break;
    }
  }
}

// --- every frame --------------------------------------------------------------------------------

void RideTopPanel::Update() {
  RideManager* ride = Get<RideManager>();
  // Outside the riding state nothing below runs: the readouts keep their last values, and the
  // camera and developer keys have no effect here.
  if (!ride || ride->currentRideState() != RideManager::RideState::riding || !ride->driftPointsController()) return;
  // 1.
  const DriftPointsController& dp = *ride->driftPointsController();
  GDManager* gd = Get<GDManager>();
  const RideMode mode = CurrentMode();
  BaseVehicle* car = ride->playerVehicleInst();
  // 2.
  if (firstDPProvider_) {
    // Shows the player's points alone, or both scores in a duel, such as "1200 | 950".
    std::string total = std::to_string(firstDPProvider_());
    if (secondDPProvider_) total += " | " + std::to_string(secondDPProvider_());
    SetText(dpTotalValText, std::move(total));
  }
  // 3.
  if (NeedToCheckConnectionErrorIndicator()) {
    ServerBattleManager* battle = Get<ServerBattleManager>();
    SetActive(connectionErrorIndicatorGO, battle && battle->isConnectionInterrupted());
  }
  // 4.
  if (gd && gd->lastSelectedIsTraningRide() && rideModeDK_)
    SetText(lastLapDPValueText,
            ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("ride_last_lap"), rideModeDK_->previousLapDPResult()));
  // 5.
  if (car) SetText(driftAngleValText, FormatDriftAngle(car->driftAngleDeg()));
  // 6.
  ProcessRunningDrift(dp);
  if (car) {
    // 7.
    spText_ = eng::FormatNumber(Utils::MperSecToKmPerHour(car->velocity().magnitude()), "f0");
    SetText(speedValText, spText_);
    // 8.
    if (car->transmission()) SetText(gearValText, car->transmission()->currentGear());
  }
  // 9.
  if (InputManager* input = Get<InputManager>()) SetText(steerInputValText, "Steer: " + eng::FormatNumber(input->steer(), "f2"));
  // 10.
  if (ride->isRideTimeLimited() && rideModeBase_) SetText(timeLeftValText, FormatTimeLeft(rideModeBase_->rideLeftTime()));
  // 11.
  if (mode == RideMode::MULTIPLAYER_FREEROAM) {
    // The room that was joined decides the capacity, then the capacity chosen for freeroam, then
    // 4. With three cars in a room for eight the text is "3 / 8".
    int capacity = 4;
    if (gd && gd->lastSelectedServerRoom) capacity = gd->lastSelectedServerRoom->maxPlayers;
    else if (gd && gd->lastSelectedFreeroamRoomCapacity) capacity = *gd->lastSelectedFreeroamRoomCapacity;
    // Comes after the time-left step, which writes to the same text, so in freeroam the player
    // count wins even when the ride has a time limit.
    SetText(timeLeftValText, eng::Format("{0} / {1}", int(ride->allVehicles().size()), capacity));
  }
  // 12.
  SetText(currentLapValText, eng::Format("{0}/{1}", ride->currentLap() + 1, ride->totalLapsCount()));
  // 13.
  if (car && car->engine() && car->engine()->settings() && rectTahometr) {
    const float maxRpm = car->engine()->settings()->maxRpm;
    // The share of the highest engine speed, held between 0 and 1 so that overrevving cannot
    // stretch the bar beyond its full width: 3500 of 7000 gives half the width. A maximum of zero
    // gives an empty bar instead of a division by zero.
    currentTahPart_ = std::clamp(maxRpm > 0 ? car->engineRpm() / maxRpm : 0.0f, 0.0f, 1.0f);
    rectTahometr->SetSizeDelta({currentTahPart_ * tahometrMaxWidth_, rectTahometr->sizeDelta().y});
  }
  // 14.
  MainVehicleScript* script = ride->playerMainVehicleScript();
  SetActive(respawnButtonGO, script && script->needToShowRespawnButton());
  // 15.
  ProcessWrongWaySubpanels(dp);
  // 16.
  ProcessCheatsControls();
  // 17.
  ProcessChangeCameraKeyButoons();
}

void RideTopPanel::ProcessRunningDrift(const DriftPointsController& dp) {
  using S = DriftPointsController::DriftState;
  if (dp.currentDriftState != S::DRIFT) {
    // Starts the smoothed number from zero again, so the next drift counts up afresh instead of
    // running down from the last one.
    currentDPActiveValue_ = 0;
    SetText(dpActivValText, "");
    SetActive(clippingZoneSubpanel, false);
    return;
  }
  const float points = dp.activeDP.DP;
  if (points <= 0) return;
  // Moves the shown number part of the way to the real one each frame. With 100 shown, 200 scored
  // and a factor of 0.1 the next value is 110. Capping the factor at 1 keeps a long frame from
  // overshooting the target.
  currentDPActiveValue_ +=
      (points - currentDPActiveValue_) * std::clamp(eng::Time::deltaTime() * currentDPActiveValueChangeSpeed_, 0.0f, 1.0f);
  SetText(dpActivValText, eng::FormatNumber(currentDPActiveValue_, "f0"));
  if (rideModeBase_) {
    const bool inZone = rideModeBase_->currentSpecialZone() != nullptr;
    if (inZone) {
      if (dpMultValText) dpMultValText->SetColor(kZoneGreen);
      if (dpActivValText) dpActivValText->SetColor(kZoneGreen);
    } else {
      if (dpMultValText) dpMultValText->SetColor(eng::Color(1, 1, 1, 1));
      // Goes back to the colour stored by the first OnEnable. It is stored once only, since a
      // later enable could find the text still green from a zone.
      if (dpActivValText && dpActivValTextStartColor_) dpActivValText->SetColor(*dpActivValTextStartColor_);
    }
    SetActive(clippingZoneSubpanel, inZone);
  }
  if (dp.activeDP.mult > 1) {
    // Alignment changes only together with the panel's visibility, which keeps the work out of the
    // other frames. A multiplier of exactly 1 counts as none.
    if (multPanelGO && !multPanelGO->activeSelf()) {
      multPanelGO->SetActive(true);
      SetMiddleAlignment(true);
    }
    SetText(dpMultValText, eng::Format("x {0:.0}", dp.activeDP.mult));
  } else if (multPanelGO && multPanelGO->activeSelf()) {
    multPanelGO->SetActive(false);
    SetMiddleAlignment(false);
  }
}

void RideTopPanel::ProcessWrongWaySubpanels(const DriftPointsController& dp) {
  const RideMode mode = CurrentMode();
  // In freeroam both warnings stay hidden, as OnEnable left them.
  if (mode == RideMode::MULTIPLAYER_FREEROAM) return;
  SetActive(wrongWaySubpanel, dp.wrongWay());
  // The tutorial's extra warning also needs the detector to be above 15, so it can appear later
  // than the plain one; at exactly 15 it is still hidden.
  if (mode == RideMode::TUTORIAL) SetActive(wrongWayTutorialSubpanel, dp.wrongWay() && dp.wrongWayDetector > 15);
}

void RideTopPanel::ProcessCheatsControls() {
  // The developer subpanel exists only for developers.
  if (!DeveloperSwitch::enabled() || !cheatsControlsSubpanel) return;
  // The key toggles the developer subpanel, and the tuning button follows its state. Update calls
  // this only while riding, so the key works only then.
  if (eng::Input::GetKeyDown("f9")) {
    cheatsControlsSubpanel->SetActive(!cheatsControlsSubpanel->activeSelf());
    SetActive(cheatsTuningButton, cheatsControlsSubpanel->activeSelf());
  }
  if (!cheatsControlsSubpanel->activeSelf()) return;
  RideManager* ride = Get<RideManager>();
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  if (!car) return;
  // Gives the wheel's position as a share of the suspension's range: 0.05 of 0.2 is 0.25. A
  // missing wheel, missing data or a range that is not positive gives 0, which also avoids the
  // division.
  auto travel = [](Wheel* wheel, SuspensionSettings* suspension) {
    if (!wheel || !wheel->physics() || !suspension || suspension->range <= 0) return 0.0f;
    return wheel->physics()->lastWheelPosOnSuspension / suspension->range;
  };
  // The left wheel stands for its axle. The slider is only a display here, so it is set without
  // telling its listeners.
  if (frontSuspensionDebugSlider)
    frontSuspensionDebugSlider->SetValueWithoutNotify(travel(car->frontWheelLeft(), car->frontSuspensionSettings()));
  if (rearSuspensionDebugSlider)
    rearSuspensionDebugSlider->SetValueWithoutNotify(travel(car->rearWheelLeft(), car->rearSuspensionSettings()));
}

void RideTopPanel::ProcessChangeCameraKeyButoons() {
  if (eng::Input::GetButtonDown(InputManager::CHANGE_CAMERA_BUTTON)) CamerasManager::ActivateNextCamera();
}

// --- pickups ------------------------------------------------------------------------------------

void RideTopPanel::OnTrackDropRemoved(std::shared_ptr<ProtocolPayloads::OnTrackDropRemovedProxy> drop) {
  if (!drop) return;
  RideManager* ride = Get<RideManager>();
  MainVehicleScript* mine = ride ? ride->playerMainVehicleScript() : nullptr;
  // The event also reports drops picked up by others; only those with the player's own number are
  // announced.
  if (!mine || !mine->playerInfoProxy() || drop->pickedByPlayerNum != mine->playerInfoProxy()->playerNum) return;
  SetText(pickedUpInfoText, GetPickedUpInfoText(*drop));
  // OnDisable removes this callback by the same object and method, so the pair has to stay the
  // same in both places.
  TimeHelper::AddCallback(kPickedUpInfoSeconds, this, &RideTopPanel::ClearPickedUpInfoText);
}

std::string RideTopPanel::GetPickedUpInfoText(const ProtocolPayloads::OnTrackDropRemovedProxy& drop) const {
  DB* db = Get<DB>();
  const OnTrackPickupMeta* meta = db ? db->GetOnTrackPickupById(drop.dictId) : nullptr;
  // An id without an entry, or an absent database, is logged and gives an empty text; the pickup
  // event is otherwise handled as usual.
  if (!meta) {
    eng::Log::Error("Cant find pickup with id = " + std::to_string(drop.dictId));
    return "";
  }
  return meta->GetInRideInfo();
}

void RideTopPanel::ClearPickedUpInfoText() { SetText(pickedUpInfoText, ""); }

// --- subpanels ----------------------------------------------------------------------------------

void PickupRadarSubpanel::Update() {
  // Finds the nearest active drop, then either puts the distance on the drop itself when it is in
  // view, or sets arrow and distance on a circle round the screen's centre. Outside the riding
  // state the widgets stay as they were.
  RideManager* ride = Get<RideManager>();
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  ServerBattleManager* battle = Get<ServerBattleManager>();
  if (!ride || !car || !battle || ride->currentRideState() != RideManager::RideState::riding) return;
  const eng::Vector3 me = car->transform()->position();
  eng::GameObject* nearest = nullptr;
  float best = 0;
  for (const auto& [id, drop] : battle->GetActiveDrops()) {
    if (!drop) continue;
    // Squared distances order the drops just as real ones do and save a root per drop; the true
    // distance is worked out once, for the text.
    const float d = (drop->transform()->position() - me).sqrMagnitude();
    // The first drop is taken unconditionally, so the starting value of `best` is never compared.
    if (!nearest || d < best) {
      nearest = drop.get();
      best = d;
    }
  }
  if (!nearest) {
    // The arrow is moved to hidePosition and not deactivated, so the next frame can simply place
    // it again.
    if (arrowRect) arrowRect->SetPosition(hidePosition);
    if (distanceText) distanceText->SetText("");
    return;
  }
  const eng::Vector3 target = nearest->transform()->position();
  if (distanceText) distanceText->SetText(eng::FormatNumber((target - me).magnitude(), "f0") + "m");
  CameraHolder* holder = CamerasManager::GetActiveCameraHolder();
  eng::Camera* camera = holder ? holder->camera.get() : nullptr;
  // Without a camera the distance is already up to date, but both widgets keep their places.
  if (!camera) return;
  const eng::Vector3 p = camera->WorldToScreenPoint(target);
  const float w = float(eng::Screen::width()), h = float(eng::Screen::height());
  // In view means in front of the camera and more than screenBorderDelta away from every edge.
  // With a delta of 50 on a width of 1920, x must lie between 50 and 1870.
  if (p.z > 0 && p.x > screenBorderDelta && p.x < w - screenBorderDelta && p.y > screenBorderDelta &&
      p.y < h - screenBorderDelta) {
    if (distanceText) distanceText->transform()->SetPosition({p.x, p.y, 0});
    if (arrowRect) arrowRect->SetPosition(hidePosition);
    return;
  }
  const float s = p.z < 0 ? -1.0f : 1.0f;
  const eng::Vector2 d(s * p.x - w / 2, s * p.y - h / 2);
  // The circle's radius follows the current screen height: 1080 pixels give 324.
  radiusInPixels = 0.3f * h;
  const eng::Vector2 at = eng::Vector2(w / 2, h / 2) + d.normalized() * radiusInPixels;
  if (arrowRect) {
    arrowRect->SetPosition({at.x, at.y, 0});
    // The arc tangent with x first measures clockwise from straight up, and the minus sign turns
    // it into an anticlockwise rotation in degrees. A direction of (1, 0) gives -90, which turns
    // an upward arrow to the right.
    arrowRect->SetRotation(eng::Quaternion::Euler(0, 0, -std::atan2(d.x, d.y) * 57.29578f));
  }
  if (distanceText) distanceText->transform()->SetPosition({at.x, at.y, 0});
}

void InputShowerSubpanel::Update() {
  RideManager* ride = Get<RideManager>();
  BaseVehicle* car = ride ? ride->playerVehicleInst() : nullptr;
  if (!car || !car->inputData || !marker) return;
  // Steering moves the marker sideways and throttle moves it up. With a radius of 40, a steer of 1
  // and a throttle of 0.5 place it at (40, 20).
  marker->SetAnchoredPosition({radius * car->inputData->steer(), radius * car->inputData->throttle()});
}

}  // namespace game

KV_COMPONENT(game::RideTopPanel, "RideTopPanel");
KV_COMPONENT(game::PickupRadarSubpanel, "PickupRadarSubpanel");
KV_COMPONENT(game::InputShowerSubpanel, "InputShowerSubpanel");
