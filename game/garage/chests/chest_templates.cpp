/*
 * Builds three chest screens as inactive object trees and registers a builder for each under its
 * panel type. A builder makes the root with its panel component, lays out the widgets through the
 * small helpers below, stores those the panel will change in its public fields, and binds the
 * buttons to the panel's methods. Creation order matters, since later siblings draw over earlier
 * ones. The texts set here are placeholders until the panel writes real values.
 */
#include "game/garage/chests/chest_templates.h"

#include <string>
#include <string_view>

#include "engine/audio/audio_clips.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/garage/chests/chest_animation_renderer.h"
#include "game/garage/chests/chest_info_panel.h"
#include "game/garage/chests/opening_chest_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/tutorial/tutorial_panels.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

const eng::Color kClear(0, 0, 0, 0), kPanelBack(0.1f, 0.11f, 0.16f, 0.96f), kDetails(0, 0, 0, 0.3f),
    kRare(0.45f, 0.65f, 1.0f), kEpic(0.8f, 0.55f, 1.0f), kMuted(0.62f, 0.66f, 0.74f), kBlue(0.22f, 0.5f, 0.92f);

/// A marker the tutorial can highlight on a button.
void Marker(eng::RectTransform* target, std::string_view id) {
  auto* aim = target->gameObject()->AddComponent<TutorialGUIPointerAim>();
  aim->elementID = std::string(id);
  aim->targetTransform = target;
  // Reads the button from the target itself, so the button component must exist before the marker
  // is added.
  aim->targetButton = target->gameObject()->GetComponent<eng::Button>();
}

eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size, float fontSize,
                  const eng::Color& colour, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  // Anchors and pivot are at the centre, so `position` is the offset of the text's centre from the
  // parent's centre, with y upwards.
  eng::RectTransform* box = Box(parent, name + "Box", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, size);
  return Label(box, name, fontSize, colour, alignment, {0, 0});
}

TextLocalizationWithParams* ParamText(eng::Transform* parent, const std::string& name, const std::string& key,
                                      Vector2 position, Vector2 size, float fontSize, const eng::Color& colour) {
  eng::Text* text = TextAt(parent, name, position, size, fontSize, colour, eng::TextAnchor::MiddleLeft);
  auto* loc = text->gameObject()->AddComponent<TextLocalizationWithParams>();
  loc->key = key;
  // A placeholder number, so the line is complete before the panel sets the real count.
  loc->SetParams("0");
  return loc;
}

/// The chest picture over the chest icon, `size` square at `position`.
eng::RawImage* ChestPicture(eng::Transform* parent, Vector2 position, float size) {
  // The icon is made first and so lies behind the picture, at 80% of its size: 272 units for a
  // picture of 340. It fills the place while the picture has nothing to cover it.
  Icon(parent, "ChestShape", eng::LookIcon::Chest, position, size * 0.8f);
  eng::RectTransform* box = Box(parent, "chestIconImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, {size, size});
  auto* image = box->gameObject()->AddComponent<eng::RawImage>();
  image->raycastTarget = false;
  return image;
}

/// The loot cards block of both details screens: total, then the rare and epic lines in a box.
template <class P>
void LootCards(P* panel, eng::Transform* window, Vector2 at) {
  // A template because the two panels share these field names but no base class that declares
  // them.
  panel->lootCardsTotalValueTextLocParam =
      ParamText(window, "lootCardsTotalValueTextLocParam", "chestinfo_cards_total", at, {560, 60}, 44, S::kBodyText);
  // The pivot is at the top edge, so the box hangs down from 50 units below the centre of the
  // total line. With `at` = (250, 170) it reaches from y 120 down to y -30.
  eng::RectTransform* details =
      Box(window, "lootCardsEpicRareDetailsParent", {.5f, .5f}, {.5f, .5f}, {.5f, 1}, at + Vector2(0, -50), {580, 150});
  // Made before the two lines so that it is drawn behind them.
  BoxBack(details, "Back", kDetails);
  panel->lootCardsEpicRareDetailsParent = details->gameObject();
  eng::RectTransform* rare = Box(details, "lootCardsRareParent", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 64});
  panel->lootCardsRareParent = rare->gameObject();
  panel->lootCardsRareValueTextLocParam =
      ParamText(rare, "lootCardsRareValueTextLocParam", "chestinfo_cards_rare", {0, 0}, {540, 60}, 36, kRare);
  eng::RectTransform* epic = Box(details, "lootCardsEpicParent", {0, 1}, {1, 1}, {.5f, 1}, {0, -76}, {0, 64});
  panel->lootCardsEpicParent = epic->gameObject();
  panel->lootCardsEpicValueTextLocParam =
      ParamText(epic, "lootCardsEpicValueTextLocParam", "chestinfo_cards_epic", {0, 0}, {540, 60}, 36, kEpic);
}

/// A gems button: the gem icon and a price text, bound to `method`.
template <class T>
eng::RectTransform* GemsButton(eng::Transform* parent, const std::string& name, Vector2 position, T* panel,
                               const char* methodName, void (T::*method)(), eng::Text** price) {
  ButtonParts b = LabelledButton(parent, name, kBlue, position, {360, 110});
  b.button->onClick.AddPersistentListener(panel, methodName, method);
  auto* rt = static_cast<eng::RectTransform*>(b.gameObject()->transform());
  Icon(rt, "GemsIcon", eng::LookIcon::Gems, {-90, 0}, 64);
  *price = b.label;
  // Moves the label's left edge in by 60 units, so the centred price sits to the right of the gem
  // and not on it.
  static_cast<eng::RectTransform*>(b.label->transform())->SetOffsetMin({60, 0});
  return rt;
}

/// A timer line: the clock's text with an hourglass caption.
eng::Text* TimerLine(eng::Transform* parent, const std::string& name, Vector2 position) {
  eng::Text* t = TextAt(parent, name, position, {420, 64}, 48, S::kHeaderText);
  t->SetText("00:00:00");
  return t;
}


// Lays out the part common to every state first, then four containers that share one strip at the
// bottom. The timers and prices of the containers are appended to the panel's lists, so one value
// can be written to all of them whichever container is showing.
eng::GameObject* BuildChestInfo(eng::World& world) {
  auto* panel = PanelRoot<ChestInfoPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1300, 860});
  // The header is stretched over the window's width, so the negative width is a margin: one
  // `kWindowInset` is left free on either side.
  panel->chestNameValueText = Label(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -S::kHeaderTop},
                                        {-2 * S::kWindowInset, S::kHeaderHeight}),
                                    "chestNameValueText", S::kTitleFontSize, S::kHeaderText);
  panel->leagueValueText = TextAt(window, "leagueValueText", {0, 262}, {900, 50}, S::kSmallFontSize, kMuted);
  panel->chestIconImage = ChestPicture(window, {-330, 80}, 340);
  LootCards(panel, window, {250, 170});
  ButtonParts close = LabelledButton(window, "CloseButton", S::kNeutral, {-50, -50}, {80, 80}, {1, 1});
  close.label->SetText("X");
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &ChestInfoPanel::OnCloseButtonClick);

  // One object per GUI state along the bottom.
  auto state = [&](const char* name) {
    // The containers cover the same strip, 250 units high and 30 above the window's bottom edge.
    // They start inactive, and two active at once would draw over each other.
    eng::RectTransform* rt = Box(window, name, {0, 0}, {1, 0}, {.5f, 0}, {0, 30}, {0, 250});
    rt->gameObject()->SetActive(false);
    return rt;
  };
  eng::RectTransform* closed = state("closedStateGO");
  panel->closedStateGO = closed->gameObject();
  LocalizedLabel(Box(closed, "CaptionBox", {.5f, 1}, {.5f, 1}, {.5f, 1}, {-300, -10}, {520, 50}), "Caption",
                 "chestinfo_unlock_time", S::kSmallFontSize, kMuted);
  panel->unlockTimerValueTexts.emplace_back(TimerLine(closed, "unlockTimerValueText", {-300, 40}));
  ButtonParts start = LocalizedButton(closed, "StartUnlockButton", "chest_unlock", S::kConfirm, {300, 70}, {420, 120});
  start.localized->uppercase = true;
  start.button->onClick.AddPersistentListener(panel, "OnStartUnlockButtonClick", &ChestInfoPanel::OnStartUnlockButtonClick);
  // The tutorial finds the button by this exact string, so renaming it here alone would leave the
  // tutorial without its target.
  Marker(static_cast<eng::RectTransform*>(start.gameObject()->transform()), "start_unlock");

  eng::RectTransform* cant = state("closedCantStartOpenStateGO");
  panel->closedCantStartOpenStateGO = cant->gameObject();
  LocalizedLabel(Box(cant, "CaptionBox", {.5f, 1}, {.5f, 1}, {.5f, 1}, {-300, -10}, {560, 50}), "Caption",
                 "chestinfo_other_chest_unlocking", S::kSmallFontSize, kMuted);
  panel->unlockTimerValueTexts.emplace_back(TimerLine(cant, "unlockTimerValueText", {-300, 40}));
  // Filled in by `GemsButton` through its last argument; the text must be in the list to receive
  // the price.
  eng::Text* cantPrice = nullptr;
  GemsButton(cant, "OpenNowForHardCurrencyButton", {300, 70}, panel, "OnOpenNowForHardCurrencyButtonClick",
             &ChestInfoPanel::OnOpenNowForHardCurrencyButtonClick, &cantPrice);
  panel->instantUnlockCostValueTexts.emplace_back(cantPrice);

  // Unlike the container before it, this one is for the chest that is itself unlocking. Its gem
  // button therefore calls a different method and carries the second tutorial marker.
  eng::RectTransform* opening = state("openingStateGO");
  panel->openingStateGO = opening->gameObject();
  LocalizedLabel(Box(opening, "CaptionBox", {.5f, 1}, {.5f, 1}, {.5f, 1}, {-300, -10}, {520, 50}), "Caption",
                 "chestinfo_unlocking", S::kSmallFontSize, kMuted);
  panel->unlockTimerValueTexts.emplace_back(TimerLine(opening, "unlockTimerValueText", {-300, 40}));
  eng::Text* openingPrice = nullptr;
  eng::RectTransform* instant = GemsButton(opening, "InstantUnlockButton", {300, 70}, panel, "OnInstantUnlockButtonClick",
                                           &ChestInfoPanel::OnInstantUnlockButtonClick, &openingPrice);
  Marker(instant, "instant_unlock");
  panel->instantUnlockCostValueTexts.emplace_back(openingPrice);

  // An unlocked chest has no time left and no price, so nothing here joins the two lists.
  eng::RectTransform* finished = state("openingFinishedStateGO");
  panel->openingFinishedStateGO = finished->gameObject();
  ButtonParts open = LocalizedButton(finished, "OpenNowButton", "chestinfo_open_now", S::kCancel, {0, 70}, {460, 120});
  open.button->onClick.AddPersistentListener(panel, "OnOpenNowButtonClick", &ChestInfoPanel::OnOpenNowButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// The same upper part as the held chest's window, but with a price button in place of the state
// containers. This window is 40 units lower, so its centre-based positions drop by 20 to keep
// their distance from the top edge: the league line is 430 - 262 = 168 below it there and 410 -
// 242 = 168 here.
eng::GameObject* BuildShopChestInfo(eng::World& world) {
  auto* panel = PanelRoot<ShopChestInfoPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), {1300, 820});
  panel->chestNameValueText = Label(Box(window, "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, -S::kHeaderTop},
                                        {-2 * S::kWindowInset, S::kHeaderHeight}),
                                    "chestNameValueText", S::kTitleFontSize, S::kHeaderText);
  panel->leagueValueText = TextAt(window, "leagueValueText", {0, 242}, {900, 50}, S::kSmallFontSize, kMuted);
  panel->chestIconImage = ChestPicture(window, {-330, 60}, 340);
  LootCards(panel, window, {250, 150});
  ButtonParts close = LabelledButton(window, "CloseButton", S::kNeutral, {-50, -50}, {80, 80}, {1, 1});
  close.label->SetText("X");
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &ShopChestInfoPanel::OnCloseButtonClick);
  eng::Text* price = nullptr;
  GemsButton(window, "BuyChestButton", {0, S::kButtonBottom + 55}, panel, "OnBuyChestButtonClick",
             &ShopChestInfoPanel::OnBuyChestButtonClick, &price);
  panel->shopItemCostText = price;
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// Stacks the layers from back to front: backdrop, tap area with hint, rendered chest, loot part.
// The panel switches the parts on and off as the opening proceeds.
eng::GameObject* BuildOpeningChest(eng::World& world) {
  auto* panel = PanelRoot<OpeningChestPanel>(world, kClear);
  panel->selectDefaultOnShow = true;
  eng::Transform* root = panel->transform();
  // The backdrop, faded in over the garage.
  eng::RectTransform* back = Stretch(root, "backgroundImage");
  // Starts at alpha 0, and the panel's fade raises it to 1.
  panel->backgroundImage = Fill(back->gameObject(), eng::Color(0.04f, 0.05f, 0.09f, 0));
  // The template must already be registered when this builder runs.
  panel->chestRendererTemplate = world.GetTemplate(kChestRendererTemplatePath);
  panel->openChestSound = eng::AudioClips::Load("Audio/reward_jingle");

  // Where the chest stands: big in the middle, small above the row once opened.
  eng::RectTransform* big = Box(root, "chestRenderBigTargetRect", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 40}, {720, 720});
  panel->chestRenderBigTargetRect = big;
  // Covers y 150 to 510, which keeps the small chest above the title (75 to 145) and inside the
  // 540 units of the upper half screen.
  eng::RectTransform* small = Box(root, "chestRenderSmallTargetRect", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 330}, {360, 360});
  panel->chestRenderSmallTargetRect = small;

  // The chest part: the tap catcher over the big place and the hint.
  eng::RectTransform* chestPart = Stretch(root, "chestAnimationSubpanel");
  panel->chestAnimationSubpanel = chestPart->gameObject();
  eng::RectTransform* tap = Box(chestPart, "OpenChestButton", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 40}, {720, 720});
  // Draws nothing, but gives the button a surface that can receive the tap.
  Fill(tap->gameObject(), kClear);
  tap->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(panel, "OpenChestButtonClick",
                                                                               &OpeningChestPanel::OpenChestButtonClick);
  LocalizedLabel(Box(chestPart, "HintBox", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 90}, {1000, 70}), "Hint",
                 "chestopening_tap_to_open", S::kBodyFontSize, S::kBodyText, true);

  // The rendered chest, over the chest part (it does not catch the tap).
  eng::RectTransform* image = Box(root, "chestRenderTargetImage", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 40}, {720, 720});
  panel->chestRenderTargetImage = image->gameObject()->AddComponent<eng::RawImage>();
  // The image lies over the tap area, so it would swallow the tap if it were a raycast target.
  panel->chestRenderTargetImage->raycastTarget = false;

  // The loot part: the row of cells in a horizontal scroll, and the continue button.
  eng::RectTransform* lootPart = Stretch(root, "rewardCardsSubpanel");
  panel->rewardCardsSubpanel = lootPart->gameObject();
  LocalizedLabel(Box(lootPart, "TitleBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 110}, {1000, 70}), "Title",
                 "earnedreward_you_got", S::kTitleFontSize, S::kHeaderText, true);
  eng::RectTransform* view = Box(lootPart, "cardsScroll", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, -150}, {1360, 420});
  // An almost invisible surface, so a drag that starts between the cells still reaches the scroll.
  Fill(view->gameObject(), eng::Color(0, 0, 0, 0.01f));
  view->gameObject()->AddComponent<eng::RectMask>();
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  // Anchor and pivot are at the left edge, so the row grows to the right when the panel replaces
  // this provisional width of 100 with the width for the real number of cells.
  eng::RectTransform* row = Box(view, "lootCardsParent", {0, .5f}, {0, .5f}, {0, .5f}, {0, 0}, {100, 400});
  scroll->viewport = view;
  scroll->content = row;
  panel->cardsScroll = scroll;
  panel->lootCardsParent = row;
  // The template cell is a child of the loot part and not of the row, because the panel destroys
  // all children of the row on each show and would lose its template.
  eng::GameObject* cell = LootCell(lootPart);
  auto* cellRect = static_cast<eng::RectTransform*>(cell->transform());
  // Anchored to the row's left edge, so a cell's x counts from there; the central pivot lets it
  // grow from its middle when its scale rises from 0.
  cellRect->SetAnchorMin({0, .5f});
  cellRect->SetAnchorMax({0, .5f});
  cellRect->SetPivot({.5f, .5f});
  cellRect->SetSizeDelta({300, 380});
  panel->chestLootTemplateGO = cell;
  ButtonParts next = LocalizedButton(lootPart, "continueButtonGO", "common_continue", S::kConfirm, {0, 40}, {420, 120});
  next.button->onClick.AddPersistentListener(panel, "OnContinueButtonClick", &OpeningChestPanel::OnContinueButtonClick);
  panel->continueButtonGO = next.gameObject();
  for (eng::GameObject* go : {chestPart->gameObject(), lootPart->gameObject(), cell, next.gameObject()}) go->SetActive(false);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterChestPanelTemplates(eng::World& world) {
  // Comes first because the opening screen's builder looks up the chest rig template. The builders
  // below capture the world by reference, so it must outlive them.
  RegisterChestModelTemplates(world);
  RegisterPanelTemplate<ChestInfoPanel>(world, [&world] { return BuildChestInfo(world); });
  RegisterPanelTemplate<ShopChestInfoPanel>(world, [&world] { return BuildShopChestInfo(world); });
  RegisterPanelTemplate<OpeningChestPanel>(world, [&world] { return BuildOpeningChest(world); });
}

}  // namespace game
