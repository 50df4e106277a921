#include "game/devtools/tuning/tuning_panels.h"

#include "engine/core/game_object.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "game/core/panel_names.h"
#include "game/devtools/dev_layout.h"
#include "game/devtools/tuning/driving_tuning_panel.h"
#include "game/devtools/tuning/settings_list_template.h"
#include "game/devtools/tuning/steering_assist_tuning_panel.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/ride/gui_ride_screens.h"

namespace game {
namespace {

KV_PANEL_NAMES(kTuningScreens, "RideTopPanel.OnCheatsTuningButtonClick", "DrivingTuningPanel");

using namespace PanelLayout;
namespace S = GuiStyle;

/// The tyre preset selector's template (a row holding a dropdown) beside the row templates, and
/// the preset name field with its "Save for web" button at the window's lower left.
void BuildTyrePresetControls(SteeringAssistTuningPanel* panel, const SettingsListTemplateParts& parts) {
  eng::RectTransform* row = SettingsListRowTemplate(parts.templates, "TiresDropdownItem");
  eng::RectTransform* box = Box(row, "tiresDD", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {640, 56});
  S::Dress(*box->gameObject()->AddComponent<eng::Image>(), S::Role::Field, S::kNeutral);
  auto* dropdown = box->gameObject()->AddComponent<eng::Dropdown>();
  dropdown->captionText = Label(box, "Label", S::kCaptionFontSize, S::kInk, eng::TextAnchor::MiddleLeft, {14, 0});
  eng::RectTransform* arrow = Box(box, "Arrow", {1, .5f}, {1, .5f}, {1, .5f}, {-12, 0}, {36, 36});
  eng::Image* arrowImage = arrow->gameObject()->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*arrowImage, eng::LookIcon::ArrowDown);
  arrowImage->SetColor(S::kInk);
  arrowImage->raycastTarget = false;
  dropdown->itemHeight = 52;
  dropdown->fontSize = S::kCaptionFontSize;
  dropdown->listColor = S::kBar;
  dropdown->textColor = S::kBodyText;
  dropdown->options = {"Select tires:"};
  dropdown->onValueChanged.AddPersistentListener(panel, "OnTireDDChanged", &SteeringAssistTuningPanel::OnTireDDChanged);
  panel->tiresDD = dropdown;
  // The clone is what AddTiresDropDown puts in the list; the template itself stays hidden.
  row->gameObject()->SetActive(false);

  panel->tireSettingsNameInput = DevLayout::Field(parts.window, "tireSettingsNameInput", "Preset name", {30, 884}, 220);
  ButtonParts save =
      DevLayout::Button(parts.window, "SaveForWebButton", "Save for web", {262, 914}, {226, 56}, S::kConfirm);
  save.button->onClick.AddPersistentListener(panel, "OnSaveForWEBButtonClick",
                                             &SteeringAssistTuningPanel::OnSaveForWEBButtonClick);
}

}  // namespace

void RegisterTuningPanelTemplates(eng::World& world) {
  RegisterSettingsListTemplate<DrivingTuningPanel>(world, "Driving tuning");
  GuiRideScreens::instance().Add<DrivingTuningPanel>();
  RegisterPanelTemplate<SteeringAssistTuningPanel>(world, [&world] {
    auto* panel = PanelLayout::PanelRoot<SteeringAssistTuningPanel>(world);
    BuildTyrePresetControls(panel, BuildSettingsListTemplate(panel, "Steering assist tuning"));
    return panel->gameObject();
  });
  GuiRideScreens::instance().Add<SteeringAssistTuningPanel>();
}

}  // namespace game
