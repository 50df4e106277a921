#include "game/garage/customize/customization_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/garage/customize/customization_cells.h"
#include "game/garage/customize/customization_panels.h"
#include "game/garage/customize/customization_sections.h"
#include "game/garage/customize/decals_templates.h"
#include "game/garage/customize/suspension_section.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;
using Section = CustomizationGUISection;

// `kClear` has zero alpha: it gives an object a graphic without drawing anything visible, as on
// the panel roots and over the cells.
const eng::Color kClear(0, 0, 0, 0), kPanel(0.1f, 0.11f, 0.16f, 0.92f), kBlue(0.22f, 0.5f, 0.92f), kCell(0.16f, 0.18f, 0.25f),
    kTrack(0.05f, 0.06f, 0.09f);

/// Height of a section's strip along the bottom, canvas units.
constexpr float kStripHeight = 300;
// Shared by the cell templates, their layout elements and the height of the scroll view, so the
// three stay in agreement.
constexpr Vector2 kCellSize{170, 190};

// The box has a centred pivot, so `position` is the middle of the text area, measured from the
// anchor. At {280, -45} from the top left, a size of {520, 70} covers x from 20 to 540 and y from
// -10 to -80.
eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize,
                  const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  eng::RectTransform* box = Box(parent, name + "Box", anchor, anchor, {.5f, .5f}, position, size);
  return Label(box, name, fontSize, color, alignment, {0, 0});
}

// `T` is deduced from both `target` and `handler`, so the two must name the same class; a derived
// object with a base class handler needs a cast. The anchor comes before position and size here
// but after them in `LocalizedButton`, and a swap would still compile because they share a type.
template <class T>
ButtonParts Button(eng::Transform* parent, const std::string& name, const std::string& key, const eng::Color& color, Vector2 anchor,
                   Vector2 position, Vector2 size, T* target, const char* method, void (T::*handler)(), float fontSize = 30) {
  ButtonParts parts = LocalizedButton(parent, name, key, color, position, size, anchor, fontSize);
  parts.button->onClick.AddPersistentListener(target, method, handler);
  return parts;
}

/// A radio button: the base look and the active look over it.
template <class T>
BaseSelectableButton RadioButton(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 anchor,
                                 Vector2 position, Vector2 size, T* target, const char* method, void (T::*handler)(),
                                 eng::GameObject** buttonOut = nullptr) {
  ButtonParts parts = Button(parent, name, key, S::kBar, anchor, position, size, target, method, handler, 26);
  parts.label->SetColor(S::kBodyText);
  BaseSelectableButton radio;
  // The active look is a bar 8 units high along the button's bottom edge, 16 units narrower than
  // the button, so 8 are left free on each side.
  eng::RectTransform* active = Box(parts.button->transform(), "activeButtonGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {-16, 8});
  // The bar lies over the button, so it must not take the press.
  Fill(active->gameObject(), S::kHeaderText)->raycastTarget = false;
  radio.activeButtonGO = active->gameObject();
  // Hidden at build time, so no button looks chosen before its list or panel picks one.
  active->gameObject()->SetActive(false);
  if (buttonOut) *buttonOut = parts.gameObject();
  return radio;
}

/// The strip along the bottom that holds a section: a back over the screen's width.
eng::RectTransform* Strip(eng::Transform* root, const std::string& name) {
  // Anchored to both bottom corners with a width of 0, so the strip is as wide as its parent and
  // grows upward from the bottom edge.
  eng::RectTransform* strip = Box(root, name, {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, kStripHeight});
  BoxBack(strip, "Back", kPanel);
  return strip;
}

/// The row of cells in a horizontal scroll view, and the cell size entering the row's width.
eng::RectTransform* Row(eng::Transform* strip, float right) {
  // The view starts 20 from the left and ends `right` + 20 before the right edge. With `right` at
  // 400 and a strip 1920 wide it covers 20 to 1500, and the buy area, 380 wide and 20 from the
  // right edge, starts at 1520. The height is 190 + 40 = 230, the same as the buy area's.
  eng::RectTransform* view = Box(strip, "RowView", {0, 0}, {1, 0}, {0, 0}, {20, 20}, {-40 - right, kCellSize.y + 40});
  // Cuts off the cells that are scrolled outside the view; without it they would be drawn over the
  // buy area.
  view->gameObject()->AddComponent<eng::RectMask>();
  Fill(view->gameObject(), S::kInset);
  // The width starts at 0 and is set by `ItemsSectionSubpanel::SetupScript` once the number of
  // items is known. The pivot is on the left edge, so the row widens to the right.
  eng::RectTransform* row = Box(view, "rowParent", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {0, 0});
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = 16;
  group->padding = {16, 16, 20, 20};
  // The group places the cells but neither stretches nor resizes them, so each keeps the size of
  // its template.
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->childControlWidth = group->childControlHeight = false;
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->content = row;
  scroll->horizontal = true;
  scroll->vertical = false;
  return row;
}

// `SetupScript` reads `minWidth` from the template's layout element to work out the row's width. A
// cell without this component would count as 0 wide and the row would be too short to scroll to
// its end.
void CellSize(eng::RectTransform* cell) {
  auto* size = cell->gameObject()->AddComponent<eng::LayoutElement>();
  size->minWidth = size->preferredWidth = kCellSize.x;
  size->minHeight = size->preferredHeight = kCellSize.y;
}

// The order of creation is the order of drawing: base, selected border, inner back, then swatch
// and text. Changing it would hide parts of the cell.
eng::GameObject* ColourCell(eng::Transform* row) {
  eng::RectTransform* rt = Box(row, "cellTemplate", {0, .5f}, {0, .5f}, {.5f, .5f}, {0, 0}, kCellSize);
  CellSize(rt);
  auto* cell = rt->gameObject()->AddComponent<ColorsCustomizationGUIItem>();
  eng::RectTransform* base = Stretch(rt, "baseBorderGO");
  BoxBack(base, "Back", kCell);
  cell->baseBorderGO = base->gameObject();
  // The negative inset makes the border reach past the cell. The inner back made next covers its
  // middle, so a selected cell shows a ring rather than a filled block.
  eng::RectTransform* border = Stretch(rt, "selectedBorderGO", {-4, -4});
  BoxBack(border, "Back", S::kHeaderText);
  cell->selectedBorderGO = border->gameObject();
  eng::RectTransform* inner = Stretch(rt, "Inner", {6, 6});
  BoxBack(inner, "Back", kCell);
  eng::RectTransform* swatch = Box(rt, "colorImage", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -16}, {130, 110});
  // The swatch starts white, so a colour set on it later isn't tinted by the template.
  cell->colorImage = Fill(swatch->gameObject(), eng::Color(1, 1, 1));
  cell->colorImage->raycastTarget = false;
  cell->nameText = TextAt(rt, "nameText", {.5f, 0}, {0, 34}, {164, 40}, 22, S::kBodyText);
  eng::RectTransform* line = Box(rt, "selectedBottomLineGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 6}, {-24, 6});
  Fill(line->gameObject(), S::kHeaderText)->raycastTarget = false;
  cell->selectedBottomLineGO = line->gameObject();
  // The clear fill gives the cell's root a graphic of the full cell size, so a tap between the
  // swatch and the name also reaches the button.
  Fill(rt->gameObject(), kClear);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnItemButtonClick",
                                                                              &ColorsCustomizationGUIItem::OnItemButtonClick);
  // The template is left in its unselected look, so a cell made from it starts unmarked until the
  // section selects it.
  border->gameObject()->SetActive(false);
  line->gameObject()->SetActive(false);
  return rt->gameObject();
}

// Has the same size, object name and button wiring as the colour cell, so `ItemsSection` can use
// either one. Selection is shown by a lighter back under the icon instead of a ring.
eng::GameObject* RimCell(eng::Transform* row) {
  eng::RectTransform* rt = Box(row, "cellTemplate", {0, .5f}, {0, .5f}, {.5f, .5f}, {0, 0}, kCellSize);
  CellSize(rt);
  auto* cell = rt->gameObject()->AddComponent<WheelCustomizationGUIItem>();
  BoxBack(rt, "Back", kCell);
  // Made after the plain back and before the icon, so it covers the first and stays behind the
  // second.
  eng::RectTransform* back = Stretch(rt, "selectedBackImage");
  BoxBack(back, "Back", eng::Color(0.3f, 0.34f, 0.46f));
  cell->selectedBackImage = back->gameObject();
  eng::RectTransform* icon = Box(rt, "iconImage", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -10}, {124, 124});
  cell->iconImage = icon->gameObject()->AddComponent<eng::RawImage>();
  cell->iconImage->raycastTarget = false;
  cell->nameText = TextAt(rt, "nameText", {.5f, 0}, {0, 30}, {164, 40}, 22, S::kBodyText);
  eng::RectTransform* line = Box(rt, "selectedBottomLine", {0, 0}, {1, 0}, {.5f, 0}, {0, 6}, {-24, 6});
  Fill(line->gameObject(), S::kHeaderText)->raycastTarget = false;
  cell->selectedBottomLine = line->gameObject();
  Fill(rt->gameObject(), kClear);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnItemButtonClick",
                                                                              &WheelCustomizationGUIItem::OnItemButtonClick);
  back->gameObject()->SetActive(false);
  line->gameObject()->SetActive(false);
  return rt->gameObject();
}

/// The buy sub-area at the strip's right end.
void BuyArea(eng::Transform* strip, ItemsSectionSubpanel* section) {
  // Takes the shared base class, so one pair of purchase handlers serves the three item sections.
  // The two buttons are 170 wide and centred 95 to each side, which leaves 20 between them and 10
  // to each edge of the 380 wide area.
  eng::RectTransform* buy = Box(strip, "buySubpanelGO", {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {380, 230});
  BoxBack(buy, "Back", S::kBar);
  LocalizedLabel(Box(buy, "TitleBox", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -10}, {360, 40}), "Title", "common_buy", 28, S::kHeaderText, true);
  ButtonParts soft = LabelledButton(buy, "BuyForSoftButton", S::kConfirm, {-95, 20}, {170, 90}, {.5f, 0});
  soft.button->onClick.AddPersistentListener(section, "OnBuyItemForSoftCurrencyButtonClick",
                                             &ItemsSectionSubpanel::OnBuyItemForSoftCurrencyButtonClick);
  // The button's own label is switched off because an icon and a price text take its place.
  soft.label->gameObject()->SetActive(false);
  Icon(soft.button->transform(), "CoinsIcon", eng::LookIcon::Coins, {-50, 0}, 40);
  section->softPriceText = TextAt(soft.button->transform(), "softPriceText", {.5f, .5f}, {20, 0}, {110, 50}, 28, S::kInk);
  // With the pivot on the bottom edge, the y of 20 is the gap under the button, which then covers
  // 20 to 110 of the area's 230.
  static_cast<eng::RectTransform*>(soft.button->transform())->SetPivot({.5f, 0});
  ButtonParts hard = LabelledButton(buy, "BuyForHardButton", kBlue, {95, 20}, {170, 90}, {.5f, 0});
  hard.button->onClick.AddPersistentListener(section, "OnBuyItemForHardCurrencyButtonClick",
                                             &ItemsSectionSubpanel::OnBuyItemForHardCurrencyButtonClick);
  hard.label->gameObject()->SetActive(false);
  Icon(hard.button->transform(), "GemsIcon", eng::LookIcon::Gems, {-50, 0}, 40);
  section->hardPriceText = TextAt(hard.button->transform(), "hardPriceText", {.5f, .5f}, {20, 0}, {110, 50}, 28, S::kInk);
  static_cast<eng::RectTransform*>(hard.button->transform())->SetPivot({.5f, 0});
  // `UpdateBuyPanel` does nothing while `buySubpanelGO` is unset, so this assignment is what lets
  // the area appear at all.
  section->buySubpanelGO = buy->gameObject();
  buy->gameObject()->SetActive(false);
}

template <class T>
void AxleButtons(eng::Transform* strip, T* section) {
  // The method's name and its pointer are given side by side and must refer to the same method;
  // the compiler checks the pointer but not the text.
  struct Axle {
    const char* name;
    const char* key;
    const char* method;
    void (AxleSectionSubpanel::*click)();
    AxleGUIType axle;
  } axles[] = {{"AllAxleButton", "customize_axle_all", "OnAllAxleButtonClick", &AxleSectionSubpanel::OnAllAxleButtonClick, AxleGUIType::ALL},
               {"FrontAxleButton", "customize_axle_front", "OnFrontAxleButtonClick", &AxleSectionSubpanel::OnFrontAxleButtonClick,
                AxleGUIType::FRONT},
               {"RearAxleButton", "customize_axle_rear", "OnRearAxleButtonClick", &AxleSectionSubpanel::OnRearAxleButtonClick,
                AxleGUIType::REAR}};
  // Each step is the button's width of 180 plus a gap of 16, so the buttons start at 20, 216 and
  // 412.
  float x = 20;
  for (const Axle& a : axles) {
    // The cast makes the target's type match the handlers, which belong to `AxleSectionSubpanel`.
    // The row of cells reaches 250 of the strip's 300 units, so the y of 50 from the top edge
    // lifts the buttons clear of it.
    BaseSelectableButton radio = RadioButton(strip, a.name, a.key, {0, 1}, {x, 50}, {180, 56},
                                             static_cast<AxleSectionSubpanel*>(section), a.method, a.click);
    // `RadioButton` returns the plain base type, so its active look is copied into a button that
    // also knows its axle; `SetAxle` finds the button to light by that value.
    AxleSelectableButton button;
    button.activeButtonGO = radio.activeButtonGO;
    button.axleType = a.axle;
    // The section later takes pointers to these elements in `BuildAxleButtons`, so the vector has
    // to be complete before `SetupScript` runs.
    section->axleButtons.push_back(button);
    x += 196;
  }
}

template <class T>
T* ItemsSection(eng::Transform* root, const std::string& name, bool colours, bool axles) {
  eng::RectTransform* strip = Strip(root, name);
  auto* section = strip->gameObject()->AddComponent<T>();
  // The 400 keeps the right end free for the buy area. It has to change together with the width
  // given in `BuyArea`.
  eng::RectTransform* row = Row(strip, 400);
  section->rowParent = row->gameObject();
  section->cellTemplate = colours ? ColourCell(row) : RimCell(row);
  if (axles) {
    // The check at compile time is needed besides the `axles` flag: the paint section has no axle
    // buttons, and the call would not compile for it.
    if constexpr (std::is_base_of_v<AxleSectionSubpanel, T>) AxleButtons(strip, section);
  }
  BuyArea(strip, section);
  // A strip is built inactive and stays out of sight until its section is opened.
  strip->gameObject()->SetActive(false);
  return section;
}

eng::Slider* SliderRow(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 position,
                       SuspensionSectionSubpanel* section, const char* method, void (SuspensionSectionSubpanel::*handler)(float)) {
  // Inside the 760 wide row the label takes 0 to 280 and the slider 300 to 740.
  eng::RectTransform* row = Box(parent, name + "Row", {0, 1}, {0, 1}, {0, 1}, position, {760, 80});
  eng::RectTransform* label = Box(row, "LabelBox", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {280, 60});
  LocalizedLabel(label, "Label", key, 28, S::kBodyText, true)->GetComponent<eng::Text>()->alignment = eng::TextAnchor::MiddleLeft;
  eng::RectTransform* rt = Box(row, name, {0, .5f}, {0, .5f}, {0, .5f}, {300, 0}, {440, 44});
  Fill(rt->gameObject(), kTrack);
  auto* slider = rt->gameObject()->AddComponent<eng::Slider>();
  eng::RectTransform* fillArea = Stretch(rt, "FillArea", {4, 4});
  eng::RectTransform* fill = Stretch(fillArea, "Fill");
  // The fill lies over the track, so it ignores presses and leaves them to the slider.
  Fill(fill->gameObject(), kBlue)->raycastTarget = false;
  slider->fillRect = fill;
  // The handle is 36 wide and centred on its point, so an inset of 18 keeps it inside the track at
  // both ends. It travels 440 - 36 = 404 units.
  eng::RectTransform* handleArea = Stretch(rt, "HandleArea", {18, 0});
  // Anchored to the full height of its area plus 16, so the handle is 60 high on a track of 44 and
  // stands out by 8 above and below.
  eng::RectTransform* handle = Box(handleArea, "Handle", {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {36, 16});
  BoxBack(handle, "Back", S::kHeaderText);
  slider->handleRect = handle;
  slider->onValueChanged.AddPersistentListener(section, method, handler);
  return slider;
}

eng::GameObject* SuspensionSection(eng::Transform* root) {
  eng::RectTransform* strip = Strip(root, "suspensionSubpanelGO");
  // Four slider rows need more than the usual strip height. They start at 20, 110, 200 and 290
  // from the top and are 80 high, so the last ends at 370 of 380.
  strip->SetSizeDelta({0, 380});
  auto* section = strip->gameObject()->AddComponent<SuspensionSectionSubpanel>();
  section->frontSuspRangeSlider = SliderRow(strip, "frontSuspRangeSlider", "customize_front_height", {40, -20}, section,
                                            "OnChangeFrontHeightSlider", &SuspensionSectionSubpanel::OnChangeFrontHeightSlider);
  section->rearSuspRangeSlider = SliderRow(strip, "rearSuspRangeSlider", "customize_rear_height", {40, -110}, section,
                                           "OnChangeRearHeightSlider", &SuspensionSectionSubpanel::OnChangeRearHeightSlider);
  section->fwCamberSlider = SliderRow(strip, "fwCamberSlider", "customize_front_camber", {40, -200}, section,
                                      "OnChangeFwWheelChamberSlider", &SuspensionSectionSubpanel::OnChangeFwWheelChamberSlider);
  section->rwCamberSlider = SliderRow(strip, "rwCamberSlider", "customize_rear_camber", {40, -290}, section,
                                      "OnChangeRwWheelChamberSlider", &SuspensionSectionSubpanel::OnChangeRwWheelChamberSlider);
  // Save and reset are anchored to the bottom right, away from the rows that end at x 800. Their y
  // values differ by 120 for a height of 100, which leaves a gap of 20.
  Button(strip, "SaveButton", "common_save", S::kConfirm, {1, 0}, {-40, 160}, {300, 100}, section, "OnSaveButtonClick",
         &SuspensionSectionSubpanel::OnSaveButtonClick, 34);
  Button(strip, "ResetButton", "customize_reset", S::kCancel, {1, 0}, {-40, 40}, {300, 100}, section, "OnResetButtonClick",
         &SuspensionSectionSubpanel::OnResetButtonClick, 34);
  strip->gameObject()->SetActive(false);
  return strip->gameObject();
}

// --- the screens ----------------------------------------------------------------------------------

eng::GameObject* BuildFrame(eng::World& world) {
  auto* panel = PanelRoot<SuperMainCustomizationPanel>(world, kClear);
  // The frame covers the screen, so its clear image must ignore presses or it would take the drags
  // meant for the showroom.
  panel->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildMain(eng::World& world) {
  // Clear and letting drags through to the garage's catcher, except on its controls.
  auto* panel = PanelRoot<MainCustomizationPanel>(world, kClear);
  panel->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  eng::Transform* root = panel->transform();
  // The car's data at the top left, under the top bar.
  eng::RectTransform* info = Box(root, "CarInfo", {0, 1}, {0, 1}, {0, 1}, {30, -140}, {560, 250});
  BoxBack(info, "Back", kPanel);
  panel->carNameText = TextAt(info, "carNameText", {0, 1}, {280, -45}, {520, 70}, 48, S::kHeaderText, eng::TextAnchor::MiddleLeft);
  panel->carRarityText = TextAt(info, "carRarityText", {0, 1}, {280, -105}, {520, 44}, 30, S::kInfoText, eng::TextAnchor::MiddleLeft);
  eng::Text* level = TextAt(info, "carLevelText", {0, 1}, {150, -160}, {260, 44}, 30, S::kBodyText, eng::TextAnchor::MiddleLeft);
  // The level is set as a parameter of a localised text, not as a finished string, so the wording
  // around the number can follow the language.
  auto* levelLoc = level->gameObject()->AddComponent<TextLocalizationWithParams>();
  levelLoc->key = "common_level_param";
  levelLoc->SetParams("1");
  panel->carLevelText = levelLoc;
  LocalizedLabel(Box(info, "DpCaptionBox", {0, 1}, {0, 1}, {0, .5f}, {20, -212}, {200, 44}), "DpCaption", "customize_drift_bonus", 26,
                 S::kInfoText, true)
      ->GetComponent<eng::Text>()
      ->alignment = eng::TextAnchor::MiddleLeft;
  // Centred at 330 and 200 wide, so it starts at 230, just after the caption that ends at 220.
  panel->driftPointsBonusText = TextAt(info, "driftPointsBonusText", {0, 1}, {330, -212}, {200, 44}, 30, S::kHeaderText,
                                       eng::TextAnchor::MiddleLeft);
  // The sections down the right side.
  struct Entry {
    // The order of the entries is both the order on screen from the top down and the order in
    // `sectionButtons`.
    const char* name;
    const char* key;
    const char* method;
    void (MainCustomizationPanel::*click)();
    Section section;
  } entries[] = {
      {"WheelsSectionButton", "customize_section_rims", "OnWheelsSectionButtonClick", &MainCustomizationPanel::OnWheelsSectionButtonClick,
       Section::WHEELS},
      {"PaintSectionButton", "customize_section_paint", "OnPaintSectionButtonClick", &MainCustomizationPanel::OnPaintSectionButtonClick,
       Section::PAINT},
      {"SuspensionSectionButton", "customize_section_suspension", "OnSuspensionSectionButtonClick",
       &MainCustomizationPanel::OnSuspensionSectionButtonClick, Section::SUSPENSION},
      {"WheelPaintsSectionButton", "customize_section_wheel_paint", "OnWheelPaintsSectionButtonClick",
       &MainCustomizationPanel::OnWheelPaintsSectionButtonClick, Section::WHEEL_PAINTS},
      {"DecalsSectionButton", "customize_section_decals", "OnDecalsSectionButtonClick", &MainCustomizationPanel::OnDecalsSectionButtonClick,
       Section::DECALS},
  };
  // The height allows one step of 90 for each of the five entries; adding a section means changing
  // the 5 as well.
  eng::RectTransform* sections = Box(root, "Sections", {1, 1}, {1, 1}, {1, 1}, {-30, -140}, {300, 5 * 90});
  float y = 0;
  for (const Entry& e : entries) {
    eng::GameObject* buttonGO = nullptr;
    BaseSelectableButton radio = RadioButton(sections, e.name, e.key, {0, 1}, {0, y}, {300, 76}, panel, e.method, e.click, &buttonGO);
    // The button's object is stored beside the active look so that the panel can reach the button
    // itself, not just its highlight.
    MainCustomizationPanel::CustomizationSectionSelectableButton button;
    button.activeButtonGO = radio.activeButtonGO;
    button.section = e.section;
    button.buttonGO = buttonGO;
    panel->sectionButtons.push_back(button);
    if (e.section == Section::DECALS) panel->decalsSectionButtonGO = buttonGO;
    // The buttons are 76 high, so a step of 90 leaves 14 between them.
    y -= 90;
  }
  // No section open: the car choice along the bottom, above the bottom bar.
  eng::RectTransform* idle = Box(root, "selectedButtonSubpanelGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 160}, {0, 120});
  panel->selectedButtonSubpanelGO = idle->gameObject();
  eng::RectTransform* choose = Box(idle, "selectCarSubpanelGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {760, 110});
  panel->selectCarSubpanelGO = choose->gameObject();
  ButtonParts prev = LabelledButton(choose, "PrevCarButton", kBlue, {0, 0}, {110, 110}, {0, .5f});
  prev.button->onClick.AddPersistentListener(panel, "OnSelectPrevCar", &MainCustomizationPanel::OnSelectPrevCar);
  prev.label->gameObject()->SetActive(false);
  Icon(prev.button->transform(), "Icon", eng::LookIcon::ArrowLeft, {0, 0}, 60);
  ButtonParts next = LabelledButton(choose, "NextCarButton", kBlue, {0, 0}, {110, 110}, {1, .5f});
  next.button->onClick.AddPersistentListener(panel, "OnSelectNextCar", &MainCustomizationPanel::OnSelectNextCar);
  next.label->gameObject()->SetActive(false);
  Icon(next.button->transform(), "Icon", eng::LookIcon::ArrowRight, {0, 0}, 60);
  panel->selectCarButtons = {prev.button, next.button};
  panel->selectButtonGO = Button(choose, "SelectButton", "cars_select", S::kConfirm, {.5f, .5f}, {0, 0}, {380, 110}, panel,
                                 "OnSetSelectedButtonClick", &MainCustomizationPanel::OnSetSelectedButtonClick, 40)
                              .gameObject();
  static_cast<eng::RectTransform*>(panel->selectButtonGO->transform())->SetPivot({.5f, .5f});
  // Has the same centre and size as the select button, so the two cover each other and are meant
  // to be shown one at a time. Neither is hidden here; the panel decides by the car on show.
  eng::RectTransform* mark = Box(choose, "selectedMarkGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {380, 110});
  BoxBack(mark, "Back", S::kBar);
  LocalizedLabel(mark, "Label", "cars_selected", 40, S::kConfirm, true);
  panel->selectedMarkGO = mark->gameObject();
  // The buy area at the left, above the car choice.
  eng::RectTransform* buy = Box(root, "buyCarSubpanel", {0, 0}, {0, 0}, {0, 0}, {30, 300}, {460, 485});
  BoxBack(buy, "Back", kPanel);
  LocalizedLabel(Box(buy, "TitleBox", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -12}, {420, 50}), "Title", "customize_buy_car", 34,
                 S::kHeaderText, true);
  ButtonParts soft = LabelledButton(buy, "buyForSoftButtonGO", S::kConfirm, {0, -80}, {400, 130}, {.5f, 1});
  soft.button->onClick.AddPersistentListener(panel, "OnBuyCarForSoftButtonClick", &MainCustomizationPanel::OnBuyCarForSoftButtonClick);
  soft.label->gameObject()->SetActive(false);
  // Coins and cups share this button because the soft price needs both. Their lines sit 28 above
  // and 28 below the middle, 56 apart for texts 50 high.
  Icon(soft.button->transform(), "CoinsIcon", eng::LookIcon::Coins, {-140, 28}, 44);
  panel->softPriceText = TextAt(soft.button->transform(), "softPriceText", {.5f, .5f}, {30, 28}, {260, 50}, 36, S::kInk);
  Icon(soft.button->transform(), "CupsIcon", eng::LookIcon::Cups, {-140, -28}, 44);
  panel->cupsPriceText = TextAt(soft.button->transform(), "cupsPriceText", {.5f, .5f}, {30, -28}, {260, 50}, 36, S::kInk);
  panel->buyForSoftButtonGO = soft.gameObject();
  eng::RectTransform* or_ = Box(buy, "priceSeparatorGO", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -222}, {400, 50});
  LocalizedLabel(or_, "Label", "customize_or", 30, S::kInfoText, true);
  panel->priceSeparatorGO = or_->gameObject();
  // The soft price and the separator hang from the top edge, while this button and the membership
  // button stand on the bottom edge. Going from the tall height of 485 to the short one of 300
  // therefore brings the two groups 185 units closer.
  ButtonParts hard = LabelledButton(buy, "buyForHardButtonGO", kBlue, {0, 30}, {400, 110}, {.5f, 0});
  hard.button->onClick.AddPersistentListener(panel, "OnBuyCarForHardButtonClick", &MainCustomizationPanel::OnBuyCarForHardButtonClick);
  hard.label->gameObject()->SetActive(false);
  Icon(hard.button->transform(), "GemsIcon", eng::LookIcon::Gems, {-120, 0}, 50);
  panel->hardPriceText = TextAt(hard.button->transform(), "hardPriceText", {.5f, .5f}, {30, 0}, {260, 60}, 40, S::kInk);
  panel->buyForHardButtonGO = hard.gameObject();
  panel->membershipButtonGO = Button(buy, "membershipButtonGO", "common_membership", S::kHeaderText, {.5f, 0}, {0, 150}, {400, 110},
                                     panel, "OnBuySubscriptionCarButtonClick", &MainCustomizationPanel::OnBuySubscriptionCarButtonClick, 36)
                                  .gameObject();
  panel->buyCarSubpanel = buy;
  panel->cupsAnimator = buy->gameObject()->AddComponent<eng::Animator>();
  // The four sections along the bottom (the bottom bar hides while one is open).
  panel->wheelsSubpanelGO = ItemsSection<WheelsSectionSubpanel>(root, "wheelsSubpanelGO", false, true)->gameObject();
  panel->paintsSubpanelGO = ItemsSection<PaintsSectionSubpanel>(root, "paintsSubpanelGO", true, false)->gameObject();
  panel->wheelPaintsSubpanelGO = ItemsSection<WheelPaintsSectionSubpanel>(root, "wheelPaintsSubpanelGO", true, true)->gameObject();
  panel->suspensionSubpanelGO = SuspensionSection(root);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// Needs no fields for its controls: the two arrows call the panel's step methods directly and
// nothing on it shows the car.
eng::GameObject* BuildStepper(eng::World& world) {
  auto* panel = PanelRoot<SelectVehiclePanel>(world, kClear);
  panel->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  eng::RectTransform* row = Box(panel->transform(), "Window", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 170}, {520, 110});
  ButtonParts prev = LabelledButton(row, "PrevVehicleButton", kBlue, {0, 0}, {110, 110}, {0, .5f});
  prev.button->onClick.AddPersistentListener(panel, "OnSelectPrevVehicle", &SelectVehiclePanel::OnSelectPrevVehicle);
  prev.label->gameObject()->SetActive(false);
  Icon(prev.button->transform(), "Icon", eng::LookIcon::ArrowLeft, {0, 0}, 60);
  ButtonParts next = LabelledButton(row, "NextVehicleButton", kBlue, {0, 0}, {110, 110}, {1, .5f});
  next.button->onClick.AddPersistentListener(panel, "OnSelectNextVehicle", &SelectVehiclePanel::OnSelectNextVehicle);
  next.label->gameObject()->SetActive(false);
  Icon(next.button->transform(), "Icon", eng::LookIcon::ArrowRight, {0, 0}, 60);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterCustomizationPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<SuperMainCustomizationPanel>(world, [&world] { return BuildFrame(world); });
  RegisterPanelTemplate<MainCustomizationPanel>(world, [&world] { return BuildMain(world); });
  RegisterPanelTemplate<SelectVehiclePanel>(world, [&world] { return BuildStepper(world); });
  RegisterDecalsPanelTemplates(world);
}

}  // namespace game
