// The template of the ride's head-up display: the points, laps and drift angle at the top left,
// the time (or players) with the pause and camera buttons at the top right, the running drift at the
// top centre, speed, gear and tachometer at the bottom centre (between the on-screen pedals and the
// steering), the warnings and the respawn button in the middle, and the developer subpanel (F9 with
// the developer switch on) at the left. Blocks are anchored to their screen edge, so they keep
// their size at 16:9 and 4:3.
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ride/car_mission_tasks_subpanel.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "game/gui/ride/ride_top_panel.h"

namespace game {
namespace {

using namespace PanelLayout;

/// A block at an anchor of the screen (its pivot there), on the HUD's back.
eng::RectTransform* Block(eng::Transform* parent, const std::string& name, eng::Vector2 anchor, eng::Vector2 position,
                          eng::Vector2 size, const eng::Color& back = GuiStyle::kHudBack) {
  eng::RectTransform* rt = Box(parent, name, anchor, anchor, anchor, position, size);
  BoxBack(rt, "Back", back);
  return rt;
}

/// The car mission's task rows under the points block: a column of rows, each the task's text over
/// its progress bar.
CarMissionTasksSubpanel* MissionTasks(eng::Transform* root) {
  eng::RectTransform* box = Box(root, "MissionTasks", {0, 1}, {0, 1}, {0, 1}, {40, -380}, {440, 300});
  auto* subpanel = box->gameObject()->AddComponent<CarMissionTasksSubpanel>();
  eng::RectTransform* column = Stretch(box, "Tasks");
  auto* layout = column->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
  layout->spacing = 8;
  layout->childControlHeight = false;
  layout->childForceExpandHeight = false;
  subpanel->tasksParent = eng::Ref<eng::GameObject>(column->gameObject());

  eng::RectTransform* row = Box(column, "TaskRow", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 84});
  BoxBack(row, "Back", GuiStyle::kHudBack);
  auto* item = row->gameObject()->AddComponent<CarMissionTaskInRideGUIItem>();
  eng::Text* text = Label(row, "taskDescription", GuiStyle::kCaptionFontSize, GuiStyle::kHudText, eng::TextAnchor::MiddleLeft);
  auto* textRect = static_cast<eng::RectTransform*>(text->transform());
  textRect->SetAnchoredPosition({0, 12});
  textRect->SetSizeDelta({-32, -34});
  item->taskDescription = eng::Ref<eng::Text>(text);
  eng::RectTransform* bar = Box(row, "ProgressBar", {0, 0}, {1, 0}, {.5f, 0}, {0, 12}, {-32, 14});
  item->progressBarGO = eng::Ref<eng::GameObject>(bar->gameObject());
  item->progressBarBack = eng::Ref<eng::Image>(Fill(Stretch(bar, "progressBarBack")->gameObject(), GuiStyle::kInset));
  eng::RectTransform* progress = Box(bar, "progressBarProgress", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {0, 14});
  item->progressBarProgress = eng::Ref<eng::Image>(Fill(progress->gameObject(), GuiStyle::kConfirm));
  row->gameObject()->SetActive(false);
  subpanel->taskItemTemplate = eng::Ref<eng::GameObject>(row->gameObject());
  return subpanel;
}

/// A text in a strip of the block: `top` canvas units below its top edge, `height` high.
eng::Text* Line(eng::Transform* block, const std::string& name, float top, float height, float fontSize,
                const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  eng::RectTransform* strip = Box(block, name + "Box", {0, 1}, {1, 1}, {.5f, 1}, {0, -top}, {-32, height});
  return Label(strip, name, fontSize, color, alignment, {0, 0});
}

TextLocalization* KeyLine(eng::Transform* block, const std::string& name, const std::string& key, float top,
                          float height, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  eng::RectTransform* strip = Box(block, name + "Box", {0, 1}, {1, 1}, {.5f, 1}, {0, -top}, {-32, height});
  TextLocalization* loc = LocalizedLabel(strip, name, key, GuiStyle::kCaptionFontSize, GuiStyle::kHudLabel);
  if (auto* text = loc->gameObject()->GetComponent<eng::Text>()) text->alignment = alignment;
  return loc;
}

/// A label and its value on one line of a block.
eng::Text* LabelledValue(eng::Transform* block, const std::string& labelName, const std::string& key,
                         const std::string& valueName, float top) {
  KeyLine(block, labelName, key, top, 70, eng::TextAnchor::MiddleLeft);
  return Line(block, valueName, top, 70, GuiStyle::kBodyFontSize, GuiStyle::kHudText, eng::TextAnchor::MiddleRight);
}

eng::GameObject* Warning(eng::Transform* parent, const std::string& name, const std::string& key, eng::Vector2 position,
                         eng::Vector2 size) {
  eng::RectTransform* rt = Block(parent, name, {.5f, .5f}, position, size, GuiStyle::kHudWarning);
  LocalizedLabel(rt, "Text", key, GuiStyle::kBodyFontSize, GuiStyle::kHudText);
  return rt->gameObject();
}

template <class M>
eng::GameObject* HudButton(eng::Transform* parent, RideTopPanel* panel, const std::string& name, const std::string& key,
                           const char* method, M member, eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size,
                           const eng::Color& color = GuiStyle::kNeutral) {
  ButtonParts b = LocalizedButton(parent, name, key, color, position, size, anchor, GuiStyle::kSmallFontSize);
  b.button->onClick.AddPersistentListener(panel, method, member);
  return b.gameObject();
}

template <class M>
eng::GameObject* DevButton(eng::Transform* parent, RideTopPanel* panel, const std::string& name, const std::string& label,
                           const char* method, M member, eng::Vector2 position) {
  ButtonParts b = LabelledButton(parent, name, GuiStyle::kNeutral, position, {220, 70}, {0, 0}, GuiStyle::kCaptionFontSize);
  b.label->SetText(label);
  b.button->onClick.AddPersistentListener(panel, method, member);
  return b.gameObject();
}

eng::Slider* DevSlider(eng::Transform* parent, const std::string& name, const std::string& label, float top) {
  Line(parent, name + "Label", top, 40, GuiStyle::kCaptionFontSize, GuiStyle::kHudText, eng::TextAnchor::MiddleLeft)
      ->SetText(label);
  eng::RectTransform* track = Box(parent, name, {0, 1}, {1, 1}, {.5f, 1}, {0, -top - 44}, {-40, 24});
  GuiStyle::Dress(*track->gameObject()->AddComponent<eng::Image>(), GuiStyle::Role::Track, GuiStyle::kNeutral);
  eng::RectTransform* fill = Box(track, "Fill", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {0, 0});
  Fill(fill->gameObject(), GuiStyle::kHudAccent)->raycastTarget = false;
  auto* slider = track->gameObject()->AddComponent<eng::Slider>();
  slider->fillRect = fill;
  slider->SetInteractable(false);  // a read-out of the suspension
  return slider;
}

}  // namespace

void RegisterRideTopPanelTemplate(eng::World& world) {
  RegisterRidePanel<RideTopPanel>(world, [&world] {
    eng::GameObject* go = world.CreateGameObject<eng::RectTransform>("RideTopPanel");
    static_cast<eng::RectTransform*>(go->transform())->Stretch();
    auto* p = go->AddComponent<RideTopPanel>();
    p->canReceiveGlobalBackButtonClick = true;  // the back key pauses the ride
    eng::Transform* root = go->transform();

    // Top left: points, lap, drift angle; the training ride's previous lap below.
    eng::RectTransform* left = Block(root, "Points", {0, 1}, {40, -40}, {440, 250});
    KeyLine(left, "PointsLabel", "ridetop_points", 14, 34);
    p->dpTotalValText = Line(left, "dpTotalValText", 44, 70, GuiStyle::kHudBigFontSize * 0.8f, GuiStyle::kHudText);
    p->currentLapValText = LabelledValue(left, "LapLabel", "ridetop_lap", "currentLapValText", 116);
    p->driftAngleValText = LabelledValue(left, "AngleLabel", "ridetop_angle", "driftAngleValText", 176);
    p->lastLapDPValueText = Label(Box(root, "LastLap", {0, 1}, {0, 1}, {0, 1}, {40, -300}, {440, 60}),
                                  "lastLapDPValueText", GuiStyle::kSmallFontSize, GuiStyle::kHudAccent);
    p->missionTasksSubpanelGO = MissionTasks(root)->gameObject();

    // Top right: time or players, the mode, the pause and camera buttons, the connection warning.
    eng::RectTransform* right = Block(root, "Time", {1, 1}, {-40, -40}, {440, 150});
    p->timeLeftTextLoc = KeyLine(right, "timeLeftTextLoc", "ridetop_time_left", 14, 34);
    p->timeLeftValText = Line(right, "timeLeftValText", 44, 70, GuiStyle::kHudBigFontSize * 0.8f, GuiStyle::kHudText);
    p->currentRideModeText = Line(right, "currentRideModeText", 114, 30, GuiStyle::kCaptionFontSize * 0.8f, GuiStyle::kHudLabel);
    HudButton(root, p, "PauseButton", "ridetop_pause", "OnPauseButtonClick", &RideTopPanel::OnPauseButtonClick, {1, 1},
              {-40, -210}, {210, 90});
    HudButton(root, p, "CameraButton", "ridetop_camera", "OnSwitchCameraButtonClick",
              &RideTopPanel::OnSwitchCameraButtonClick, {1, 1}, {-270, -210}, {210, 90});
    eng::RectTransform* connection = Block(root, "connectionErrorIndicatorGO", {1, 1}, {-40, -320}, {440, 70},
                                           GuiStyle::kHudWarning);
    LocalizedLabel(connection, "Text", "ridetop_connection", GuiStyle::kSmallFontSize, GuiStyle::kHudText);
    p->connectionErrorIndicatorGO = connection->gameObject();

    // Top centre: the running drift, the drift-zone mark and the pickup message.
    eng::RectTransform* drift = Block(root, "currentDriftPanelGO", {.5f, 1}, {0, -40}, {640, 190});
    p->currentDriftPanelGO = drift->gameObject();
    p->driftText = Line(drift, "driftText", 10, 60, GuiStyle::kBodyFontSize, GuiStyle::kHudAccent);
    p->dpActivValText = Line(drift, "dpActivValText", 70, 110, GuiStyle::kHudBigFontSize, GuiStyle::kHudText);
    eng::RectTransform* mult = Box(drift, "multPanelGO", {.5f, 1}, {.5f, 1}, {0, 1}, {20, -70}, {280, 110});
    p->multPanelGO = mult->gameObject();
    p->dpMultValText = Label(mult, "dpMultValText", GuiStyle::kHudBigFontSize * 0.75f, GuiStyle::kHudText,
                             eng::TextAnchor::MiddleLeft, {0, 0});
    eng::RectTransform* zone = Block(root, "clippingZoneSubpanel", {.5f, 1}, {0, -240}, {420, 60}, GuiStyle::kConfirm);
    LocalizedLabel(zone, "Text", "ridetop_drift_zone", GuiStyle::kSmallFontSize, GuiStyle::kHudText);
    p->clippingZoneSubpanel = zone->gameObject();
    p->pickedUpInfoText = Label(Box(root, "PickedUpInfo", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -310}, {900, 60}),
                                "pickedUpInfoText", GuiStyle::kSmallFontSize, GuiStyle::kCoins);

    // Middle: the warnings and the respawn button.
    p->wrongWaySubpanel = Warning(root, "wrongWaySubpanel", "ridetop_wrong_way", {0, 170}, {560, 100});
    p->wrongWayTutorialSubpanel =
        Warning(root, "wrongWayTutorialSubpanel", "ridetop_wrong_way_tutorial", {0, 50}, {1000, 90});
    p->respawnButtonGO = HudButton(root, p, "respawnButtonGO", "ridetop_respawn", "OnRespawnButtonClick",
                                   &RideTopPanel::OnRespawnButtonClick, {.5f, .5f}, {0, -80}, {360, 110},
                                   GuiStyle::kCancel);

    // Bottom centre: speed, gear and the tachometer.
    eng::RectTransform* speed = Block(root, "Speed", {.5f, 0}, {0, 40}, {400, 180});
    p->speedValText = Line(speed, "speedValText", 12, 100, GuiStyle::kHudBigFontSize, GuiStyle::kHudText);
    KeyLine(speed, "SpeedUnit", "ridetop_speed", 104, 34);
    eng::RectTransform* gearBox = Box(speed, "Gear", {1, 1}, {1, 1}, {1, 1}, {-16, -16}, {80, 80});
    p->gearValText = Label(gearBox, "gearValText", GuiStyle::kBodyFontSize, GuiStyle::kHudAccent,
                           eng::TextAnchor::MiddleCenter, {0, 0});
    p->rectTahometr = Box(speed, "rectTahometr", {0, 0}, {0, 0}, {0, 0}, {20, 14}, {360, 16});
    Fill(p->rectTahometr->gameObject(), GuiStyle::kHudAccent)->raycastTarget = false;

    // The pickup radar (free roam): an arrow and a distance placed in screen pixels.
    eng::RectTransform* radarBox = Stretch(root, "pickupRadarSubpanelGO");
    auto* radar = radarBox->gameObject()->AddComponent<PickupRadarSubpanel>();
    radar->arrowRect = Icon(radarBox, "Arrow", eng::LookIcon::ArrowUp, {0, 0}, 80)->rectTransform();
    radar->arrowRect->SetPosition(radar->hidePosition);
    radar->distanceText = Label(Box(radarBox, "Distance", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 50}),
                                "distanceText", GuiStyle::kSmallFontSize, GuiStyle::kCoins);
    p->pickupRadarSubpanelGO = radarBox->gameObject();

    // The developer subpanel: the suspension read-outs, the input dot, hide-all, to-garage, tuning.
    eng::RectTransform* dev = Block(root, "cheatsControlsSubpanel", {0, .5f}, {40, 60}, {520, 420});
    p->cheatsControlsSubpanel = dev->gameObject();
    p->frontSuspensionDebugSlider = DevSlider(dev, "frontSuspensionDebugSlider", "Front suspension", 16);
    p->rearSuspensionDebugSlider = DevSlider(dev, "rearSuspensionDebugSlider", "Rear suspension", 100);
    p->steerInputValText = Line(dev, "steerInputValText", 184, 40, GuiStyle::kCaptionFontSize, GuiStyle::kHudText,
                                eng::TextAnchor::MiddleLeft);
    eng::RectTransform* shower = Box(dev, "InputShower", {1, 1}, {1, 1}, {.5f, .5f}, {-90, -230}, {130, 130});
    BoxBack(shower, "Back", GuiStyle::kInset);
    auto* inputShower = shower->gameObject()->AddComponent<InputShowerSubpanel>();
    inputShower->radius = 60;
    inputShower->marker = Icon(shower, "Dot", eng::LookIcon::Coins, {0, 0}, 24)->rectTransform();
    DevButton(dev, p, "HideAllButton", "Hide all", "OnHideAllGUIButtonClick", &RideTopPanel::OnHideAllGUIButtonClick,
              {20, 100});
    DevButton(dev, p, "ToGarageButton", "To garage", "OnToGarageButtonClick", &RideTopPanel::OnToGarageButtonClick,
              {20, 20});
    eng::GameObject* tuning = DevButton(dev, p, "cheatsTuningButton", "Tuning", "OnCheatsTuningButtonClick",
                                        &RideTopPanel::OnCheatsTuningButtonClick, {260, 20});
    p->cheatsTuningButton = tuning->GetComponent<eng::Button>();
    DevButton(dev, p, "CheatsButton", "Cheats", "OnCheatsButtonClick", &RideTopPanel::OnCheatsButtonClick, {260, 100});

    go->SetActive(false);
    return go;
  });
}

}  // namespace game
