#include "game/gui/settings/settings_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ride/gui_ride_screens.h"
#include "game/gui/settings/settings_panel.h"

namespace game {
namespace {

using namespace PanelLayout;
namespace S = GuiStyle;
using eng::Vector2;

constexpr Vector2 kWindowSize{1400, 980};
constexpr float kColumnWidth = 620;
constexpr float kLeftX = 50;
constexpr float kRightX = 730;
constexpr float kRowHeight = 70;
constexpr float kLabelWidth = 300;
constexpr float kControlWidth = kColumnWidth - kLabelWidth - 10;

/// A line of a column: a box at the column's x, `y` below the window's top.
eng::RectTransform* Line(eng::Transform* window, const std::string& name, float x, float y, float height = kRowHeight) {
  return Box(window, name, {0, 1}, {0, 1}, {0, 1}, {x, y}, {kColumnWidth, height});
}

void LineLabel(eng::Transform* line, const std::string& key) {
  eng::RectTransform* box = Box(line, "LabelBox", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {kLabelWidth, 0});
  LocalizedLabel(box, "Label", key, S::kSmallFontSize, S::kBodyText, true)->GetComponent<eng::Text>()->alignment =
      eng::TextAnchor::MiddleLeft;
}

/// The control's box at the right of a line.
eng::RectTransform* ControlBox(eng::Transform* line, const std::string& name, Vector2 size) {
  return Box(line, name, {1, .5f}, {1, .5f}, {1, .5f}, {0, 0}, size);
}

eng::Slider* SliderLine(eng::Transform* window, const std::string& name, const std::string& key, float y,
                        float minValue, float maxValue, SettingsPanel* panel, const char* method,
                        void (SettingsPanel::*handler)(float)) {
  eng::RectTransform* line = Line(window, name + "Line", kLeftX, y);
  LineLabel(line, key);
  eng::RectTransform* track = ControlBox(line, name, {kControlWidth, 40});
  S::Dress(*track->gameObject()->AddComponent<eng::Image>(), S::Role::Track, S::kNeutral);
  eng::RectTransform* fillArea = Stretch(track, "FillArea", {4, 4});
  eng::RectTransform* fill = Stretch(fillArea, "Fill");
  Fill(fill->gameObject(), S::kHudAccent)->raycastTarget = false;
  eng::RectTransform* handleArea = Stretch(track, "HandleArea", {18, 0});
  eng::RectTransform* handle = Box(handleArea, "Handle", {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {36, 20});
  S::Dress(*handle->gameObject()->AddComponent<eng::Image>(), S::Role::Handle, S::kHeaderText);
  auto* slider = track->gameObject()->AddComponent<eng::Slider>();
  slider->minValue = minValue;
  slider->maxValue = maxValue;
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->onValueChanged.AddPersistentListener(panel, method, handler);
  return slider;
}

eng::Toggle* ToggleLine(eng::Transform* window, const std::string& name, const std::string& key, float y,
                        SettingsPanel* panel, const char* method, void (SettingsPanel::*handler)(bool)) {
  eng::RectTransform* line = Line(window, name + "Line", kRightX, y);
  LineLabel(line, key);
  static_cast<eng::RectTransform*>(line->Find("LabelBox"))->SetSizeDelta({kColumnWidth - 90, 0});
  eng::RectTransform* box = ControlBox(line, name, {60, 60});
  S::Dress(*box->gameObject()->AddComponent<eng::Image>(), S::Role::Toggle, S::kNeutral);
  eng::RectTransform* mark = Stretch(box, "Checkmark", {12, 12});
  eng::Image* check = Fill(mark->gameObject(), S::kConfirm);
  check->raycastTarget = false;
  check->SetEnabled(false);  // the toggle starts off
  auto* toggle = box->gameObject()->AddComponent<eng::Toggle>();
  toggle->graphic = check;
  toggle->onValueChanged.AddPersistentListener(panel, method, handler);
  return toggle;
}

eng::Dropdown* DropdownLine(eng::Transform* window, const std::string& name, const std::string& key, float y,
                            SettingsPanel* panel, const char* method, void (SettingsPanel::*handler)(int)) {
  eng::RectTransform* line = Line(window, name + "Line", kRightX, y);
  LineLabel(line, key);
  eng::RectTransform* box = ControlBox(line, name, {kControlWidth, 60});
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
  dropdown->onValueChanged.AddPersistentListener(panel, method, handler);
  return dropdown;
}

void ControlsTypeButtons(eng::Transform* window, SettingsPanel* panel, float y) {
  eng::RectTransform* header = Line(window, "ControlsTypeLine", kLeftX, y, 50);
  LineLabel(header, "settings_controls_type");
  static_cast<eng::RectTransform*>(header->Find("LabelBox"))->SetSizeDelta({kColumnWidth, 0});
  struct TypeButton {
    const char* name;
    const char* method;
    void (SettingsPanel::*member)();
    const char* key;
    ControlsType type;
  };
  const TypeButton buttons[] = {
      {"ControlType1Button", "OnControlType1ButtonClick", &SettingsPanel::OnControlType1ButtonClick,
       "tutorial_controls_wheel", ControlsType::CONTROLS_TYPE_1_STEERING_WHEEL_AND_PEDALS},
      {"ControlType2Button", "OnControlType2ButtonClick", &SettingsPanel::OnControlType2ButtonClick,
       "tutorial_controls_arrows", ControlsType::CONTROLS_TYPE_2_ARROW_AND_PEDALS},
      {"ControlType3Button", "OnControlType3ButtonClick", &SettingsPanel::OnControlType3ButtonClick,
       "tutorial_controls_tilt", ControlsType::CONTROLS_TYPE_3_TILT_AND_PEDALS}};
  constexpr float kButtonWidth = 190, kGap = 25;
  float x = kLeftX + kButtonWidth / 2;
  for (const TypeButton& b : buttons) {
    ButtonParts parts = LocalizedButton(window, b.name, b.key, S::kNeutral, {x, y - 130}, {kButtonWidth, 90}, {0, 1},
                                        S::kSmallFontSize);
    static_cast<eng::RectTransform*>(parts.gameObject()->transform())->SetPivot({.5f, .5f});
    parts.button->onClick.AddPersistentListener(panel, b.method, b.member);
    // The chosen type's frame and the plain look, behind the label.
    eng::RectTransform* active = Stretch(parts.gameObject()->transform(), "Active", {-8, -8});
    eng::Image* frame = active->gameObject()->AddComponent<eng::Image>();
    S::Dress(*frame, S::Role::Button, S::kConfirm);
    frame->raycastTarget = false;
    active->SetAsFirstSibling();
    eng::RectTransform* inactive = Stretch(parts.gameObject()->transform(), "Inactive");
    Fill(inactive->gameObject(), eng::Color(0, 0, 0, 0))->raycastTarget = false;
    panel->controlsTypes.push_back({active->gameObject(), inactive->gameObject(), b.type});
    x += kButtonWidth + kGap;
  }
}

void BuildSettingsPanel(eng::World& world) {
  RegisterPanelTemplate<SettingsPanel>(world, [&world] {
    auto* panel = PanelRoot<SettingsPanel>(world);
    eng::RectTransform* window = Window(panel->transform(), kWindowSize, S::kBar);
    Header(window, "settings_title", "titleText");

    ControlsTypeButtons(window, panel, -150);
    panel->tiltSensSlider = SliderLine(window, "tiltSensSlider", "settings_tilt_sensitivity", -345, 1, 5, panel,
                                       "OnTiltSensivitySliderChanged", &SettingsPanel::OnTiltSensivitySliderChanged);
    panel->musicVolumeSlider = SliderLine(window, "musicVolumeSlider", "settings_music_volume", -430, 0, 1, panel,
                                          "OnMusicVolumeSliderChanged", &SettingsPanel::OnMusicVolumeSliderChanged);
    panel->soundVolumeSlider = SliderLine(window, "soundVolumeSlider", "settings_sound_volume", -515, 0, 1, panel,
                                          "OnSoundVolumeSliderChanged", &SettingsPanel::OnSoundVolumeSliderChanged);
    ButtonParts edit = LocalizedButton(window, "EditControlsButton", "settings_edit_controls", S::kNeutral,
                                       {kLeftX + kColumnWidth / 2, -650}, {kColumnWidth, 90}, {0, 1}, S::kSmallFontSize);
    static_cast<eng::RectTransform*>(edit.gameObject()->transform())->SetPivot({.5f, .5f});
    edit.button->onClick.AddPersistentListener(panel, "OnEditControlsButtonClick", &SettingsPanel::OnEditControlsButtonClick);

    panel->graphicsQualityDropdown = DropdownLine(window, "graphicsQualityDropdown", "settings_graphics_quality", -150,
                                                  panel, "OnQualityDropdownValueChanged",
                                                  &SettingsPanel::OnQualityDropdownValueChanged);
    panel->languageDropdown = DropdownLine(window, "languageDropdown", "settings_language", -235, panel,
                                           "OnSelectedLanguageChanged", &SettingsPanel::OnSelectedLanguageChanged);
    panel->isTractionControlToggle = ToggleLine(window, "isTractionControlToggle", "settings_traction_control", -330,
                                                panel, "OnTractionControlToggleChanged",
                                                &SettingsPanel::OnTractionControlToggleChanged);
    panel->smoothThrottleToggle = ToggleLine(window, "smoothThrottleToggle", "settings_smooth_throttle", -410, panel,
                                             "OnSmoothThrottleToggleChanged", &SettingsPanel::OnSmoothThrottleToggleChanged);
    panel->rivalsSmokeToggle = ToggleLine(window, "rivalsSmokeToggle", "settings_rivals_smoke", -490, panel,
                                          "OnRivalsSmokeToggleChanged", &SettingsPanel::OnRivalsSmokeToggleChanged);
    panel->dynamicCameraToggle = ToggleLine(window, "dynamicCameraToggle", "settings_dynamic_camera", -570, panel,
                                            "OnDynamicCameraToggleChanged", &SettingsPanel::OnDynamicCameraToggleChanged);
    panel->cloudSaveToggle = ToggleLine(window, "cloudSaveToggle", "settings_cloud_save", -650, panel,
                                        "OnCoudSaveToggleChanged", &SettingsPanel::OnCoudSaveToggleChanged);

    // The debug line is a flat button across the window: each press shows the next line.
    ButtonParts debug = LabelledButton(window, "DebugInfoButton", S::kInset, {0, 190}, {kWindowSize.x - 100, 60},
                                       {.5f, 0}, S::kCaptionFontSize);
    debug.button->onClick.AddPersistentListener(panel, "OnDebugInfoButtonClick", &SettingsPanel::OnDebugInfoButtonClick);
    debug.label->SetColor(S::kInfoText);
    panel->udidText = debug.label;

    LocalizedButton(window, "FBLikeButton", "settings_like_page", S::kNeutral, {-220, S::kButtonBottom})
        .button->onClick.AddPersistentListener(panel, "OnFBLikeButtonClick", &SettingsPanel::OnFBLikeButtonClick);
    ButtonParts apply = LocalizedButton(window, "ApplyButton", "common_ok", S::kConfirm, {220, S::kButtonBottom});
    apply.button->onClick.AddPersistentListener(panel, "OnApplyButtonClick", &SettingsPanel::OnApplyButtonClick);
    panel->defaultSelectable = apply.button;
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace

void RegisterSettingsPanelTemplates(eng::World& world) {
  BuildSettingsPanel(world);
  GuiRideScreens::instance().Add<SettingsPanel>();
}

}  // namespace game
