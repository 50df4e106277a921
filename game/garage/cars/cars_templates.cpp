/*
 * Builds the object trees of the car collection and the car details panel and registers both as
 * panel templates. BuildCard makes the card used in both: as the switched-off template the
 * collection's grid is filled from, and as the fixed card in the details. The builders store the
 * parts they create in the components' fields and connect clicks to their methods; what depends on
 * a car is set later by the components. Several parts share one place because they are
 * alternatives, so their positions have to be changed together.
 */
#include "game/garage/cars/cars_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/garage/cars/card_gui_item.h"
#include "game/garage/cars/card_info_panel.h"
#include "game/garage/cars/cars_and_upgrades_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

const eng::Color kClear(0, 0, 0, 0), kCard(0.13f, 0.15f, 0.21f), kCommon(0.36f, 0.42f, 0.52f), kRare(0.2f, 0.42f, 0.85f),
    kEpic(0.55f, 0.25f, 0.8f), kBarBack(0.05f, 0.06f, 0.09f), kPartial(0.3f, 0.6f, 1.0f), kFull(0.25f, 0.8f, 0.4f),
    kOwned(0.25f, 0.8f, 0.4f), kNotOwned(0.5f, 0.52f, 0.58f), kBlue(0.22f, 0.5f, 0.92f), kPanel(0.1f, 0.11f, 0.16f, 0.96f);

/// Card cell size, canvas units.
constexpr Vector2 kCardSize{420, 400};
constexpr float kGridSpacing = 24;
/// Width of a card's progress bar, canvas units.
constexpr float kCardBarWidth = 300;

/// A rounded back over the whole parent, in a colour, not catching clicks.
eng::GameObject* Back(eng::Transform* parent, const std::string& name, const eng::Color& color, Vector2 inset = {0, 0}) {
  // A negative inset lets the back reach past its parent, which is how the card's highlight border
  // gets its visible rim.
  eng::RectTransform* rt = Stretch(parent, name, inset);
  BoxBack(rt, "Image", color);
  return rt->gameObject();
}

// The one anchor serves as both minimum and maximum, so the box has a fixed size, and its pivot is
// the centre: position names the middle of the box, not a corner, even for left-aligned text.
eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize,
                  const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  eng::RectTransform* box = Box(parent, name + "Box", anchor, anchor, {.5f, .5f}, position, size);
  return Label(box, name, fontSize, color, alignment, {0, 0});
}

/// A bar's fill, anchored at the left of its back; the width is set at run time.
eng::Image* BarFill(eng::Transform* back, const std::string& name, const eng::Color& color, float width) {
  // The anchors run from the bottom to the top of the back with a height of 0 added, so the fill
  // is as tall as the back. With no horizontal spread the size is the real width, and the left
  // pivot makes it grow to the right: 150 on a 300-unit back fills the left half.
  eng::RectTransform* rt = Box(back, name, {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {width, 0});
  eng::Image* image = Fill(rt->gameObject(), color);
  image->raycastTarget = false;
  return image;
}

// The method text is the handler's name and has to stay in step with the handler. The anchor comes
// before position and size here but after them in LocalizedButton; all three are Vector2, so a
// swapped pair would still compile.
template <class T>
ButtonParts Button(eng::Transform* parent, const std::string& name, const std::string& key, const eng::Color& color, Vector2 anchor,
                   Vector2 position, Vector2 size, T* target, const char* method, void (T::*handler)(), float fontSize = 30) {
  ButtonParts parts = LocalizedButton(parent, name, key, color, position, size, anchor, fontSize);
  parts.button->onClick.AddPersistentListener(target, method, handler);
  return parts;
}

// --- the card -------------------------------------------------------------------------------------

CardGUIItem* BuildCard(eng::Transform* parent, const std::string& name) {
  // Children are made from back to front, so what is added later covers what came before. A change
  // here shows in the grid and in the details panel alike.
  eng::RectTransform* rt = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, kCardSize);
  auto* card = rt->gameObject()->AddComponent<CardGUIItem>();
  // The highlight: a border behind the card.
  card->selectedCardBorderGO = Back(rt, "selectedCardBorderGO", S::kHeaderText, {-8, -8});
  // The card's own button: a tap highlights it.
  eng::RectTransform* face = Stretch(rt, "SelectCardButton");
  // This fill stays a click target, unlike the bar fills, because the button on it needs the tap.
  // It covers the highlight border except for the rim outside the card.
  Fill(face->gameObject(), kCard);
  face->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(card, "OnSelectCardButtonClick",
                                                                                &CardGUIItem::OnSelectCardButtonClick);
  // Rarity backs behind the picture.
  eng::RectTransform* top = Box(rt, "Top", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 210});
  // The three backs cover the same area and are left active here; the card has to leave one
  // visible, or the last one made hides the others.
  card->backCommonGO = Back(top, "backCommonGO", kCommon);
  card->backRareGO = Back(top, "backRareGO", kRare);
  card->backEpicGO = Back(top, "backEpicGO", kEpic);
  // Centred 4 below the middle, the 200-unit picture runs from 9 to 209 under the card's top and
  // stays inside the 210 of its area.
  eng::RectTransform* picture = Box(top, "vehicleIconImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, -4}, {320, 200});
  card->vehicleIconImage = picture->gameObject()->AddComponent<eng::RawImage>();
  card->vehicleIconImage->raycastTarget = false;
  // Level badge, selected mark, upgrade mark, cards held for a car not owned.
  eng::RectTransform* level = Box(top, "carLevelPanelGO", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {70, 60});
  BoxBack(level, "Back", S::kBar);
  card->carLevelValueText = Label(level, "carLevelValueText", 34, S::kHeaderText, eng::TextAnchor::MiddleCenter, {0, 0});
  card->carLevelPanelGO = level->gameObject();
  // Each of the four badges has one corner of the picture area as both anchor and pivot, with a
  // 10-unit offset pointing inwards, which keeps them apart: along the 420-unit top edge the level
  // takes 10 to 80 and this mark 260 to 410.
  eng::RectTransform* selected = Box(top, "selectedCarIndicator", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {150, 44});
  BoxBack(selected, "Back", S::kConfirm);
  LocalizedLabel(selected, "Label", "cars_selected", 24, S::kInk, true);
  card->selectedCarIndicator = selected->gameObject();
  eng::RectTransform* up = Box(top, "levelUpAvailableIndicator", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {52, 52});
  BoxBack(up, "Back", kFull);
  Icon(up, "Icon", eng::LookIcon::ArrowUp, {0, 0}, 40);
  card->levelUpAvailableIndicator = up->gameObject();
  eng::RectTransform* prints = Box(top, "blueprintsCounterGO", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {110, 44});
  BoxBack(prints, "Back", S::kBar);
  card->blueprintsCounterText = Label(prints, "blueprintsCounterText", 28, S::kBodyText, eng::TextAnchor::MiddleCenter, {0, 0});
  card->blueprintsCounterGO = prints->gameObject();
  // Name and card progress.
  card->vehicleNameValueText = TextAt(rt, "vehicleNameValueText", {.5f, 1}, {0, -236}, {400, 44}, 32, S::kBodyText);
  // Measured from the card's top, the name takes 214 to 258 and the bar 268 to 304, which leaves
  // 10 units between them.
  eng::RectTransform* bar = Box(rt, "ProgressBar", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -286}, {kCardBarWidth, 36});
  Fill(bar->gameObject(), kBarBack)->raycastTarget = false;
  // Both fills lie on each other at the full 300 units; the count is made after them so that it
  // stays on top.
  card->partialProgressBarImage = BarFill(bar, "partialProgressBarImage", kPartial, kCardBarWidth);
  card->fullProgressBarImage = BarFill(bar, "fullProgressBarImage", kFull, kCardBarWidth);
  card->cardCountValueText = Label(bar, "cardCountValueText", 26, S::kBodyText, eng::TextAnchor::MiddleCenter, {0, 0});
  // The bottom line: owned, not owned, highlighted.
  eng::RectTransform* bottom = Box(rt, "Bottom", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 8});
  // The owned and not-owned lines hang under one holder, so switching the holder off hides
  // whichever of them is on; the highlighted line is the holder's sibling and can take the same
  // place.
  card->unselectedCardBottomGO = Stretch(bottom, "unselectedCardBottomGO")->gameObject();
  card->unselectedAndBoughtCardBottomGO = Back(card->unselectedCardBottomGO->transform(), "unselectedAndBoughtCardBottomGO", kOwned);
  card->unselectedAndNotBoughtCardBottomGO =
      Back(card->unselectedCardBottomGO->transform(), "unselectedAndNotBoughtCardBottomGO", kNotOwned);
  card->selectedCardBottomGO = Back(bottom, "selectedCardBottomGO", S::kHeaderText);
  // Buttons: select on the left; details, upgrade or the price on the right.
  card->selectCarButtonGO = Button(rt, "selectCarButtonGO", "cars_select", S::kConfirm, {0, 0}, {20, 24}, {180, 64}, card,
                                   "OnSelectCarButtonClick", &CardGUIItem::OnSelectCarButtonClick)
                                .gameObject();
  // The details, upgrade and price buttons share the position {-20, 24} and the size 180 x 64, so
  // the card has to show one of them at a time.
  card->infoCarButtonGO = Button(rt, "infoCarButtonGO", "cars_info", kBlue, {1, 0}, {-20, 24}, {180, 64}, card,
                                 "OnCarInfoButtonClick", &CardGUIItem::OnCarInfoButtonClick)
                              .gameObject();
  ButtonParts upgrade = LabelledButton(rt, "upgradeCarButtonGO", S::kCancel, {-20, 24}, {180, 64}, {1, 0}, 30);
  upgrade.button->onClick.AddPersistentListener(card, "OnUpgradeButtonClick", &CardGUIItem::OnUpgradeButtonClick);
  upgrade.label->gameObject()->SetActive(false);
  Icon(upgrade.button->transform(), "CoinsIcon", eng::LookIcon::Coins, {-60, 0}, 36);
  card->levelUpCostValueText = TextAt(upgrade.button->transform(), "levelUpCostValueText", {.5f, .5f}, {20, 0}, {120, 50}, 28, S::kInk);
  card->upgradeCarButtonGO = upgrade.gameObject();
  // The price of a car not owned: a tap opens its details.
  ButtonParts buy = LabelledButton(rt, "buyCarButtonGO", S::kNeutral, {-20, 24}, {180, 64}, {1, 0}, 30);
  buy.button->onClick.AddPersistentListener(card, "OnCarInfoButtonClick", &CardGUIItem::OnCarInfoButtonClick);
  buy.label->gameObject()->SetActive(false);
  // The two currency icons lie on one spot, as alternatives for the single price beside them.
  card->hardMoneyIcon = Icon(buy.button->transform(), "hardMoneyIcon", eng::LookIcon::Gems, {-62, 0}, 34);
  card->softMoneyIcon = Icon(buy.button->transform(), "softMoneyIcon", eng::LookIcon::Coins, {-62, 0}, 34);
  card->carCostValueText = TextAt(buy.button->transform(), "carCostValueText", {.5f, .5f}, {8, 0}, {176, 50}, 22, S::kInk);
  // This is a second look of the same button: the panel covers the whole 180 x 64 face with a
  // coins row above a cups row, so it and the single price exclude each other.
  eng::RectTransform* soft = Box(buy.button->transform(), "softCostPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {180, 64});
  Icon(soft, "CoinsIcon", eng::LookIcon::Coins, {-74, 12}, 26);
  card->carSoftCostValueText = TextAt(soft, "carSoftCostValueText", {.5f, .5f}, {14, 12}, {140, 30}, 24, S::kInk);
  Icon(soft, "CupsIcon", eng::LookIcon::Cups, {-74, -14}, 26);
  card->carCupCostValueText = TextAt(soft, "carCupCostValueText", {.5f, .5f}, {14, -14}, {140, 30}, 24, S::kInk);
  card->softCostPanel = soft->gameObject();
  card->buyCarButtonGO = buy.gameObject();
  // These five depend on the state of a car and start hidden; the other parts stay active until
  // the card is set up.
  for (eng::GameObject* go : {card->selectedCardBorderGO.get(), card->selectedCardBottomGO.get(), card->blueprintsCounterGO.get(),
                              card->levelUpAvailableIndicator.get(), card->upgradeCarButtonGO.get()})
    go->SetActive(false);
  return card;
}

// --- the collection -------------------------------------------------------------------------------

eng::GameObject* BuildCollection(eng::World& world) {
  auto* panel = PanelRoot<CarsAndUpgradesPanel>(world, kClear);
  // The root is invisible, yet its image would still take clicks; with this off they can reach
  // what lies around the window.
  panel->gameObject()->GetComponent<eng::Image>()->raycastTarget = false;
  // Between the top bar (120) and the bottom bar (140).
  eng::RectTransform* window = Box(panel->transform(), "Window", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, -10}, {1400, 800});
  BoxBack(window, "Back", kPanel);
  // The buttons are placed left to right in the order of the entries. Click handlers take no
  // arguments, so each filter has its own method, and an entry has to pair that method with the
  // filter whose line it lights.
  struct Filter {
    const char* name;
    const char* key;
    const char* method;
    void (CarsAndUpgradesPanel::*click)();
    CarsAndUpgradesPanel::CarFilters filter;
  };
  const Filter filters[] = {
      {"UnlockedFilterButton", "cars_filter_owned", "OnUnlockedFilterButtonClick", &CarsAndUpgradesPanel::OnUnlockedFilterButtonClick,
       CarsAndUpgradesPanel::CarFilters::UNLOCKED},
      {"League1FilterButton", "cars_filter_league_1", "OnLeague1FilterButtonClick", &CarsAndUpgradesPanel::OnLeague1FilterButtonClick,
       CarsAndUpgradesPanel::CarFilters::LEAGUE_1},
      {"League2FilterButton", "cars_filter_league_2", "OnLeague2FilterButtonClick", &CarsAndUpgradesPanel::OnLeague2FilterButtonClick,
       CarsAndUpgradesPanel::CarFilters::LEAGUE_2},
      {"League3FilterButton", "cars_filter_league_3", "OnLeague3FilterButtonClick", &CarsAndUpgradesPanel::OnLeague3FilterButtonClick,
       CarsAndUpgradesPanel::CarFilters::LEAGUE_3},
      {"League4FilterButton", "cars_filter_league_4", "OnLeague4FilterButtonClick", &CarsAndUpgradesPanel::OnLeague4FilterButtonClick,
       CarsAndUpgradesPanel::CarFilters::LEAGUE_4},
  };
  // Buttons are 210 wide and start 226 apart, which leaves gaps of 16: the left edges are 30, 256,
  // 482, 708 and 934.
  float x = 30;
  for (const Filter& f : filters) {
    ButtonParts b = LocalizedButton(window, f.name, f.key, S::kBar, {x, -24}, {210, 70}, {0, 1}, 28);
    b.button->onClick.AddPersistentListener(panel, f.method, f.click);
    b.label->SetColor(S::kBodyText);
    // With anchors at both side edges the width of -24 is relative: 210 - 24 = 186 units, along
    // the button's lower edge.
    eng::RectTransform* line = Box(b.button->transform(), "activeIndicatorGO", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {-24, 8});
    Fill(line->gameObject(), S::kHeaderText)->raycastTarget = false;
    panel->filterButtons.push_back({line->gameObject(), f.filter});
    x += 226;
  }
  eng::RectTransform* counter = Box(window, "Counter", {1, 1}, {1, 1}, {1, 1}, {-30, -24}, {230, 70});
  BoxBack(counter, "Back", S::kBar);
  Icon(counter, "CarIcon", eng::LookIcon::Car, {-70, 0}, 48);
  panel->cardsUnlockedCountValueText = TextAt(counter, "cardsUnlockedCountValueText", {.5f, .5f}, {30, 0}, {150, 60}, 34, S::kHeaderText);
  // The grid in a vertical scroll view.
  eng::RectTransform* view = Box(window, "cardsScrollView", {0, 0}, {1, 1}, {.5f, .5f}, {0, -50}, {-40, -140});
  // The view is the window less 40 by 140, so 1360 x 660, moved down 50: it spans 120 to 780 from
  // the window's top and leaves the space above to the filter row. The mask cuts off cards that
  // scroll past its edges.
  view->gameObject()->AddComponent<eng::RectMask>();
  Fill(view->gameObject(), S::kInset);
  // The content hangs from the view's top edge with a height of 0 for now; BuildGrid sets the
  // height, and the top pivot makes it grow downwards. A width of 0 here means as wide as the
  // view.
  eng::RectTransform* content = Box(view, "cardItemsParent", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  auto* grid = content->gameObject()->AddComponent<eng::GridLayoutGroup>();
  grid->cellSize = kCardSize;
  grid->cellSpacing = {kGridSpacing, kGridSpacing};
  grid->constraint = eng::GridConstraint::FixedColumnCount;
  // BuildGrid counts rows with the same 3; changing one without the other makes the content too
  // tall or too short.
  grid->constraintCount = 3;
  grid->padding = {28, 28, 24, 24};
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;
  scroll->vertical = true;
  panel->cardsScrollView = scroll;
  panel->cardItemsParent = content->gameObject();
  // The template lives inside the grid it fills and is switched off so that it is not seen among
  // the cards made from it.
  CardGUIItem* card = BuildCard(content, "cardItemTemplate");
  panel->cardItemTemplate = card->gameObject();
  card->gameObject()->SetActive(false);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- the details ----------------------------------------------------------------------------------

eng::GameObject* BuildDetails(eng::World& world) {
  auto* panel = PanelRoot<CardInfoPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1400, 800}, eng::Color(0.1f, 0.11f, 0.16f, 1));
  BoxBack(window, "Back", eng::Color(0.1f, 0.11f, 0.16f, 1));
  CardGUIItem* card = BuildCard(window, "cardGUIItem");
  // BuildCard centres the card, so it is moved to the window's top left corner, where 420 x 400 at
  // {40, -40} spans 40 to 460 across and 40 to 440 down.
  auto* cardRect = static_cast<eng::RectTransform*>(card->transform());
  cardRect->SetAnchors({0, 1}, {0, 1});
  cardRect->SetPivot({0, 1});
  cardRect->SetAnchoredPosition({40, -40});
  panel->cardGUIItem = card;
  ButtonParts close = LabelledButton(window, "CloseButton", S::kNeutral, {-20, -20}, {80, 80}, {1, 1});
  close.label->gameObject()->SetActive(false);
  Icon(close.button->transform(), "Icon", eng::LookIcon::Close, {0, 0}, 48);
  // Hide belongs to the base class, so the panel is cast to it to make target and handler name the
  // same type.
  close.button->onClick.AddPersistentListener(static_cast<BaseGUIPanel*>(panel), "Hide", &BaseGUIPanel::Hide);
  // Name and rarity.
  panel->carNameValueText = TextAt(window, "carNameValueText", {0, 1}, {880, -80}, {800, 80}, 60, S::kHeaderText,
                                   eng::TextAnchor::MiddleLeft);
  // A centre of 880 with a width of 800 starts the name and the rarity at 480, 20 units right of
  // the card.
  eng::Text* rarity = TextAt(window, "carRarityValueTextLoc", {0, 1}, {880, -146}, {800, 50}, 34, S::kInfoText, eng::TextAnchor::MiddleLeft);
  auto* rarityLoc = rarity->gameObject()->AddComponent<TextLocalization>();
  // This is a starting key; UpdateControls sets the one for the car's rarity.
  rarityLoc->key = "common_rarity_common";
  rarityLoc->uppercase = true;
  panel->carRarityValueTextLoc = rarityLoc;
  // The three bars: drift, handling, engine.
  struct Bar {
    const char* name;
    const char* key;
    eng::Ref<eng::Text> CardInfoPanel::*value;
    eng::Ref<eng::Text> CardInfoPanel::*gain;
    eng::Ref<eng::RectTransform> CardInfoPanel::*rect;
  };
  // Each entry ties a row to its three panel fields through member pointers. The fields are named
  // after speed, torque and horsepower but receive drift, handling and engine in
  // UpdateCarLevelBars, so the pairing here must follow that method and not the names.
  const Bar bars[] = {
      {"Drift", "cars_stat_drift", &CardInfoPanel::maxSpeedValueText, &CardInfoPanel::maxSpeedAddValueText, &CardInfoPanel::maxSpeedPBRect},
      {"Handling", "cars_stat_handling", &CardInfoPanel::maxTorqueValueText, &CardInfoPanel::maxTorqueAddValueText,
       &CardInfoPanel::maxTorquePBRect},
      {"Engine", "cars_stat_engine", &CardInfoPanel::maxHorsepowerValueText, &CardInfoPanel::maxHorsepowerAddValueText,
       &CardInfoPanel::maxHorsepowerPBRect},
  };
  // Row centres are at -230, -320 and -410; rows are 70 tall, so 20 units stay free between them.
  float y = -230;
  for (const Bar& b : bars) {
    eng::RectTransform* row = Box(window, std::string(b.name) + "Row", {0, 1}, {0, 1}, {0, .5f}, {500, y}, {860, 70});
    eng::RectTransform* label = Box(row, "LabelBox", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {230, 60});
    LocalizedLabel(label, "Label", b.key, 32, S::kBodyText, true)->GetComponent<eng::Text>()->alignment = eng::TextAnchor::MiddleLeft;
    // The back is as wide as MAX_PB_WIDTH, the width SetBar gives a full bar, so a full fill ends
    // exactly at the back's edge. Back, value and gain take 240 to 582, 595 to 705 and 720 to 850
    // of the row.
    eng::RectTransform* back = Box(row, "BarBack", {0, .5f}, {0, .5f}, {0, .5f}, {240, 0}, {CardInfoPanel::MAX_PB_WIDTH, 34});
    Fill(back->gameObject(), kBarBack)->raycastTarget = false;
    panel->*b.rect = static_cast<eng::RectTransform*>(BarFill(back, std::string(b.name) + "PBRect", kPartial, CardInfoPanel::MAX_PB_WIDTH)->transform());
    panel->*b.value = TextAt(row, std::string(b.name) + "ValueText", {0, .5f}, {650, 0}, {110, 60}, 36, S::kBodyText);
    // The gain needs this box: UpdateCarLevelBars switches the text's parent on and off, and with
    // the text directly in the row the whole row would vanish.
    eng::RectTransform* gain = Box(row, std::string(b.name) + "Gain", {0, .5f}, {0, .5f}, {0, .5f}, {720, 0}, {130, 60});
    panel->*b.gain = Label(gain, std::string(b.name) + "AddValueText", 34, kFull, eng::TextAnchor::MiddleLeft, {0, 0});
    y -= 90;
  }
  // The level selector.
  eng::RectTransform* levels = Box(window, "carLevelsPanel", {0, 1}, {0, 1}, {.5f, .5f}, {250, -500}, {420, 80});
  // Centred at {250, -500}, the strip spans 40 to 460 across, in line with the card, and 460 to
  // 540 down, 20 below the card's end.
  BoxBack(levels, "Back", S::kBar);
  ButtonParts left = LabelledButton(levels, "carLevelLeftButton", kBlue, {40, 0}, {70, 70}, {0, .5f});
  left.label->gameObject()->SetActive(false);
  Icon(left.button->transform(), "Icon", eng::LookIcon::ArrowLeft, {0, 0}, 44);
  ButtonParts right = LabelledButton(levels, "carLevelRightButton", kBlue, {-40, 0}, {70, 70}, {1, .5f});
  right.label->gameObject()->SetActive(false);
  Icon(right.button->transform(), "Icon", eng::LookIcon::ArrowRight, {0, 0}, 44);
  // No click listeners are added to the arrows here; InitLevelSelector hands both buttons to the
  // selector.
  panel->carLevelLeftButton = left.button;
  panel->carLevelRightButton = right.button;
  eng::RectTransform* levelText = Box(levels, "LevelTextBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {260, 70});
  eng::RectTransform* caption = Box(levelText, "CaptionBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 18}, {240, 30});
  LocalizedLabel(caption, "Caption", "cars_level", 22, S::kInfoText, true);
  panel->selectedCarLevelText = TextAt(levelText, "selectedCarLevelText", {.5f, .5f}, {0, -12}, {240, 50}, 30, S::kHeaderText);
  panel->carLevelsPanel = levels->gameObject();
  // Actions along the bottom.
  ButtonParts upgrade = LabelledButton(window, "upgradeCarButton", S::kCancel, {-40, 40}, {380, 110}, {1, 0});
  upgrade.button->onClick.AddPersistentListener(panel, "OnUpdateButtonClick", &CardInfoPanel::OnUpdateButtonClick);
  upgrade.label->gameObject()->SetActive(false);
  eng::RectTransform* upLabel = Box(upgrade.button->transform(), "Caption", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 22}, {340, 44});
  LocalizedLabel(upLabel, "Label", "cars_upgrade", 34, S::kInk, true);
  Icon(upgrade.button->transform(), "CoinsIcon", eng::LookIcon::Coins, {-50, -22}, 34);
  panel->upgradeCostValueText = TextAt(upgrade.button->transform(), "upgradeCostValueText", {.5f, .5f}, {30, -22}, {140, 40}, 30, S::kInk);
  panel->upgradeCarButton = upgrade.gameObject();
  // Customise, buy, membership and the two currency buttons sit at {40, 40} with the same size, so
  // showing two at once would put one over the other.
  panel->customizeCarButton = Button(window, "customizeCarButton", "cars_customize", kBlue, {0, 0}, {40, 40}, {340, 110}, panel,
                                     "OnCustomizeButtonClick", &CardInfoPanel::OnCustomizeButtonClick, 34)
                                  .gameObject();
  panel->selectCarButton = Button(window, "selectCarButton", "cars_select", S::kConfirm, {0, 0}, {520, 40}, {340, 110}, panel,
                                  "OnSelectCarButtonClick", &CardInfoPanel::OnSelectCarButtonClick, 34)
                               .gameObject();
  // The mark has the same place and size as the select button; for an owned car UpdateControls
  // shows one of the two.
  eng::RectTransform* selected = Box(window, "selectedCarIndicator", {0, 0}, {0, 0}, {0, 0}, {520, 40}, {340, 110});
  BoxBack(selected, "Back", S::kBar);
  LocalizedLabel(selected, "Label", "cars_selected", 34, S::kConfirm, true);
  panel->selectedCarIndicator = selected->gameObject();
  ButtonParts justBuy = Button(window, "justBuyButton", "common_buy", S::kConfirm, {0, 0}, {40, 40}, {340, 110}, panel,
                               "OnJustBuyButtonClick", &CardInfoPanel::OnJustBuyButtonClick, 34);
  panel->justBuyButton = justBuy.gameObject();
  // The handler is shared with the currency buttons; UpdateControls shows this one for
  // subscription-only cars, for which the handler opens the store and spends nothing.
  panel->buyMembershipButton = Button(window, "buyMembershipButton", "common_membership", S::kHeaderText, {0, 0}, {40, 40}, {340, 110},
                                      panel, "OnBuyCarButtonClick", &CardInfoPanel::OnBuyCarButtonClick, 34)
                                   .gameObject();
  // Prices beside the buy button.
  eng::RectTransform* prices = Box(justBuy.button->transform(), "Prices", {1, .5f}, {1, .5f}, {0, .5f}, {30, 0}, {300, 110});
  // As children of the buy button the prices vanish with it. They start 30 units right of it and
  // reach over the select button's place, which is empty then, because selecting needs an owned
  // car.
  Icon(prices, "CoinsIcon", eng::LookIcon::Coins, {-120, 24}, 36);
  panel->carSoftCostValueText = TextAt(prices, "carSoftCostValueText", {.5f, .5f}, {20, 24}, {220, 44}, 32, S::kCoins, eng::TextAnchor::MiddleLeft);
  Icon(prices, "GemsIcon", eng::LookIcon::Gems, {-120, -24}, 36);
  panel->carHardCostValueText = TextAt(prices, "carHardCostValueText", {.5f, .5f}, {20, -24}, {220, 44}, 32, S::kGems, eng::TextAnchor::MiddleLeft);
  // Buying straight from here is not offered in this layout: the two buttons stay hidden.
  panel->buyForSoftMoneyButton = Button(window, "buyForSoftMoneyButton", "common_buy", S::kConfirm, {0, 0}, {40, 40}, {340, 110}, panel,
                                        "OnBuyCarButtonClick", &CardInfoPanel::OnBuyCarButtonClick)
                                     .gameObject();
  panel->buyForHardMoneyButton = Button(window, "buyForHardMoneyButton", "common_buy", S::kConfirm, {0, 0}, {40, 40}, {340, 110}, panel,
                                        "OnBuyCarButtonClick", &CardInfoPanel::OnBuyCarButtonClick)
                                     .gameObject();
  for (eng::GameObject* go : {panel->buyForSoftMoneyButton.get(), panel->buyForHardMoneyButton.get(), panel->buyMembershipButton.get(),
                              panel->selectedCarIndicator.get()})
    go->SetActive(false);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterCarsPanelTemplates(eng::World& world) {
  // The lambdas keep world by reference, so it has to outlive the registration.
  RegisterPanelTemplate<CarsAndUpgradesPanel>(world, [&world] { return BuildCollection(world); });
  RegisterPanelTemplate<CardInfoPanel>(world, [&world] { return BuildDetails(world); });
}

}  // namespace game
