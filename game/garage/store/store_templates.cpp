#include "game/garage/store/store_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/store/store_panel.h"
#include "game/garage/store/store_sections.h"
#include "game/gui/framework/loot_cells.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

const eng::Color kClear(0, 0, 0, 0), kCell(0.14f, 0.16f, 0.23f, 0.96f), kBlue(0.22f, 0.5f, 0.92f),
    kMuted(0.62f, 0.66f, 0.74f);
constexpr Vector2 kCellSize{400, 452};
constexpr float kGridWidth = 3 * 400 + 2 * 20;

// Makes a box centred on its position relative to the anchor, with the label inside it. The box
// takes the name plus "Box", and the returned text keeps the plain name.
eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                  float fontSize, const eng::Color& colour) {
  eng::RectTransform* box = Box(parent, name + "Box", anchor, anchor, {.5f, .5f}, position, size);
  return Label(box, name, fontSize, colour, eng::TextAnchor::MiddleCenter, {0, 0});
}

// Makes two siblings at the same centre: a built-in icon at 80% of the size, then the raw image
// over it at full size. For size 200 the icon is 160 wide. Only the raw image is returned, so the
// cell's component can change the picture but has no pointer to the icon.
eng::RawImage* Picture(eng::Transform* parent, const std::string& name, eng::LookIcon icon, Vector2 position, float size) {
  Icon(parent, name + "Shape", icon, position, size * 0.8f);
  eng::RectTransform* box = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, {size, size});
  auto* image = box->gameObject()->AddComponent<eng::RawImage>();
  // Pictures take no pointer input, so a press on one goes on to whatever lies beneath it.
  image->raycastTarget = false;
  return image;
}

/// A cell's back: a rounded box the size of a grid cell.
eng::RectTransform* Cell(eng::Transform* parent, const std::string& name) {
  eng::RectTransform* rt = Box(parent, name, {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, 0}, kCellSize);
  BoxBack(rt, "Back", kCell);
  return rt;
}

/// A price button at the cell's bottom: an optional gems icon and the price text.
template <class T>
eng::Text* PriceButton(eng::Transform* cell, T* target, const char* method, void (T::*click)(), bool gems,
                       const eng::Color& colour = kBlue) {
  ButtonParts b = LabelledButton(cell, "BuyButton", colour, {0, 24}, {300, 96});
  // The method is given both by name and by pointer. The two must mean the same method, so a
  // rename has to change both at the call.
  b.button->onClick.AddPersistentListener(target, method, click);
  if (gems) {
    Icon(b.gameObject()->transform(), "GemsIcon", eng::LookIcon::Gems, {-100, 0}, 56);
    // Insets the label's left edge by 70, which moves the price to the right of the icon centred
    // 100 left of the button's middle.
    static_cast<eng::RectTransform*>(b.label->transform())->SetOffsetMin({70, 0});
  }
  // The caller keeps the label in its component, which is how a price gets onto the button later.
  return b.label;
}

/// A scrolling grid inside a section: the masked view and its content of three columns.
eng::RectTransform* Grid(eng::Transform* section, const std::string& contentName) {
  // The view is 1360 by 620, slightly smaller than the 1380 by 630 section around it.
  eng::RectTransform* view = Box(section, "Scroll", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1360, 620});
  // At 1% alpha the fill is practically unseen, yet it gives the view a graphic over its whole
  // area, the gaps between cells included.
  Fill(view->gameObject(), eng::Color(0, 0, 0, 0.01f));
  view->gameObject()->AddComponent<eng::RectMask>();
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;
  scroll->scrollSensitivity = 60;
  // The content hangs from the view's top edge and starts with no height. The scroll range follows
  // from the content's height, so it has to be sized for its cells, as BuildStore does for the
  // special offers.
  eng::RectTransform* content = Box(view, contentName, {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, 0}, {kGridWidth, 0});
  auto* grid = content->gameObject()->AddComponent<eng::GridLayoutGroup>();
  grid->cellSize = kCellSize;
  grid->cellSpacing = {20, 20};
  // A fixed count keeps three columns whatever the width, so further cells go into new rows and
  // the grid grows only downwards.
  grid->constraint = eng::GridConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  scroll->viewport = view;
  scroll->content = content;
  return content;
}

eng::GameObject* ChestCell(eng::Transform* parent) {
  eng::RectTransform* rt = Cell(parent, "StoreChestCell");
  auto* cell = rt->gameObject()->AddComponent<StoreChestGUIItem>();
  // Clear of the info button in the top right corner.
  cell->chestNameText = TextAt(rt, "chestNameText", {.5f, 1}, {-24, -50}, {240, 60}, 36, S::kHeaderText);
  cell->chestLeagueText = TextAt(rt, "chestLeagueText", {.5f, 1}, {0, -94}, {380, 40}, 26, kMuted);
  cell->chestIconImage = Picture(rt, "chestIconImage", eng::LookIcon::Chest, {0, 20}, 200);
  ButtonParts info = LabelledButton(rt, "InfoButton", S::kNeutral, {-36, -36}, {56, 56}, {1, 1}, 34);
  info.label->SetText("i");
  info.button->onClick.AddPersistentListener(cell, "OnShowChestInfoButtonClick", &StoreChestGUIItem::OnShowChestInfoButtonClick);
  cell->costText = PriceButton(rt, cell, "OnBuyButtonClick", &StoreChestGUIItem::OnBuyButtonClick, true);
  return rt->gameObject();
}

eng::GameObject* CoinsCell(eng::Transform* parent) {
  eng::RectTransform* rt = Cell(parent, "StoreCoinsCell");
  auto* cell = rt->gameObject()->AddComponent<StoreSoftCurrencyGUIItem>();
  eng::Text* name = TextAt(rt, "nameTextLoc", {.5f, 1}, {0, -50}, {380, 60}, 34, S::kHeaderText);
  // The component sits on the same object as the text, and the cell keeps this component instead
  // of the text itself, so the name is set through localization and shown in capitals.
  auto* loc = name->gameObject()->AddComponent<TextLocalization>();
  loc->uppercase = true;
  cell->nameTextLoc = loc;
  cell->backImage = Picture(rt, "backImage", eng::LookIcon::Coins, {0, 50}, 170);
  cell->purchasedSoftCurrencyText = TextAt(rt, "purchasedSoftCurrencyText", {.5f, .5f}, {0, -70}, {380, 60}, 44, S::kCoins);
  cell->costText = PriceButton(rt, cell, "OnBuyButtonClick", &StoreSoftCurrencyGUIItem::OnBuyButtonClick, true);
  return rt->gameObject();
}

// Here gems are the goods, not the money, so the price button has no gems icon and its text keeps
// the full width of the button.
eng::GameObject* GemsCell(eng::Transform* parent) {
  eng::RectTransform* rt = Cell(parent, "StoreGemsCell");
  auto* cell = rt->gameObject()->AddComponent<StoreIAPGUIItem>();
  cell->iapNameText = TextAt(rt, "iapNameText", {.5f, 1}, {0, -50}, {380, 60}, 34, S::kHeaderText);
  cell->backImage = Picture(rt, "backImage", eng::LookIcon::Gems, {0, 50}, 170);
  cell->purchasedHardCurrencyText = TextAt(rt, "purchasedHardCurrencyText", {.5f, .5f}, {0, -70}, {380, 60}, 44, S::kGems);
  cell->costText = PriceButton(rt, cell, "OnBuyButtonClick", &StoreIAPGUIItem::OnBuyButtonClick, false, S::kConfirm);
  return rt->gameObject();
}

eng::GameObject* OfferCell(eng::Transform* parent) {
  eng::RectTransform* rt = Cell(parent, "SpecialOfferCell");
  auto* cell = rt->gameObject()->AddComponent<SpecialOfferGUIItem>();
  LocalizedLabel(Box(rt, "TitleBox", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -50}, {380, 60}), "Title", "store_special_offer", 34,
                 S::kHeaderText, true);
  cell->chestIconImage = Picture(rt, "chestIconImage", eng::LookIcon::Chest, {-90, 60}, 150);
  // Has the same centre and size as the chest picture before it, and comes after it, so it covers
  // that picture when both are shown. No icon is placed behind this one.
  eng::RectTransform* art = Box(rt, "specialOfferIconImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-90, 60}, {150, 150});
  cell->specialOfferIconImage = art->gameObject()->AddComponent<eng::RawImage>();
  cell->specialOfferIconImage->raycastTarget = false;
  // The rewards stand in two rows right of the picture, gems at height 100 and coins at 30. In
  // each row the icon is centred at 50 and the amount at 130, in a box from 70 to 190, within the
  // cell's half width of 200.
  Icon(rt, "GemsIcon", eng::LookIcon::Gems, {50, 100}, 44);
  cell->hardCurrencyCountText = TextAt(rt, "hardCurrencyCountText", {.5f, .5f}, {130, 100}, {120, 50}, 34, S::kGems);
  Icon(rt, "CoinsIcon", eng::LookIcon::Coins, {50, 30}, 44);
  cell->softCurrencyCountText = TextAt(rt, "softCurrencyCountText", {.5f, .5f}, {130, 30}, {120, 50}, 34, S::kCoins);
  cell->priceText = PriceButton(rt, cell, "OnBuyButtonClick", &SpecialOfferGUIItem::OnBuyButtonClick, false, S::kConfirm);
  return rt->gameObject();
}

// Holds pairs of alternatives laid over each other: two app icons in one place, and the buy button
// and the bought mark in another. All four are left active here, and the component gets each as an
// object it can switch on or off.
eng::GameObject* MembershipCell(eng::Transform* parent) {
  eng::RectTransform* rt = Cell(parent, "MembershipCell");
  auto* cell = rt->gameObject()->AddComponent<MembershipOfferGUIItem>();
  eng::RectTransform* kv = Box(rt, "appIconKV", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -90}, {120, 120});
  BoxBack(kv, "Back", S::kHeaderText);
  Label(kv, "Logo", 56, S::kInk)->SetText("KV");
  cell->appIconKV = kv->gameObject();
  eng::RectTransform* zor = Box(rt, "appIconZOR", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -90}, {120, 120});
  BoxBack(zor, "Back", S::kHeaderText);
  Label(zor, "Logo", 48, S::kInk)->SetText("ZOR");
  cell->appIconZOR = zor->gameObject();
  cell->topDescriptionText = TextAt(rt, "topDescriptionText", {.5f, .5f}, {0, 40}, {370, 70}, 26, S::kBodyText);
  cell->youWillGetBigText = TextAt(rt, "youWillGetBigText", {.5f, .5f}, {0, -20}, {370, 50}, 30, S::kHeaderText);
  cell->priceText = TextAt(rt, "priceText", {.5f, .5f}, {0, -72}, {370, 46}, 30, S::kBodyText);
  // The price has its own text above the button, so the button keeps a fixed caption and the
  // component needs only its object.
  ButtonParts buy = LocalizedButton(rt, "buyButtonGO", "common_buy", S::kConfirm, {0, 24}, {300, 96});
  buy.button->onClick.AddPersistentListener(cell, "OnBuyButtonClick", &MembershipOfferGUIItem::OnBuyButtonClick);
  cell->buyButtonGO = buy.gameObject();
  // Takes the same place and size as the buy button. It is just a box with a caption and no Button
  // component, so pressing it does nothing.
  eng::RectTransform* bought = Box(rt, "boughtButtonGO", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 24}, {300, 96});
  BoxBack(bought, "Back", S::kNeutral);
  LocalizedLabel(bought, "Label", "store_bought", S::kButtonFontSize, S::kInk, true);
  cell->boughtButtonGO = bought->gameObject();
  return rt->gameObject();
}

// Makes a card that is used as it stands, not a template: it is placed straight in the cars
// section, and the loop there ignores the returned object.
eng::GameObject* PromoCell(eng::Transform* parent, int index) {
  // The index gives the column: 0, 1 and 2 are centred at -420, 0 and 420. With cells 400 wide
  // this leaves gaps of 20 and a row 1240 wide, the same as the grids.
  eng::RectTransform* rt = Box(parent, "PromoCard" + std::to_string(index), {.5f, .5f}, {.5f, .5f}, {.5f, .5f},
                               {float(index - 1) * 420, 10}, kCellSize);
  BoxBack(rt, "Back", kCell);
  auto* cell = rt->gameObject()->AddComponent<PromoCardGUIItem>();
  // The car part of a loot cell, alone.
  eng::GameObject* loot = LootCell(rt);
  auto* lootRect = static_cast<eng::RectTransform*>(loot->transform());
  // Anchors, pivot, position and size are all set, so nothing of the loot cell's own placement
  // remains. It ends up centred, covering 16 to 316 of the card's 452 units from the top, with the
  // buy button below.
  lootRect->SetAnchorMin({.5f, 1});
  lootRect->SetAnchorMax({.5f, 1});
  lootRect->SetPivot({.5f, 1});
  lootRect->SetAnchoredPosition({0, -16});
  lootRect->SetSizeDelta({300, 300});
  auto* parts = loot->GetComponent<ChestLootGUIItem>();
  // Switches off the parts for other kinds of loot; a part that is null is skipped. The blueprint
  // part is not in the list and stays as LootCell made it.
  for (eng::GameObject* go : {parts->moneyGUIItem.get(), parts->chestGUIItem.get(), parts->membershipGUIItem.get(),
                              parts->bpPremiumGUIItem.get(), parts->cardsCountPanel.get()})
    if (go) go->SetActive(false);
  // The card points at the blueprint part inside the loot cell, so the loot cell must stay in the
  // card for as long as the card is used.
  cell->blueprintGUIItem = parts->blueprintGUIItem;
  cell->cardCostValueText = PriceButton(rt, cell, "OnBuyPromoCardButtonClick", &PromoCardGUIItem::OnBuyPromoCardButtonClick, true);
  return rt->gameObject();
}

eng::GameObject* FreeCell(eng::Transform* parent, FreeStoreStuffGUIItem::FreeStoreStuffGUIItemType kind, int index) {
  eng::RectTransform* rt = Box(parent, "FreeCell" + std::to_string(index), {.5f, .5f}, {.5f, .5f}, {.5f, .5f},
                               {float(index - 1) * 420, 10}, kCellSize);
  BoxBack(rt, "Back", kCell);
  auto* cell = rt->gameObject()->AddComponent<FreeStoreStuffGUIItem>();
  cell->itemType = kind;
  // The like and the video share the rewards and the button.
  eng::RectTransform* both = Stretch(rt, "watchAddOrFBLikePanelsGO");
  cell->watchAddOrFBLikePanelsGO = both->gameObject();
  eng::RectTransform* like = Stretch(both, "fbLikePanelGO");
  LocalizedLabel(Box(like, "TitleBox", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -50}, {380, 60}), "Title", "store_free_like_title",
                 34, S::kHeaderText, true);
  Icon(like, "LikeIcon", eng::LookIcon::Cups, {0, 80}, 130);
  cell->fbLikePanelGO = like->gameObject();
  eng::RectTransform* ad = Stretch(both, "watchAdPanelGO");
  LocalizedLabel(Box(ad, "TitleBox", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, -50}, {380, 60}), "Title", "store_free_video_title",
                 34, S::kHeaderText, true);
  Icon(ad, "VideoIcon", eng::LookIcon::Chest, {0, 80}, 130);
  cell->watchAdPanelGO = ad->gameObject();
  eng::RectTransform* gems = Box(both, "gemsRewardPanelGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-90, -50}, {170, 56});
  Icon(gems, "GemsIcon", eng::LookIcon::Gems, {-55, 0}, 44);
  cell->gemsRewardText = TextAt(gems, "gemsRewardText", {.5f, .5f}, {25, 0}, {110, 50}, 34, S::kGems);
  cell->gemsRewardPanelGO = gems->gameObject();
  eng::RectTransform* coins = Box(both, "coinsRewardPanelGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {90, -50}, {170, 56});
  Icon(coins, "CoinsIcon", eng::LookIcon::Coins, {-55, 0}, 44);
  cell->coinsRewardText = TextAt(coins, "coinsRewardText", {.5f, .5f}, {25, 0}, {110, 50}, 34, S::kCoins);
  cell->coinsRewardPanelGO = coins->gameObject();
  ButtonParts get = LocalizedButton(both, "getBonusButton", "free_button_watch_ad", S::kCancel, {0, 24}, {300, 96});
  get.button->onClick.AddPersistentListener(cell, "OnGetBonusButtonClick", &FreeStoreStuffGUIItem::OnGetBonusButtonClick);
  cell->getBonusButton = get.button;
  cell->getBonusButtonTextLoc = get.localized;
  eng::RectTransform* none = Box(both, "watchAdUnavailablePanelGO", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 126}, {380, 40});
  LocalizedLabel(none, "Label", "store_free_video_unavailable", 24, S::kErrorText);
  cell->watchAdUnavailablePanelGO = none->gameObject();
  none->gameObject()->SetActive(false);
  // The player's free chest: its name and picture, and the button that opens it or the time to
  // the next one.
  eng::RectTransform* chest = Stretch(rt, "chestPanelGO");
  auto* freeChest = chest->gameObject()->AddComponent<StoreFreeChestGUIItem>();
  freeChest->chestType = ChestType::FREE;
  freeChest->chestNameText = TextAt(chest, "chestNameText", {.5f, 1}, {0, -50}, {380, 60}, 34, S::kHeaderText);
  freeChest->chestLeagueText = TextAt(chest, "chestLeagueText", {.5f, 1}, {0, -94}, {380, 40}, 26, kMuted);
  freeChest->chestIconImage = Picture(chest, "chestIconImage", eng::LookIcon::Chest, {0, 30}, 190);
  ButtonParts open = LabelledButton(chest, "openButton", S::kCancel, {0, 24}, {340, 96}, {.5f, 0}, 28);
  open.button->onClick.AddPersistentListener(freeChest, "OnProcessChestButtonClick",
                                             &StoreFreeChestGUIItem::OnProcessChestButtonClick);
  freeChest->openButton = open.button;
  freeChest->chestStateButtonText = open.label;
  cell->chestPanelGO = chest->gameObject();
  return rt->gameObject();
}

/// The section subpanels inside the window, each hidden until its button is chosen.
eng::RectTransform* Section(eng::Transform* window, const std::string& name) {
  // Lowered by 55 to leave room for the bar. In the 760 high window the section's top is at 260
  // from the centre, and the bar, 16 below the window's top edge and 100 high, ends at 264.
  eng::RectTransform* rt = Box(window, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, -55}, {1380, 630});
  rt->gameObject()->SetActive(false);
  return rt;
}

// Makes either store from one body. Pass popup as true only with StoreV2PopupPanel, because the
// close button casts the panel to that type.
template <class T>
eng::GameObject* BuildStore(eng::World& world, bool popup) {
  auto* panel = PanelRoot<T>(world, popup ? S::kDim : kClear);
  // The garage's store leaves the bars around it usable.
  if (!popup) panel->gameObject()->template GetComponent<eng::Image>()->raycastTarget = false;
  eng::RectTransform* window = Box(panel->transform(), "Window", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1400, 760});
  // The window's back takes pointer input in both stores, so presses on empty parts of the window
  // do not reach what is behind it, even where the root lets them through.
  BoxBack(window, "Back", eng::Color(0.08f, 0.09f, 0.13f, 0.9f))->raycastTarget = true;

  // The bar of section buttons; the special offers' button is the last.
  eng::RectTransform* bar = Box(window, "sectionsPanelRect", {.5f, 1}, {.5f, 1}, {.5f, 1}, {popup ? -60.0f : 0.0f, -16},
                                {1130, 100});
  panel->sectionsPanelRect = bar;
  struct SectionDef {
    StoreGUISection section;
    const char* key;
    const char* method;
    void (StorePanel::*click)();
  };
  // The order here is the order of the buttons from left to right and of the entries in
  // sectionButtons.
  const SectionDef defs[] = {
      {StoreGUISection::CARS, "store_section_cars", "OnCarsSectionButtonClick", &StorePanel::OnCarsSectionButtonClick},
      {StoreGUISection::CHESTS, "store_section_chests", "OnChestsSectionButtonClick", &StorePanel::OnChestsSectionButtonClick},
      {StoreGUISection::GEMS, "store_section_gems", "OnGemsSectionButtonClick", &StorePanel::OnGemsSectionButtonClick},
      {StoreGUISection::COINS, "store_section_coins", "OnGoldSectionButtonClick", &StorePanel::OnGoldSectionButtonClick},
      {StoreGUISection::FREE, "store_section_free", "OnFreeSectionButtonClick", &StorePanel::OnFreeSectionButtonClick},
      {StoreGUISection::SPECIAL_OFFERS, "store_section_offers", "OnSpecialOffersButtonClick",
       &StorePanel::OnSpecialOffersButtonClick},
  };
  int i = 0;
  for (const SectionDef& d : defs) {
    // Each button is 210 wide with a step of 225, so the gaps are 15. The first five start at 10,
    // 235, 460, 685 and 910, and the fifth ends at 1120 in a bar 1130 wide.
    eng::RectTransform* b = Box(bar, std::string("Section") + d.key, {0, .5f}, {0, .5f}, {0, .5f}, {10 + 225.0f * i, 0},
                                {210, 84});
    // The button's own graphic is clear; what the player sees is one of its two children, the base
    // look or the active look.
    Fill(b->gameObject(), kClear);
    // The handlers are members of StorePanel, so the panel is cast to that type to make the target
    // agree with the method pointer when T is the popup's class.
    b->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(static_cast<StorePanel*>(panel), d.method,
                                                                                d.click);
    eng::RectTransform* base = Stretch(b, "baseButtonGO");
    BoxBack(base, "Back", S::kNeutral);
    LocalizedLabel(base, "Label", d.key, 30, S::kInk, true);
    eng::RectTransform* active = Stretch(b, "activeButtonGO");
    BoxBack(active, "Back", S::kCancel);
    LocalizedLabel(active, "Label", d.key, 30, S::kInk, true);
    active->gameObject()->SetActive(false);
    // The entry is copied into the list without its sectionGO, which is filled in through
    // sectionOf once the section has been built.
    StorePanel::StoreSectionSelectableButton button;
    button.section = d.section;
    button.baseButtonGO = base->gameObject();
    button.activeButtonGO = active->gameObject();
    panel->sectionButtons.push_back(button);
    // This button starts hidden, and the panel keeps a separate pointer to it so that it can be
    // shown without a search through the list.
    if (d.section == StoreGUISection::SPECIAL_OFFERS) {
      panel->specialOfferButtonGO = b->gameObject();
      b->gameObject()->SetActive(false);
    }
    ++i;
  }
  // Returns a reference into sectionButtons, so assigning through it changes the stored entry. A
  // section with no entry falls back to the first one, where an assignment would replace the cars'
  // section; each section built below therefore needs its row in defs.
  auto sectionOf = [&](StoreGUISection s) -> StorePanel::StoreSectionSelectableButton& {
    for (auto& b : panel->sectionButtons)
      if (b.section == s) return b;
    return panel->sectionButtons.front();
  };

  // Cars: three promo cards and the time to the next ones.
  eng::RectTransform* cars = Section(window, "CarsSection");
  auto* carsPanel = cars->gameObject()->AddComponent<CarsStoreSectionSubpanel>();
  for (int c = 0; c < 3; ++c) PromoCell(cars, c);
  // Fits under the cards: in the 630 high section this line reaches from 14 to 74 above the
  // bottom, and the cards begin at 315 + 10 - 226 = 99.
  eng::RectTransform* reroll = Box(cars, "RerollBox", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 14}, {800, 60});
  // The line is split at its middle. The caption fills the left half and is aligned right, so it
  // ends next to the time whatever its length in the current language.
  LocalizedLabel(Box(reroll, "CaptionBox", {0, 0}, {.5f, 1}, {0, 0}, {0, 0}, {0, 0}), "Caption", "store_promo_next_in", 30,
                 kMuted)->GetTextComponent()->alignment = eng::TextAnchor::MiddleRight;
  // Starts 20 right of the middle, and the width is cut by the same 20 so that the box still ends
  // at the line's right edge. Left alignment keeps the start of the time in place as its digits
  // change.
  carsPanel->rerollTimveLeftValueText =
      Label(Box(reroll, "ValueBox", {.5f, 0}, {1, 1}, {0, 0}, {20, 0}, {-20, 0}), "rerollTimveLeftValueText", 34,
            S::kHeaderText, eng::TextAnchor::MiddleLeft, {0, 0});
  sectionOf(StoreGUISection::CARS).sectionGO = cars->gameObject();

  // Chests and coins: shop-item grids.
  for (auto [section, type, name] : {std::tuple{StoreGUISection::CHESTS, PurchaseType::CHEST, "ChestsSection"},
                                     std::tuple{StoreGUISection::COINS, PurchaseType::SOFT_MONEY, "CoinsSection"}}) {
    eng::RectTransform* rt = Section(window, name);
    auto* sub = rt->gameObject()->AddComponent<ChestOrGoldStoreSectionSubpanel>();
    // The two sections share one subpanel class, and this type tells them apart.
    sub->subpanelType = type;
    sub->childItemsParent = Grid(rt, "childItemsParent");
    // The template is a child of the section, not of the grid's content, so it takes up no place
    // among the cells; it is also switched off so that it does not show.
    sub->cellTemplate = type == PurchaseType::CHEST ? ChestCell(rt) : CoinsCell(rt);
    sub->cellTemplate->SetActive(false);
    sectionOf(section).sectionGO = rt->gameObject();
  }

  // Gems: the store's packs, or the status while it is not ready.
  eng::RectTransform* gems = Section(window, "GemsSection");
  auto* gemsPanel = gems->gameObject()->AddComponent<GemsStoreSectionSubpanel>();
  gemsPanel->childItemsParent = Grid(gems, "childItemsParent");
  gemsPanel->cellTemplate = GemsCell(gems);
  gemsPanel->cellTemplate->SetActive(false);
  // The status and the alarm icon lie outside the scrolling view, so they do not move with the
  // packs. The icon covers 115 to 225 above the centre, and the status box ends at 100.
  eng::RectTransform* status = Box(gems, "statusTextGO", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1200, 200});
  Label(status, "statusText", S::kBodyFontSize, S::kBodyText);
  gemsPanel->statusTextGO = status->gameObject();
  gemsPanel->alarmImageGO = Icon(gems, "alarmImageGO", eng::LookIcon::Lock, {0, 170}, 110)->gameObject();
  sectionOf(StoreGUISection::GEMS).sectionGO = gems->gameObject();

  // Special offers: the membership first, then the offers held.
  eng::RectTransform* offers = Section(window, "SpecialOffersSection");
  auto* offersPanel = offers->gameObject()->AddComponent<SpecialOfferStoreSectionSubpanel>();
  offersPanel->childItemsParent = Grid(offers, "childItemsParent");
  // This grid gets its height when it is built, unlike the others. The width is passed again
  // because the call sets both dimensions.
  offersPanel->childItemsParent->SetSizeDelta({kGridWidth, StoreGridHeight(6)});
  // Two templates serve one grid here, since the membership and the offers have different cells
  // and components.
  offersPanel->membershipTemplate = MembershipCell(offers);
  offersPanel->membershipTemplate->SetActive(false);
  offersPanel->specialOfferTemplate = OfferCell(offers);
  offersPanel->specialOfferTemplate->SetActive(false);
  sectionOf(StoreGUISection::SPECIAL_OFFERS).sectionGO = offers->gameObject();

  // Free: the like, the video, the free chest.
  eng::RectTransform* free = Section(window, "FreeSection");
  // The free section has no subpanel component of its own: its three cells are fixed, and each
  // carries its own component. The last argument places them left, centre and right.
  FreeCell(free, FreeStoreStuffGUIItem::FreeStoreStuffGUIItemType::FB_LIKE, 0);
  FreeCell(free, FreeStoreStuffGUIItem::FreeStoreStuffGUIItemType::WATCH_AD, 1);
  FreeCell(free, FreeStoreStuffGUIItem::FreeStoreStuffGUIItemType::CHEST, 2);
  sectionOf(StoreGUISection::FREE).sectionGO = free->gameObject();

  if (popup) {
    ButtonParts close = LabelledButton(window, "ClosePopupButton", S::kNeutral, {-50, -50}, {80, 80}, {1, 1});
    close.label->SetText("X");
    // This branch is compiled for both panel types, though only the popup runs it. The downcast is
    // valid only when the panel really is a StoreV2PopupPanel.
    close.button->onClick.AddPersistentListener(static_cast<StoreV2PopupPanel*>(static_cast<StorePanel*>(panel)),
                                                "OnClosePopupButtonClick", &StoreV2PopupPanel::OnClosePopupButtonClick);
  }
  // The finished panel is returned switched off, so it is not seen until something activates it.
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

// Each builder holds the world by reference, so the world must still exist whenever one of them
// runs. The flag in each call has to match the panel type beside it.
void RegisterStorePanelTemplates(eng::World& world) {
  RegisterPanelTemplate<StorePanel>(world, [&world] { return BuildStore<StorePanel>(world, false); });
  RegisterPanelTemplate<StoreV2PopupPanel>(world, [&world] { return BuildStore<StoreV2PopupPanel>(world, true); });
}

}  // namespace game
