#pragma once
// RideTopPanel: the ride's head-up display. Every frame while the ride is riding (and has its drift
// scorer) it reads the ride's services and writes its texts: the drift total (with the opponent's in
// a duel, "<mine> | <theirs>"), the running drift with its combo multiplier ("x 1.4", green inside a
// drift zone), the drift angle ("00.00"), speed ("f0" km/h), gear, tachometer bar, time left
// ("mm:ss.fff") or the players of a free-roam room ("3 / 4"), laps ("1/3"), the wrong-way warnings,
// the connection indicator of online rides, the respawn button, the previous lap's points of a
// training ride, and in free roam the message of the player's own pickup (cleared 3 real seconds
// later). The input button "ChangeCamera" steps the camera. With the developer switch on, F9 toggles
// the developer subpanel (the suspension sliders, hide-all, to-garage and the tuning button); in a
// normal run it never shows, nor does the steer read-out.
//
// Everything is set up again each time the panel is enabled (drift-state listener, the ride mode's
// texts and blocks); disabling removes the listeners and the pending clear of the pickup message.
// The HUD changes nothing in the ride except through its buttons. Ride screens leave the keys to
// the car: it selects nothing when shown.
//
// PickupRadarSubpanel (free roam): the distance to the nearest drop of the battle manager, at the
// drop on the screen or, when the drop is behind the camera or within 30 pixels of an edge, beside an
// arrow 0.3 × screen height from the centre pointing at it. InputShowerSubpanel: a dot at
// (radius × steer, radius × throttle) of the player's input record.
//
// Units: km/h, degrees, seconds (game time for the frame, real time for the pickup message),
// screen pixels for the radar. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/ride/scoring/drift_points_controller.h"

namespace eng {
class Button;
class GameObject;
class RectTransform;
class Slider;
class Text;
}  // namespace eng

namespace game {

class MainVehicleScript;
class RideModeBaseController;
class RideModeDriftKingController;
class RideModeMultiplayerDriftKingController;
class TextLocalization;

class RideTopPanel : public BaseGUIPanel {
 public:
  /// Seconds (real time) the pickup message stays.
  static constexpr float kPickedUpInfoSeconds = 3.0f;

  RideTopPanel() { selectDefaultOnShow = false; }

  eng::Ref<eng::GameObject> currentDriftPanelGO;
  eng::Ref<eng::Text> driftText;
  eng::Ref<eng::Text> dpActivValText;
  eng::Ref<eng::GameObject> multPanelGO;
  eng::Ref<eng::Text> dpMultValText;
  eng::Ref<eng::Text> dpTotalValText;
  eng::Ref<eng::Text> driftAngleValText;
  eng::Ref<eng::Text> speedValText;
  eng::Ref<eng::Text> gearValText;
  eng::Ref<eng::Text> steerInputValText;
  eng::Ref<TextLocalization> timeLeftTextLoc;
  eng::Ref<eng::Text> timeLeftValText;
  eng::Ref<eng::Text> currentLapValText;
  eng::Ref<eng::RectTransform> rectTahometr;
  eng::Ref<eng::GameObject> clippingZoneSubpanel;
  eng::Ref<eng::GameObject> wrongWaySubpanel;
  eng::Ref<eng::GameObject> wrongWayTutorialSubpanel;
  eng::Ref<eng::GameObject> connectionErrorIndicatorGO;
  eng::Ref<eng::Text> lastLapDPValueText;
  eng::Ref<eng::Text> currentRideModeText;
  eng::Ref<eng::GameObject> respawnButtonGO;
  eng::Ref<eng::GameObject> pickupRadarSubpanelGO;
  eng::Ref<eng::GameObject> missionTasksSubpanelGO;
  eng::Ref<eng::Text> pickedUpInfoText;
  eng::Ref<eng::GameObject> cheatsControlsSubpanel;
  eng::Ref<eng::Slider> frontSuspensionDebugSlider;
  eng::Ref<eng::Slider> rearSuspensionDebugSlider;
  eng::Ref<eng::Button> cheatsTuningButton;

  template <class V>
  static void Fields(V& v) {
    using P = RideTopPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("currentDriftPanelGO", &P::currentDriftPanelGO);
    v("driftText", &P::driftText);
    v("dpActivValText", &P::dpActivValText);
    v("multPanelGO", &P::multPanelGO);
    v("dpMultValText", &P::dpMultValText);
    v("dpTotalValText", &P::dpTotalValText);
    v("driftAngleValText", &P::driftAngleValText);
    v("speedValText", &P::speedValText);
    v("gearValText", &P::gearValText);
    v("steerInputValText", &P::steerInputValText);
    v("timeLeftTextLoc", &P::timeLeftTextLoc);
    v("timeLeftValText", &P::timeLeftValText);
    v("currentLapValText", &P::currentLapValText);
    v("rectTahometr", &P::rectTahometr);
    v("clippingZoneSubpanel", &P::clippingZoneSubpanel);
    v("wrongWaySubpanel", &P::wrongWaySubpanel);
    v("wrongWayTutorialSubpanel", &P::wrongWayTutorialSubpanel);
    v("connectionErrorIndicatorGO", &P::connectionErrorIndicatorGO);
    v("lastLapDPValueText", &P::lastLapDPValueText);
    v("currentRideModeText", &P::currentRideModeText);
    v("respawnButtonGO", &P::respawnButtonGO);
    v("pickupRadarSubpanelGO", &P::pickupRadarSubpanelGO);
    v("missionTasksSubpanelGO", &P::missionTasksSubpanelGO);
    v("pickedUpInfoText", &P::pickedUpInfoText);
    v("cheatsControlsSubpanel", &P::cheatsControlsSubpanel);
    v("frontSuspensionDebugSlider", &P::frontSuspensionDebugSlider);
    v("rearSuspensionDebugSlider", &P::rearSuspensionDebugSlider);
    v("cheatsTuningButton", &P::cheatsTuningButton);
  }

  // Buttons ------------------------------------------------------------------------------------
  /// Shows the pause menu.
  void OnPauseButtonClick();
  void OnGlobalBackButtonClick() override { OnPauseButtonClick(); }
  void OnSwitchCameraButtonClick();
  /// Puts the player's car back on the track (nothing without a ride or a car).
  void OnRespawnButtonClick();
  void OnHideAllGUIButtonClick();
  void OnToGarageButtonClick();
  /// The driving tuning panel is not part of the game yet: logs the request (developer switch only).
  void OnCheatsTuningButtonClick();
  /// The developer subpanel's cheats button (developer switch on): the ride cheats panel.
  void OnCheatsButtonClick();

  // Read-outs -------------------------------------------------------------------------------------
  /// The drift state's block: hidden (NONE), "GO GO GO" without points (PREDRIFT), "DRIFT" (DRIFT).
  void OnDriftStateChanged(DriftPointsController::DriftState state, const DriftPointsController::DriftPointsHolder* drift);
  /// The message of a pickup: the record's in-ride text, or empty (logged) without a record.
  std::string GetPickedUpInfoText(const ProtocolPayloads::OnTrackDropRemovedProxy& drop) const;
  void ClearPickedUpInfoText();
  /// GRIND, MULTIPLAYER_DRIFT_KING and MULTIPLAYER_FREEROAM.
  bool NeedToCheckConnectionErrorIndicator() const;
  /// The displayed (smoothed) points of the running drift.
  float currentDPActiveValue() const { return currentDPActiveValue_; }
  float currentTahPart() const { return currentTahPart_; }

  /// "{0:00.}:{1:00.000}" of the minutes (integer division of the seconds) and the rest.
  static std::string FormatTimeLeft(float seconds);
  /// "00.00": the sign kept, at least two integer digits, two decimals.
  static std::string FormatDriftAngle(float degrees);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SetupDriftPointsProviders();
  void ProcessRunningDrift(const DriftPointsController& dp);
  void ProcessWrongWaySubpanels(const DriftPointsController& dp);
  void ProcessCheatsControls();
  void ProcessChangeCameraKeyButoons();
  void OnTrackDropRemoved(std::shared_ptr<ProtocolPayloads::OnTrackDropRemovedProxy> drop);
  void SetMiddleAlignment(bool right);
  void SubscribeDriftState();
  void UnsubscribeDriftState();
  void UnsubscribeDrops();

  float tahometrMaxWidth_ = 0;
  float currentTahPart_ = 1;
  float currentDPActiveValue_ = 0;
  float currentDPActiveValueChangeSpeed_ = 5;
  std::optional<eng::Color> dpActivValTextStartColor_;
  std::function<int()> firstDPProvider_;
  std::function<int()> secondDPProvider_;
  eng::Ref<MainVehicleScript> opponentMainVehicle_;
  RideModeBaseController* rideModeBase_ = nullptr;
  RideModeDriftKingController* rideModeDK_ = nullptr;
  RideModeMultiplayerDriftKingController* rideModeMDK_ = nullptr;
  std::string spText_;
  DriftPointsController* subscribedDrift_ = nullptr;
  bool subscribedDrops_ = false;
};

class PickupRadarSubpanel : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> arrowRect;
  eng::Ref<eng::Text> distanceText;
  /// Pixels; 0.3 × screen height once the arrow has been placed.
  float radiusInPixels = 100;
  /// Pixels inside every edge for a drop to count as on the screen.
  float screenBorderDelta = 30;
  eng::Vector3 hidePosition{-2000, -2000, 0};

  template <class V>
  static void Fields(V& v) {
    v("arrowRect", &PickupRadarSubpanel::arrowRect);
    v("distanceText", &PickupRadarSubpanel::distanceText);
    v("radiusInPixels", &PickupRadarSubpanel::radiusInPixels);
    v("screenBorderDelta", &PickupRadarSubpanel::screenBorderDelta);
  }

  void Update() override;
};

class InputShowerSubpanel : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> marker;
  /// Canvas units.
  float radius = 160;

  template <class V>
  static void Fields(V& v) {
    v("marker", &InputShowerSubpanel::marker);
    v("radius", &InputShowerSubpanel::radius);
  }

  void Update() override;
};

}  // namespace game
