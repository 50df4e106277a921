#include "game/gui/ride/ride_flow_templates.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/ride/mission_brief_panel.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "game/gui/ride/ride_pause_menu_panel.h"
#include "game/gui/ride/ride_player_names_panel.h"
#include "game/gui/ride/track_loading_info_panel.h"

namespace game {
namespace {

using namespace PanelLayout;

/// Covers the track while it loads.
constexpr eng::Color kLoadingCover{0.06f, 0.07f, 0.1f, 1.0f};
// The centres of neighbouring buttons lie 124 units apart, so a height of 100 leaves a gap of 24.
// Change the height and the step together.
const eng::Vector2 kPauseButtonSize{520, 100};
constexpr float kPauseButtonStep = 124;

void BuildTrackLoadingInfoPanel(eng::World& world) {
  // The builder holds the world by reference, so the world has to outlive every use of the
  // builder.
  RegisterRidePanel<TrackLoadingInfoPanel>(world, [&world] {
    auto* panel = PanelRoot<TrackLoadingInfoPanel>(world, kLoadingCover);
    panel->trackNameText = eng::Ref<eng::Text>(TextRow(panel->transform(), "trackNameText", 60, 120,
                                                       GuiStyle::kTitleFontSize, GuiStyle::kHeaderText));
    LocalizedLabel(Row(panel->transform(), "LoadingText", -40, 80), "LoadingText", "common_loading",
                   GuiStyle::kBodyFontSize, GuiStyle::kInfoText);
    ButtonParts tap = LocalizedButton(panel->transform(), "TapToContinueButton", "trackloading_tap_to_continue",
                                      GuiStyle::kConfirm, {0, 120}, {560, 110});
    tap.button->onClick.AddPersistentListener(panel, "OnTapToContinueButtonClick",
                                              &TrackLoadingInfoPanel::OnTapToContinueButtonClick);
    // The panel gets the button's object and its label separately, so it can switch the whole
    // button or change the text alone.
    panel->tapToContinueButton = eng::Ref<eng::GameObject>(tap.gameObject());
    panel->tapToContinueButtonText = eng::Ref<eng::Text>(tap.label);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

void BuildMissionBriefPanel(eng::World& world) {
  RegisterRidePanel<MissionBriefPanel>(world, [&world] {
    auto* panel = PanelRoot<MissionBriefPanel>(world);
    eng::RectTransform* window = Window(panel->transform(), {1100, 620});
    Header(window, "missionbrief_title", "titleText");
    panel->missionNumText = eng::Ref<eng::Text>(TextRow(window, "missionNumText", 110, 120, 96, GuiStyle::kCoins));
    panel->missionDescriptionText =
        eng::Ref<eng::Text>(TextRow(window, "missionDescriptionText", -40, 170, GuiStyle::kBodyFontSize));
    // The capital L in the handler's name is how the member function is spelled; the string
    // repeats that spelling.
    LocalizedButton(window, "ContinueButton", "missionbrief_start", GuiStyle::kConfirm, {0, GuiStyle::kButtonBottom})
        .button->onClick.AddPersistentListener(panel, "OnContinueButtonCLick", &MissionBriefPanel::OnContinueButtonCLick);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

// The buttons a pause subpanel can hold. ToGarage and Leave make the same widget with the same
// handler and differ only in the caption's key.
enum class PauseButton { Resume, Restart, Respawn, Settings, ToGarage, Leave };

/// One mode group's buttons, top down, centred in the window below its header.
eng::GameObject* PauseSubpanel(eng::Transform* window, RidePauseMenuPanel* panel, const std::string& name,
                               const std::vector<PauseButton>& buttons) {
  eng::RectTransform* sub = Stretch(window, name);
  const float top = kPauseButtonStep * float(buttons.size() - 1) / 2 - 50;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const eng::Vector2 at{0, top - kPauseButtonStep * float(i)};
    const eng::Vector2 centre{.5f, .5f};
    switch (buttons[i]) {
      case PauseButton::Resume:
        LocalizedButton(sub, "ResumeButton", "ridepause_resume", GuiStyle::kConfirm, at, kPauseButtonSize, centre)
            .button->onClick.AddPersistentListener(panel, "OnResumeButtonClick", &RidePauseMenuPanel::OnResumeButtonClick);
        break;
      case PauseButton::Restart:
        LocalizedButton(sub, "RestartButton", "ridepause_restart", GuiStyle::kNeutral, at, kPauseButtonSize, centre)
            .button->onClick.AddPersistentListener(panel, "OnRestartButtonClick", &RidePauseMenuPanel::OnRestartButtonClick);
        break;
      case PauseButton::Respawn:
        LocalizedButton(sub, "RespawnButton", "ridepause_respawn", GuiStyle::kNeutral, at, kPauseButtonSize, centre)
            .button->onClick.AddPersistentListener(panel, "OnRespawnButtonClick", &RidePauseMenuPanel::OnRespawnButtonClick);
        break;
      case PauseButton::Settings:
        LocalizedButton(sub, "SettingsButton", "ridepause_settings", GuiStyle::kNeutral, at, kPauseButtonSize, centre)
            .button->onClick.AddPersistentListener(panel, "OnSettingsButtonClick", &RidePauseMenuPanel::OnSettingsButtonClick);
        break;
      case PauseButton::ToGarage:
      case PauseButton::Leave:
        LocalizedButton(sub, "ToGarageButton",
                        buttons[i] == PauseButton::ToGarage ? "ridepause_to_garage" : "ridepause_leave",
                        GuiStyle::kCancel, at, kPauseButtonSize, centre)
            .button->onClick.AddPersistentListener(panel, "OnToGarageButtonClick", &RidePauseMenuPanel::OnToGarageButtonClick);
        break;
    }
  }
  return sub->gameObject();
}

void BuildRidePauseMenuPanel(eng::World& world) {
  RegisterRidePanel<RidePauseMenuPanel>(world, [&world] {
    using B = PauseButton;
    auto* panel = PanelRoot<RidePauseMenuPanel>(world);
    // The longest column, five buttons, reaches from 248 down to -348 around the centre, which a
    // height of 860 (430 each way) can hold. A sixth button would need new sizes.
    eng::RectTransform* window = Window(panel->transform(), {720, 860});
    Header(window, "ridepause_title", "titleText");
    auto sub = [&](const char* name, std::vector<PauseButton> buttons) {
      return eng::Ref<eng::GameObject>(PauseSubpanel(window, panel, name, buttons));
    };
    // The subpanels stretch over the same window and would overlap if shown together;
    // RidePauseMenuPanel::OnEnable activates the one for the current mode. Restart is offered in
    // this set alone.
    panel->singleSubpanel = sub("singleSubpanel", {B::Resume, B::Restart, B::Respawn, B::Settings, B::ToGarage});
    panel->tutorialSubpanel = sub("tutorialSubpanel", {B::Resume, B::Respawn, B::Settings});
    panel->multiplayerLeaguesSubpanel = sub("multiplayerLeaguesSubpanel", {B::Resume, B::Respawn, B::Settings, B::Leave});
    panel->multiplayerFreeroamSubpanel = sub("multiplayerFreeroamSubpanel", {B::Resume, B::Respawn, B::Settings, B::Leave});
    panel->grindSubpanel = sub("grindSubpanel", {B::Resume, B::Respawn, B::Settings, B::Leave});
    // OnEnable of this panel pauses the game and hides the HUD, so the template must stay inactive
    // until the menu is really shown.
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

/// The opponents' names: a see-through layer over the screen holding the hidden label template,
/// a name centred on its pivot, which the label script moves to the car's screen point.
void BuildRidePlayerNamesPanel(eng::World& world) {
  RegisterRidePanel<RidePlayerNamesPanel>(world, [&world] {
    eng::GameObject* go = world.CreateGameObject<eng::RectTransform>("RidePlayerNamesPanel");
    static_cast<eng::RectTransform*>(go->transform())->Stretch();
    auto* panel = go->AddComponent<RidePlayerNamesPanel>();
    eng::RectTransform* label = Box(go->transform(), "PlayerName", {0, 0}, {0, 0}, {.5f, .5f}, {0, 0}, {420, 60});
    auto* script = label->gameObject()->AddComponent<PlayerNameScript>();
    eng::Text* text = Label(label, "playerNameText", GuiStyle::kSmallFontSize, GuiStyle::kHudText);
    script->playerNameText = eng::Ref<eng::Text>(text);
    label->gameObject()->SetActive(false);
    panel->playerNamePref = eng::Ref<PlayerNameScript>(script);
    go->SetActive(false);
    return go;
  });
}

}  // namespace

void RegisterRideFlowPanelTemplates(eng::World& world) {
  BuildTrackLoadingInfoPanel(world);
  BuildMissionBriefPanel(world);
  BuildRidePauseMenuPanel(world);
  BuildRidePlayerNamesPanel(world);
}

}  // namespace game
