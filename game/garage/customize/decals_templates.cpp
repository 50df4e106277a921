#include "game/garage/customize/decals_templates.h"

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
#include "game/garage/customize/decal_colors.h"
#include "game/garage/customize/decal_handles.h"
#include "game/garage/customize/decal_purchase_panels.h"
#include "game/garage/customize/decals_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

const eng::Color kClear(0, 0, 0, 0), kPanel(0.1f, 0.11f, 0.16f, 0.92f), kBlue(0.22f, 0.5f, 0.92f), kCell(0.16f, 0.18f, 0.25f),
    kTrack(0.05f, 0.06f, 0.09f);

template <class T>
ButtonParts Button(eng::Transform* parent, const std::string& name, const std::string& key, const eng::Color& color, Vector2 anchor,
                   Vector2 position, Vector2 size, T* target, const char* method, void (T::*handler)(), float fontSize = 28) {
  ButtonParts parts = LocalizedButton(parent, name, key, color, position, size, anchor, fontSize);
  parts.button->onClick.AddPersistentListener(target, method, handler);
  // The bar colour is dark: its labels are light.
  if (color.r == S::kBar.r && color.g == S::kBar.g && color.b == S::kBar.b) parts.label->SetColor(S::kBodyText);
  return parts;
}

void FixedSize(eng::RectTransform* rt, Vector2 size) {
  auto* e = rt->gameObject()->AddComponent<eng::LayoutElement>();
  e->minWidth = e->preferredWidth = size.x;
  e->minHeight = e->preferredHeight = size.y;
}

eng::GameObject* Marker(eng::Transform* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                        Vector2 position, Vector2 size, const eng::Color& color) {
  eng::RectTransform* rt = Box(parent, name, anchorMin, anchorMax, pivot, position, size);
  Fill(rt->gameObject(), color)->raycastTarget = false;
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

/// A price row centred on `position`: money icons and numbers laid left to right, 8 apart, the row
/// as wide as what it shows. A hidden icon or number takes no room, so a number always starts just
/// right of the icon beside it, whatever its digits.
eng::RectTransform* CostRow(eng::Transform* parent, const std::string& name, Vector2 position, float height) {
  eng::RectTransform* row = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, {height, height});
  auto* group = row->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = 8;
  group->childControlWidth = group->childControlHeight = true;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = true;
  auto* fitter = row->gameObject()->AddComponent<eng::ContentSizeFitter>();
  fitter->horizontalFit = eng::FitMode::PreferredSize;
  fitter->verticalFit = eng::FitMode::Unconstrained;
  return row;
}

eng::GameObject* CostIcon(eng::RectTransform* row, const std::string& name, eng::LookIcon look) {
  const float size = row->rect().height;
  eng::Image* icon = Icon(row, name, look, {0, 0}, size);
  FixedSize(static_cast<eng::RectTransform*>(icon->transform()), {size, size});
  return icon->gameObject();
}

eng::Text* CostNumber(eng::RectTransform* row, const std::string& name, float fontSize, const eng::Color& color) {
  eng::RectTransform* box = Box(row, name, {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {10, row->rect().height});
  auto* text = box->gameObject()->AddComponent<eng::Text>();
  text->fontSize = fontSize;
  text->alignment = eng::TextAnchor::MiddleLeft;
  text->horizontalOverflow = eng::HorizontalWrapMode::Overflow;
  text->SetColor(color);
  text->raycastTarget = false;
  return text;
}

eng::RawImage* IconBox(eng::Transform* parent, Vector2 position, Vector2 size) {
  eng::RectTransform* icon = Box(parent, "iconImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, size);
  auto* raw = icon->gameObject()->AddComponent<eng::RawImage>();
  raw->raycastTarget = false;
  auto* fitter = icon->gameObject()->AddComponent<eng::AspectRatioFitter>();
  fitter->aspectMode = eng::AspectMode::FitInParent;
  return raw;
}

// --- cells -----------------------------------------------------------------------------------------

eng::GameObject* GroupCell(eng::Transform* list) {
  eng::RectTransform* rt = Box(list, "groupTemplate", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {320, 90});
  FixedSize(rt, {320, 90});
  auto* cell = rt->gameObject()->AddComponent<DecalGroupGUIItem>();
  BoxBack(rt, "Back", kCell);
  cell->selectedBackGO = Marker(rt, "selectedBackGO", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, eng::Color(0.3f, 0.34f, 0.46f));
  eng::RectTransform* icon = Box(rt, "iconImage", {0, .5f}, {0, .5f}, {0, .5f}, {12, 0}, {66, 66});
  cell->iconImage = icon->gameObject()->AddComponent<eng::RawImage>();
  cell->iconImage->raycastTarget = false;
  eng::RectTransform* text = Box(rt, "nameBox", {0, 0}, {1, 1}, {0, .5f}, {90, 0}, {-100, 0});
  cell->nameText = Label(text, "nameText", 28, S::kBodyText, eng::TextAnchor::MiddleLeft, {0, 0});
  Fill(rt->gameObject(), kClear);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnItemButtonClick",
                                                                              &DecalGroupGUIItem::OnItemButtonClick);
  return rt->gameObject();
}

eng::GameObject* DecalCell(eng::Transform* row) {
  eng::RectTransform* rt = Box(row, "decalTemplate", {0, .5f}, {0, .5f}, {.5f, .5f}, {0, 0}, {150, 150});
  FixedSize(rt, {150, 150});
  auto* cell = rt->gameObject()->AddComponent<DecalCustomizationGUIItem>();
  BoxBack(rt, "Back", kCell);
  cell->selectedBackGO = Marker(rt, "selectedBackGO", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, eng::Color(0.3f, 0.34f, 0.46f));
  cell->iconImage = IconBox(rt, {0, 6}, {120, 120});
  cell->selectedBottomLineGO = Marker(rt, "selectedBottomLineGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 6}, {-24, 6}, S::kHeaderText);
  Fill(rt->gameObject(), kClear);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnItemButtonClick",
                                                                              &DecalCustomizationGUIItem::OnItemButtonClick);
  return rt->gameObject();
}

eng::GameObject* LayerCell(eng::Transform* list, DecalsPanel* panel) {
  eng::RectTransform* rt = Box(list, "layerTemplate", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {320, 110});
  FixedSize(rt, {320, 110});
  auto* cell = rt->gameObject()->AddComponent<DecalEditorInstanceGUIItem>();
  BoxBack(rt, "Back", kCell);
  eng::RectTransform* iconArea = Box(rt, "iconArea", {0, .5f}, {0, .5f}, {0, .5f}, {10, 0}, {90, 90});
  Fill(iconArea->gameObject(), kTrack)->raycastTarget = false;
  cell->iconImage = IconBox(iconArea, {0, 0}, {84, 84});
  cell->selectedBottomLineGO = Marker(rt, "selectedBottomLineGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 4}, {-16, 6}, S::kHeaderText);
  eng::RectTransform* buttons = Box(rt, "layerButtonsGO", {0, 0}, {1, 1}, {0, .5f}, {110, 0}, {-116, 0});
  struct LayerButton {
    const char* name;
    const char* key;
    const char* method;
    void (DecalsPanel::*click)();
    Vector2 position;
  } layerButtons[] = {{"LayerUpButton", "decals_layer_up", "OnLayerUpButtonClick", &DecalsPanel::OnLayerUpButtonClick, {0, 52}},
                      {"LayerDownButton", "decals_layer_down", "OnLayerDownButtonClick", &DecalsPanel::OnLayerDownButtonClick, {102, 52}},
                      {"CopyLayerButton", "decals_copy_layer", "OnCopyLayerButtonClick", &DecalsPanel::OnCopyLayerButtonClick, {0, 6}},
                      {"RemoveLayerButton", "decals_remove_layer", "OnRemoveLayerButtonClick", &DecalsPanel::OnRemoveLayerButtonClick,
                       {102, 6}}};
  for (const LayerButton& b : layerButtons)
    Button(buttons, b.name, b.key, b.click == &DecalsPanel::OnRemoveLayerButtonClick ? S::kCancel : S::kBar, {0, 0}, b.position,
           {96, 44}, panel, b.method, b.click, 20);
  for (auto* child : {buttons})
    for (int i = 0; i < child->childCount(); ++i)
      static_cast<eng::RectTransform*>(child->GetChild(i))->SetPivot({0, 0});
  cell->layerButtonsGO = buttons->gameObject();
  buttons->gameObject()->SetActive(false);
  Fill(rt->gameObject(), kClear);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnItemButtonClick",
                                                                              &DecalEditorInstanceGUIItem::OnItemButtonClick);
  return rt->gameObject();
}

eng::GameObject* SlotCell(eng::Transform* row) {
  eng::RectTransform* rt = Box(row, "slotTemplate", {0, .5f}, {0, .5f}, {.5f, .5f}, {0, 0}, {150, 64});
  FixedSize(rt, {150, 64});
  auto* cell = rt->gameObject()->AddComponent<DecalsSlotGUIItem>();
  BoxBack(rt, "Back", S::kHeaderText);
  cell->nameText = Label(rt, "nameText", 26, S::kInk, eng::TextAnchor::MiddleCenter, {0, 0});
  ButtonParts button = LabelledButton(rt, "SlotButton", S::kBar, {0, 0}, {150, 64}, {.5f, .5f}, 26);
  static_cast<eng::RectTransform*>(button.button->transform())->SetPivot({.5f, .5f});
  button.label->SetColor(S::kBodyText);
  cell->buttonText = button.label;
  cell->buttonGO = button.gameObject();
  button.button->onClick.AddPersistentListener(cell, "OnItemButtonClick", &DecalsSlotGUIItem::OnItemButtonClick);
  return rt->gameObject();
}

eng::GameObject* ColourCell(eng::Transform* row, const std::string& name) {
  eng::RectTransform* rt = Box(row, name, {0, .5f}, {0, .5f}, {.5f, .5f}, {0, 0}, {90, 90});
  FixedSize(rt, {90, 90});
  auto* cell = rt->gameObject()->AddComponent<DecalColorGUIItem>();
  cell->selectedGO = Marker(rt, "selectedGO", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {8, 8}, S::kHeaderText);
  eng::RectTransform* swatch = Stretch(rt, "colorIcon", {6, 6});
  cell->colorIcon = Fill(swatch->gameObject(), eng::Color(1, 1, 1));
  cell->colorIcon->raycastTarget = false;
  eng::RectTransform* index = Box(rt, "indexBox", {0, 0}, {0, 0}, {0, 0}, {8, 4}, {40, 30});
  cell->indexText = Label(index, "indexText", 20, S::kInk, eng::TextAnchor::MiddleLeft, {0, 0});
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnItemButtonClick",
                                                                              &DecalColorGUIItem::OnItemButtonClick);
  return rt->gameObject();
}

eng::RectTransform* RowList(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size, eng::RectTransform** content) {
  ScrollListParts list = ScrollList(parent, name, position, size, true);
  *content = list.content;
  return list.view;
}

eng::Slider* ColourSlider(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 position,
                          DecalColorsSubpanel* colours, eng::Image** backOut) {
  eng::RectTransform* row = Box(parent, name + "Row", {0, 1}, {0, 1}, {0, 1}, position, {540, 56});
  eng::RectTransform* label = Box(row, "LabelBox", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {190, 50});
  LocalizedLabel(label, "Label", key, 22, S::kBodyText, true)->GetComponent<eng::Text>()->alignment = eng::TextAnchor::MiddleLeft;
  eng::RectTransform* rt = Box(row, name, {0, .5f}, {0, .5f}, {0, .5f}, {200, 0}, {330, 36});
  eng::Image* back = Fill(rt->gameObject(), backOut ? eng::Color(1, 1, 1) : kTrack);
  if (backOut) *backOut = back;
  auto* slider = rt->gameObject()->AddComponent<eng::Slider>();
  eng::RectTransform* fillArea = Stretch(rt, "FillArea", {4, 4});
  eng::RectTransform* fill = Stretch(fillArea, "Fill");
  Fill(fill->gameObject(), eng::Color(1, 1, 1, 0.25f))->raycastTarget = false;
  slider->fillRect = fill;
  eng::RectTransform* handleArea = Stretch(rt, "HandleArea", {14, 0});
  eng::RectTransform* handle = Box(handleArea, "Handle", {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {28, 16});
  BoxBack(handle, "Back", S::kHeaderText);
  slider->handleRect = handle;
  slider->onValueChanged.AddPersistentListener(colours, "OnColorHSVASliderChanged", &DecalColorsSubpanel::OnColorHSVASliderChanged);
  return slider;
}

// --- the editor ------------------------------------------------------------------------------------

eng::GameObject* BuildEditor(eng::World& world) {
  auto* panel = PanelRoot<DecalsPanel>(world, kClear);
  panel->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  eng::Transform* root = panel->transform();

  // The left column: the groups or the layers.
  eng::RectTransform* left = Box(root, "LeftColumn", {0, 0}, {0, 1}, {0, .5f}, {20, 40}, {360, -320});
  BoxBack(left, "Back", kPanel);
  panel->groupsViewButtonGO = Button(left, "GroupsViewButton", "decals_groups", S::kBar, {0, 1}, {10, -10}, {165, 60}, panel,
                                     "OnGroupsViewButtonClick", &DecalsPanel::OnGroupsViewButtonClick)
                                  .gameObject();
  panel->layersViewButtonGO = Button(left, "LayersViewButton", "decals_layers", S::kBar, {1, 1}, {-10, -10}, {165, 60}, panel,
                                     "OnLayersViewButtonClick", &DecalsPanel::OnLayersViewButtonClick)
                                  .gameObject();
  static_cast<eng::RectTransform*>(panel->groupsViewButtonGO->transform())->SetPivot({0, 1});
  static_cast<eng::RectTransform*>(panel->layersViewButtonGO->transform())->SetPivot({1, 1});
  eng::RectTransform* count = Box(left, "layersCountBox", {0, 1}, {1, 1}, {.5f, 1}, {0, -76}, {-20, 40});
  eng::Text* countText = Label(count, "layersCountText", 26, S::kHeaderText, eng::TextAnchor::MiddleCenter, {0, 0});
  panel->layersCountTexts.emplace_back(countText);
  eng::RectTransform* groups = Box(left, "groupsViewGO", {0, 0}, {1, 1}, {.5f, 0}, {0, 10}, {-20, -130});
  ScrollListParts groupList = ScrollList(groups, "GroupsList", {0, 0}, {340, 600}, false);
  groupList.view->SetAnchorMin({0, 0});
  groupList.view->SetAnchorMax({1, 1});
  groupList.view->SetSizeDelta({0, 0});
  panel->groupsViewGO = groups->gameObject();
  panel->groupsParent = groupList.content->gameObject();
  panel->groupTemplate = GroupCell(groupList.content);
  eng::RectTransform* layers = Box(left, "layersViewGO", {0, 0}, {1, 1}, {.5f, 0}, {0, 10}, {-20, -130});
  ScrollListParts layerList = ScrollList(layers, "LayersList", {0, 0}, {340, 600}, false);
  layerList.view->SetAnchorMin({0, 0});
  layerList.view->SetAnchorMax({1, 1});
  layerList.view->SetSizeDelta({0, 0});
  panel->layersViewGO = layers->gameObject();
  panel->layersParent = layerList.content->gameObject();
  panel->layersScroll = layerList.scroll;
  panel->layerTemplate = LayerCell(layerList.content, panel);

  // The bottom strip: the decals of the group and the buy-decal button.
  eng::RectTransform* strip = Box(root, "decalPanelGO", {0, 0}, {1, 0}, {0, 0}, {400, 40}, {-420, 210});
  BoxBack(strip, "Back", kPanel);
  eng::RectTransform* decalsRow = nullptr;
  eng::RectTransform* decalsView = RowList(strip, "DecalsList", {0, 0}, {600, 190}, &decalsRow);
  decalsView->SetAnchorMin({0, 0});
  decalsView->SetAnchorMax({1, 1});
  decalsView->SetSizeDelta({-230, -20});
  decalsView->SetAnchoredPosition({-105, 0});
  panel->decalsParent = decalsRow->gameObject();
  panel->decalTemplate = DecalCell(decalsRow);
  ButtonParts buy = Button(strip, "BuyDecalButton", "decals_buy_decal", S::kConfirm, {1, .5f}, {-15, 0}, {190, 150}, panel,
                           "OnBuyDecalItemButtonClick", &DecalsPanel::OnBuyDecalItemButtonClick, 28);
  static_cast<eng::RectTransform*>(buy.button->transform())->SetPivot({1, .5f});
  buy.label->transform()->SetLocalPosition({0, 34, 0});
  panel->buyDecalButtonGO = buy.gameObject();
  panel->buyDecalCoinsIconGO = Icon(buy.button->transform(), "CoinsIcon", eng::LookIcon::Coins, {-50, -28}, 40)->gameObject();
  panel->buyDecalGemsIconGO = Icon(buy.button->transform(), "GemsIcon", eng::LookIcon::Gems, {-50, -28}, 40)->gameObject();
  eng::RectTransform* cost = Box(buy.button->transform(), "costBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {22, -28}, {110, 44});
  panel->buyDecalCostText = Label(cost, "buyDecalCostText", 30, S::kInk, eng::TextAnchor::MiddleCenter, {0, 0});
  buy.gameObject()->SetActive(false);
  panel->decalPanelGO = strip->gameObject();

  // The slot bar, top centre.
  eng::RectTransform* slots = Box(root, "slotsPanelGO", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -130}, {760, 90});
  BoxBack(slots, "Back", kPanel);
  auto* slotBar = slots->gameObject()->AddComponent<DecalsSlotsSubpanel>();
  eng::RectTransform* slotRow = Box(slots, "slotsParent", {0, 0}, {1, 1}, {0, .5f}, {10, 0}, {-200, -16});
  auto* group = slotRow->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = 10;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->childControlWidth = group->childControlHeight = false;
  slotBar->slotsParent = slotRow->gameObject();
  slotBar->slotTemplate = SlotCell(slotRow);
  ButtonParts addSlot = Button(slots, "AddSlotButton", "decals_add_slot", kBlue, {1, .5f}, {-10, 0}, {170, 64}, panel,
                               "OnAddDecalSlotButtonClick", &DecalsPanel::OnAddDecalSlotButtonClick, 26);
  static_cast<eng::RectTransform*>(addSlot.button->transform())->SetPivot({1, .5f});
  slotBar->addSlotButtonGO = addSlot.gameObject();
  panel->slotsSubpanel = slotBar;
  panel->slotsPanelGO = slots->gameObject();

  // The right column: save, close, the view and the layer packs.
  eng::RectTransform* right = Box(root, "RightColumn", {1, 1}, {1, 1}, {1, 1}, {-20, -130}, {220, 420});
  struct SideButton {
    const char* name;
    const char* key;
    const char* method;
    void (DecalsPanel::*click)();
    eng::Color color;
  } side[] = {{"SaveButton", "decals_save", "OnSaveButtonClick", &DecalsPanel::OnSaveButtonClick, S::kConfirm},
              {"CloseButton", "decals_close", "OnCloseButtonClick", &DecalsPanel::OnCloseButtonClick, S::kCancel},
              {"ChangeCameraButton", "decals_camera", "OnChangeCameraButtonClick", &DecalsPanel::OnChangeCameraButtonClick, S::kBar},
              {"BuyLayersButton", "decals_buy_layers", "OnBuyLayersButtonClick", &DecalsPanel::OnBuyLayersButtonClick, kBlue}};
  float y = 0;
  for (const SideButton& b : side) {
    ButtonParts parts = Button(right, b.name, b.key, b.color, {.5f, 1}, {0, y}, {220, 84}, panel, b.method, b.click, 28);
    static_cast<eng::RectTransform*>(parts.button->transform())->SetPivot({.5f, 1});
    if (b.click == &DecalsPanel::OnBuyLayersButtonClick) panel->buyLayersButtonGO = parts.gameObject();
    y -= 100;
  }

  // The centre: the handles and the layer's switches.
  eng::RectTransform* centre = Box(root, "centerSubpanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 70}, {10, 10});
  auto* centerPanel = centre->gameObject()->AddComponent<DecalsCenterSubpanel>();
  eng::RectTransform* move = Box(centre, "MoveHandle", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {96, 96});
  BoxBack(move, "Back", eng::Color(1, 1, 1, 0.35f))->raycastTarget = true;
  Marker(move, "Dot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {14, 14}, S::kHeaderText)->SetActive(true);
  panel->moveHandle = move->gameObject()->AddComponent<DecalDragGUIObject>();
  centerPanel->ceterProjectionTarget = move;
  eng::RectTransform* pivot = Box(centre, "CenterPoint", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {4, 4});
  eng::RectTransform* rotate = Box(centre, "RotateHandle", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {170, 0}, {72, 72});
  BoxBack(rotate, "Back", kBlue)->raycastTarget = true;
  auto* rotateHandle = rotate->gameObject()->AddComponent<DecalMoveAndRotationGUIObject>();
  rotateHandle->centerPointTarget = pivot;
  panel->rotateHandle = rotateHandle;
  eng::RectTransform* switches = Box(centre, "Switches", {.5f, .5f}, {.5f, .5f}, {.5f, 1}, {0, -130}, {900, 70});
  struct Switch {
    const char* name;
    const char* key;
    const char* method;
    void (DecalsPanel::*click)();
  } toggles[] = {{"MirrorButton", "decals_mirror", "OnMirrorButtonClick", &DecalsPanel::OnMirrorButtonClick},
                 {"ReflectButton", "decals_reflect", "OnReflectButtonClick", &DecalsPanel::OnReflectButtonClick},
                 {"ScaleModeButton", "decals_scale_xy", "OnScaleModeButtonClick", &DecalsPanel::OnScaleModeButtonClick},
                 {"ChangeColorButton", "decals_colour", "OnChangeColorButtonClick", &DecalsPanel::OnChangeColorButtonClick},
                 {"UnselectButton", "decals_unselect", "OnUnselectButtonClick", &DecalsPanel::OnUnselectButtonClick}};
  float x = -360;
  for (const Switch& t : toggles) {
    ButtonParts parts = Button(switches, t.name, t.key, S::kBar, {.5f, .5f}, {x, 0}, {170, 64}, panel, t.method, t.click, 22);
    static_cast<eng::RectTransform*>(parts.button->transform())->SetPivot({.5f, .5f});
    parts.label->SetColor(S::kBodyText);
    eng::Transform* b = parts.button->transform();
    if (t.click == &DecalsPanel::OnMirrorButtonClick) {
      panel->mirrorOnIconGO = Marker(b, "mirrorOnIconGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 4}, {-20, 6}, S::kHeaderText);
      panel->mirrorOffIconGO = Marker(b, "mirrorOffIconGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 4}, {-20, 6}, kTrack);
    } else if (t.click == &DecalsPanel::OnReflectButtonClick) {
      panel->reflectOnIconGO = Marker(b, "reflectOnIconGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 4}, {-20, 6}, S::kHeaderText);
      panel->reflectOffIconGO = Marker(b, "reflectOffIconGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 4}, {-20, 6}, kTrack);
    } else if (t.click == &DecalsPanel::OnScaleModeButtonClick) {
      parts.gameObject()->GetComponentInChildren<TextLocalization>(true)->gameObject()->SetActive(false);
      auto mode = [&](const char* name, const char* key) {
        eng::RectTransform* box = Stretch(b, name);
        LocalizedLabel(box, "Label", key, 22, S::kBodyText, true);
        box->gameObject()->SetActive(false);
        return box->gameObject();
      };
      panel->scaleXIconGO = mode("scaleXIconGO", "decals_scale_x");
      panel->scaleYIconGO = mode("scaleYIconGO", "decals_scale_y");
      panel->scaleXYIconGO = mode("scaleXYIconGO", "decals_scale_xy");
    }
    x += 180;
  }
  panel->centerSubpanel = centerPanel;

  // The colour panel, in the bottom strip's place: the current colour, apply and the palette on
  // the left, the sliders on the right.
  eng::RectTransform* coloursBox = Box(root, "colorsPanelGO", {0, 0}, {1, 0}, {0, 0}, {400, 40}, {-420, 300});
  BoxBack(coloursBox, "Back", kPanel);
  auto* colours = coloursBox->gameObject()->AddComponent<DecalColorsSubpanel>();
  eng::RectTransform* current = Box(coloursBox, "CurrentBox", {0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 100});
  colours->currentDecalColorItem = ColourCell(current, "currentDecalColorItem")->GetComponent<DecalColorGUIItem>();
  eng::RectTransform* paletteRow = nullptr;
  eng::RectTransform* paletteView = RowList(coloursBox, "PaletteList", {0, 0}, {420, 120}, &paletteRow);
  paletteView->SetAnchorMin({0, 0});
  paletteView->SetAnchorMax({0, 0});
  paletteView->SetPivot({0, 0});
  paletteView->SetAnchoredPosition({20, 20});
  paletteView->SetSizeDelta({420, 120});
  colours->paletteParent = paletteRow->gameObject();
  colours->paletteTemplate = ColourCell(paletteRow, "paletteTemplate");
  eng::Image* saturationBack = nullptr;
  eng::Image* brightnessBack = nullptr;
  colours->colorHValue = ColourSlider(coloursBox, "colorHValue", "decals_hue", {460, -16}, colours, nullptr);
  colours->colorSValue = ColourSlider(coloursBox, "colorSValue", "decals_saturation", {460, -84}, colours, &saturationBack);
  colours->colorVValue = ColourSlider(coloursBox, "colorVValue", "decals_brightness", {460, -152}, colours, &brightnessBack);
  colours->colorAValue = ColourSlider(coloursBox, "colorAValue", "decals_opacity", {460, -220}, colours, nullptr);
  colours->coloredBarSaturation = saturationBack;
  colours->coloredBarBrightness = brightnessBack;
  ButtonParts apply = Button(coloursBox, "ApplyColorButton", "decals_apply_colour", S::kConfirm, {0, 1}, {140, -25}, {200, 90}, panel,
                             "OnApplyColorButtonClick", &DecalsPanel::OnApplyColorButtonClick, 28);
  static_cast<eng::RectTransform*>(apply.button->transform())->SetPivot({0, 1});
  panel->colorsSubpanel = colours;
  panel->colorsPanelGO = coloursBox->gameObject();
  coloursBox->gameObject()->SetActive(false);
  centre->gameObject()->SetActive(false);

  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- the purchase screens --------------------------------------------------------------------------

eng::GameObject* BuildSelectToBuy(eng::World& world) {
  auto* panel = PanelRoot<SelectDecalsToBuyPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1360, 640});
  Header(window, "decals_select_to_buy_header", "titleText");
  TextRow(window, "bodyText", 170, 60, S::kSmallFontSize)->gameObject()->AddComponent<TextLocalization>()->SetKey(
      "decals_select_to_buy_body");
  eng::RectTransform* view = Box(window, "ItemsView", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 10}, {1280, 250});
  Fill(view->gameObject(), S::kInset);
  view->gameObject()->AddComponent<eng::RectMask>();
  eng::RectTransform* items = Box(view, "itemsParent", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, 0}, {0, 250});
  auto* row = items->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  row->spacing = 12;
  row->padding = {12, 12, 12, 12};
  row->childForceExpandWidth = row->childForceExpandHeight = false;
  row->childControlWidth = row->childControlHeight = false;
  auto* fitter = items->gameObject()->AddComponent<eng::ContentSizeFitter>();
  fitter->horizontalFit = eng::FitMode::PreferredSize;
  fitter->verticalFit = eng::FitMode::Unconstrained;
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->content = items;
  scroll->horizontal = true;
  scroll->vertical = false;
  panel->itemsParent = items;
  panel->horizontalLayout = row;

  eng::RectTransform* cell = Box(items, "cellTemplate", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {190, 226});
  FixedSize(cell, {190, 226});
  auto* item = cell->gameObject()->AddComponent<DecalToBuyGUIItem>();
  BoxBack(cell, "Back", kCell);
  item->iconImage = IconBox(cell, {0, 20}, {116, 100});
  eng::RectTransform* cost = CostRow(cell, "costRow", {0, -72}, 36);
  item->coinsIconGO = CostIcon(cost, "CoinsIcon", eng::LookIcon::Coins);
  item->gemsIconGO = CostIcon(cost, "GemsIcon", eng::LookIcon::Gems);
  item->costText = CostNumber(cost, "costText", 28, S::kBodyText);
  ButtonParts remove = LabelledButton(cell, "RemoveButton", S::kCancel, {-6, -6}, {48, 48}, {1, 1}, 28);
  static_cast<eng::RectTransform*>(remove.button->transform())->SetPivot({1, 1});
  remove.label->SetText("X");
  remove.button->onClick.AddPersistentListener(item, "OnRemoveButtonClick", &DecalToBuyGUIItem::OnRemoveButtonClick);
  panel->cellTemplate = cell->gameObject();

  eng::RectTransform* totalsBand = Box(window, "Totals", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 150}, {600, 56});
  eng::RectTransform* totals = CostRow(totalsBand, "totalsRow", {0, 0}, 44);
  panel->softPriceIcon = CostIcon(totals, "softPriceIcon", eng::LookIcon::Coins);
  panel->totalSoftPrice = CostNumber(totals, "totalSoftPrice", 34, S::kHeaderText);
  // The spacer between the two totals: a thin bar in the middle of some room.
  eng::RectTransform* space = Box(totals, "spaceObject", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {24, 44});
  FixedSize(space, {24, 44});
  Marker(space, "bar", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {4, 36}, S::kBodyText)->SetActive(true);
  space->gameObject()->SetActive(false);
  panel->spaceObject = space->gameObject();
  panel->hardPriceIcon = CostIcon(totals, "hardPriceIcon", eng::LookIcon::Gems);
  panel->totalHardPrice = CostNumber(totals, "totalHardPrice", 34, S::kHeaderText);
  LocalizedButton(window, "BuyButton", "common_buy", S::kConfirm, {190, S::kButtonBottom})
      .button->onClick.AddPersistentListener(panel, "OnBuyButtonClick", &SelectDecalsToBuyPanel::OnBuyButtonClick);
  LocalizedButton(window, "CancelButton", "common_cancel", S::kCancel, {-190, S::kButtonBottom})
      .button->onClick.AddPersistentListener(panel, "OnCancelButtonClick", &SelectDecalsToBuyPanel::OnCancelButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

DecalsLayersPackGUIItem* PackCell(eng::Transform* window, const std::string& name, bool hard, float x) {
  eng::RectTransform* rt = Box(window, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {x, 20}, {420, 300});
  auto* cell = rt->gameObject()->AddComponent<DecalsLayersPackGUIItem>();
  cell->packForHardMoney = hard;
  cell->selectedScale = 1.08f;
  BoxBack(rt, "Back", kCell);
  eng::RectTransform* headerBox = Box(rt, "headerBox", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -20}, {380, 60});
  eng::Text* headerText = Label(headerBox, "header", 40, S::kHeaderText, eng::TextAnchor::MiddleCenter, {0, 0});
  auto* header = headerText->gameObject()->AddComponent<TextLocalizationWithParams>();
  header->SetKey("decals_layers_pack_param");
  cell->header = header;
  eng::RectTransform* costPanel = Box(rt, "packCostPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {260, 70});
  cell->coinsIcon = Icon(costPanel, "coinsIcon", eng::LookIcon::Coins, {-80, 0}, 48)->gameObject();
  cell->gemsIcon = Icon(costPanel, "gemsIcon", eng::LookIcon::Gems, {-80, 0}, 48)->gameObject();
  eng::RectTransform* cost = Box(costPanel, "costBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {30, 0}, {160, 60});
  cell->packCostText = Label(cost, "packCostText", 40, S::kBodyText, eng::TextAnchor::MiddleLeft, {0, 0});
  cell->packCostPanel = costPanel->gameObject();
  eng::RectTransform* checks = Box(rt, "checkItemParent", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 30}, {380, 50});
  auto* group = checks->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
  group->spacing = 12;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->childControlWidth = group->childControlHeight = false;
  eng::RectTransform* check = Box(checks, "checkTemplate", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {44, 44});
  FixedSize(check, {44, 44});
  Fill(check->gameObject(), kTrack)->raycastTarget = false;
  Marker(check, "Filled", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-10, -10}, S::kConfirm);
  cell->checkItemParent = checks->gameObject();
  cell->checkTemplate = check->gameObject();
  Fill(rt->gameObject(), kClear);
  auto* button = rt->gameObject()->AddComponent<eng::Button>();
  button->onClick.AddPersistentListener(cell, "OnItemButtonClick", &DecalsLayersPackGUIItem::OnItemButtonClick);
  cell->button = button;
  return cell;
}

eng::GameObject* BuildLayerPacks(eng::World& world) {
  auto* panel = PanelRoot<BuyDecalsLayersPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1100, 640});
  Header(window, "decals_buy_layers_header", "titleText");
  panel->packForHard = PackCell(window, "packForHard", true, -230);
  panel->packForSoft = PackCell(window, "packForSoft", false, 230);
  LocalizedButton(window, "BuyButton", "common_buy", S::kConfirm, {190, S::kButtonBottom})
      .button->onClick.AddPersistentListener(panel, "OnBuyButtonClick", &BuyDecalsLayersPanel::OnBuyButtonClick);
  LocalizedButton(window, "CloseButton", "common_cancel", S::kCancel, {-190, S::kButtonBottom})
      .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &BuyDecalsLayersPanel::OnCloseButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterDecalsPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<DecalsPanel>(world, [&world] { return BuildEditor(world); });
  RegisterPanelTemplate<SelectDecalsToBuyPanel>(world, [&world] { return BuildSelectToBuy(world); });
  RegisterPanelTemplate<BuyDecalsLayersPanel>(world, [&world] { return BuildLayerPacks(world); });
}

}  // namespace game
