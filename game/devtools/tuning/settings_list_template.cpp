#include "game/devtools/tuning/settings_list_template.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/gui/framework/gui_style.h"

namespace game {
namespace {

using namespace PanelLayout;
namespace S = GuiStyle;

constexpr float kWindowWidth = 1300;
constexpr float kWindowHeight = 1000;
constexpr float kRowHeight = 64;
// One inset is taken off at each side of the window.
constexpr float kListWidth = kWindowWidth - 2 * S::kWindowInset;
// Leaves 770 of the window's 1000 units to the list and 230 to everything above and below it.
constexpr float kListHeight = kWindowHeight - 230;
// Controls in the value rows start 10 units after this column, at x = 650, so a wider name column
// pushes them all to the right.
constexpr float kNameWidth = 640;
/// Row names are long field paths: a smaller font than the captions.
constexpr float kNameFontSize = 20;

}  // namespace

eng::RectTransform* SettingsListRowTemplate(eng::Transform* parent, const std::string& name) {
  eng::RectTransform* row = Box(parent, name, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {kListWidth - 2 * S::kListSpacing, kRowHeight});
  auto* element = row->gameObject()->AddComponent<eng::LayoutElement>();
  element->preferredHeight = kRowHeight;
  element->preferredWidth = kListWidth - 2 * S::kListSpacing;
  return row;
}

namespace {

eng::RectTransform* RowTemplate(eng::Transform* parent, const std::string& name) {
  return SettingsListRowTemplate(parent, name);
}

eng::Text* NameText(eng::Transform* row, const std::string& name) {
  // The anchors span the row's full height, so the height of 0 here means "no difference from the
  // row", not an empty box.
  eng::RectTransform* box = Box(row, name + "Box", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {kNameWidth, 0});
  return Label(box, name, kNameFontSize, S::kBodyText, eng::TextAnchor::MiddleLeft, {12, 0});
}

eng::Button* SmallButton(eng::Transform* row, const std::string& name, const std::string& label, float x) {
  ButtonParts b = LabelledButton(row, name, S::kNeutral, {x, 0}, {70, kRowHeight - 8}, {0, .5f}, S::kCaptionFontSize);
  // With the pivot on the left edge, x is where the button starts, not where its centre lies.
  static_cast<eng::RectTransform*>(b.gameObject()->transform())->SetPivot({0, .5f});
  b.label->SetText(label);
  return b.button;
}

eng::GameObject* ButtonRow(eng::Transform* parent) {
  eng::RectTransform* row = RowTemplate(parent, "ButtonItem");
  // The button is as wide as the name column, which lines it up with the names in the other rows.
  ButtonParts b = LabelledButton(row, "Button", S::kConfirm, {0, 0}, {kNameWidth, kRowHeight - 8}, {0, .5f},
                                 S::kCaptionFontSize);
  static_cast<eng::RectTransform*>(b.gameObject()->transform())->SetPivot({0, .5f});
  return row->gameObject();
}

eng::GameObject* SeparatorRow(eng::Transform* parent) {
  eng::RectTransform* row = RowTemplate(parent, "SeparatorItem");
  Label(row, "Text", S::kCaptionFontSize, S::kHeaderText, eng::TextAnchor::MiddleCenter);
  return row->gameObject();
}

eng::GameObject* SliderRow(eng::Transform* parent) {
  eng::RectTransform* row = RowTemplate(parent, "SliderItem");
  auto* item = row->gameObject()->AddComponent<SliderGUIItem>();
  item->sliderNameText = NameText(row, "sliderNameText");
  eng::RectTransform* track = Box(row, "slider", {0, .5f}, {0, .5f}, {0, .5f}, {kNameWidth + 10, 0}, {220, 30});
  Fill(track->gameObject(), S::kNeutral);
  // Starts with no width; the slider receives it as fillRect below, along with the handle, as the
  // parts that follow its value.
  eng::RectTransform* fill = Box(track, "Fill", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {0, 0});
  // The fill takes no pointer hits, so it does not cover the track, which carries the slider.
  Fill(fill->gameObject(), S::kHudAccent)->raycastTarget = false;
  // The inset of 14 is half the handle's width of 28, so a handle centred on either end of this
  // area stops flush with the track's end.
  eng::RectTransform* handleArea = Stretch(track, "HandleArea", {14, 0});
  // The height of 16 is added to the stretched height: on the 30 unit track the handle is 46 high.
  eng::RectTransform* handle = Box(handleArea, "Handle", {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {28, 16});
  S::Dress(*handle->gameObject()->AddComponent<eng::Image>(), S::Role::Handle, S::kHeaderText);
  auto* slider = track->gameObject()->AddComponent<eng::Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  item->slider = slider;
  // Anchored to the row's right edge, so the text keeps its place there whatever the row's width.
  eng::RectTransform* values = Box(row, "ValuesBox", {1, 0}, {1, 1}, {1, .5f}, {0, 0}, {280, 0});
  item->sliderValuesText = Label(values, "sliderValuesText", S::kCaptionFontSize, S::kInfoText,
                                 eng::TextAnchor::MiddleRight, {8, 0});
  return row->gameObject();
}

eng::GameObject* ButtonsSliderRow(eng::Transform* parent) {
  eng::RectTransform* row = RowTemplate(parent, "ButtonsSliderItem");
  auto* item = row->gameObject()->AddComponent<ButtonsSliderGUIItem>();
  item->sliderNameText = NameText(row, "sliderNameText");
  // x is the left edge of the next control, and each += both moves it and places that control, so
  // the order of these statements is the layout. The edges are 650 and 730 for the minus buttons,
  // 810 for the value box, then 1000 and 1080 for the plus buttons. Buttons are 70 wide and the
  // box 180, which leaves gaps of 10.
  float x = kNameWidth + 10;
  item->buttonMinusBig = SmallButton(row, "buttonMinusBig", "<<", x);
  item->buttonMinusSmall = SmallButton(row, "buttonMinusSmall", "<", x += 80);
  eng::RectTransform* values = Box(row, "ValuesBox", {0, .5f}, {0, .5f}, {0, .5f}, {x += 80, 0}, {180, kRowHeight});
  BoxBack(values, "Back", S::kInset);
  item->sliderValuesText = Label(values, "sliderValuesText", S::kCaptionFontSize, S::kInfoText,
                                 eng::TextAnchor::MiddleCenter, {4, 0});
  item->buttonPlusSmall = SmallButton(row, "buttonPlusSmall", ">", x += 190);
  item->buttonPlusBig = SmallButton(row, "buttonPlusBig", ">>", x += 80);
  return row->gameObject();
}

eng::GameObject* ToggleRow(eng::Transform* parent) {
  eng::RectTransform* row = RowTemplate(parent, "ToggleItem");
  auto* item = row->gameObject()->AddComponent<ToggleGUIItem>();
  item->toggleNameText = NameText(row, "toggleNameText");
  eng::RectTransform* box = Box(row, "toggle", {0, .5f}, {0, .5f}, {0, .5f}, {kNameWidth + 10, 0}, {56, 56});
  eng::Image* back = box->gameObject()->AddComponent<eng::Image>();
  S::Dress(*back, S::Role::Toggle, S::kNeutral);
  eng::RectTransform* mark = Stretch(box, "Checkmark", {10, 10});
  eng::Image* check = Fill(mark->gameObject(), S::kConfirm);
  // Clicks on the mark must reach the box beneath it, where the toggle sits.
  check->raycastTarget = false;
  auto* toggle = box->gameObject()->AddComponent<eng::Toggle>();
  // The mark is the toggle's graphic, the part that shows whether it is on; the box behind it
  // stays visible in both states.
  toggle->graphic = check;
  item->toggle = toggle;
  return row->gameObject();
}

}  // namespace

SettingsListTemplateParts BuildSettingsListTemplate(SettingsListBasePanel* panel, const std::string& title) {
  eng::RectTransform* window = Window(panel->transform(), {kWindowWidth, kWindowHeight}, S::kBar);
  eng::RectTransform* header = Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -S::kHeaderTop / 2},
                                   {-2 * S::kWindowInset, S::kHeaderHeight});
  Label(header, "Title", S::kBodyFontSize, S::kHeaderText)->SetText(title);

  ScrollListParts list = ScrollList(window, "ItemsList", {0, 5}, {kListWidth, kListHeight}, false, "itemsParent");
  panel->itemsParent = list.content->gameObject();

  // The row templates sit outside the list; Show deactivates them once the rows are built.
  eng::RectTransform* templates = Box(window, "ItemTemplates", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {kListWidth, kRowHeight});
  panel->buttonItem = ButtonRow(templates);
  panel->sliderItem = SliderRow(templates);
  panel->toggleItem = ToggleRow(templates);
  panel->buttonsSliderItem = ButtonsSliderRow(templates);
  panel->separatorItem = SeparatorRow(templates);
  for (eng::GameObject* t : {panel->buttonItem.get(), panel->sliderItem.get(), panel->toggleItem.get(),
                             panel->buttonsSliderItem.get(), panel->separatorItem.get()})
    t->SetActive(false);

  ButtonParts close = LabelledButton(window, "CloseButton", S::kCancel, {0, S::kButtonBottom - 20}, {300, 90});
  close.label->SetText("Close");
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &SettingsListBasePanel::OnCloseButtonClick);
  panel->gameObject()->SetActive(false);
  return {window, templates};
}

}  // namespace game
