#include "game/gui/ridechoice/ride_choice_templates.h"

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
#include "engine/ui/text.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/battle_queue_panel.h"
#include "game/gui/ridechoice/list_key_scroll.h"
#include "game/gui/ridechoice/main_free_roam_panel.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/gui/ridechoice/select_track_panel.h"
#include "game/gui/ridechoice/select_training_track_panel.h"
#include "game/gui/tutorial/tutorial_panels.h"
#include "game/gui/widgets/image_widgets.h"
#include "game/progress/tutorial_manager.h"
#include "game/shortcuts/car_picture.h"

namespace game {
namespace {

using namespace PanelLayout;
namespace S = GuiStyle;
using eng::Vector2;

// Colours shared by the builders. kLock is black at 62 percent, so a card under it is dimmed but
// can still be seen.
const eng::Color kTile(0.14f, 0.17f, 0.25f, 0.96f), kTileMulti(0.2f, 0.3f, 0.55f, 0.96f),
    kTileSingle(0.18f, 0.42f, 0.3f, 0.96f), kCard(0.12f, 0.14f, 0.2f, 0.96f), kLock(0, 0, 0, 0.62f),
    kFill(0.96f, 0.72f, 0.12f), kTrack(0.05f, 0.06f, 0.09f, 0.9f), kMuted(0.62f, 0.66f, 0.74f);

// The 1280-wide rows inside the window leave (1360 - 1280) / 2 = 40 units at either side; a change
// of width has to be carried into their sizes.
constexpr Vector2 kWindowSize{1360, 790};

/// A box anchored and pivoted at `anchor` of the parent.
eng::RectTransform* At(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  // One point serves as both anchors and as the pivot, so `position` is the gap between matching
  // edges. Anchor {1, .5} with position {-20, 0} puts the box's right edge 20 units inside the
  // parent's right edge.
  return Box(parent, name, anchor, anchor, anchor, position, size);
}

/// A text in a box of its own.
eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize,
                  const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  // The returned text is a child of a box called name + "Box". Code that moves, reorders or hides
  // the whole label has to work on the text's parent, as BuildTrackCell and BuildQueue do.
  return Label(At(parent, name + "Box", anchor, position, size), name, fontSize, color, alignment, {0, 0});
}

/// A localised text in a box of its own.
TextLocalization* KeyAt(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 anchor, Vector2 position,
                        Vector2 size, float fontSize, const eng::Color& color, bool upper = true) {
  // Wrapped in a box in the same way as TextAt, but the wording comes from `key`; `upper` is
  // passed on to the label and is on by default.
  return LocalizedLabel(At(parent, name + "Box", anchor, position, size), name, key, fontSize, color, upper);
}

// `raycast` decides whether the shape takes clicks. Buttons pass true; dimming layers and progress
// bars pass false, so that a click on them still reaches the button underneath.
eng::Image* Rounded(eng::GameObject* go, const eng::Color& color, bool raycast) {
  auto* image = go->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, eng::LookSprite::Button);
  image->SetColor(color);
  image->raycastTarget = raycast;
  return image;
}

/// A rounded tile button bound to `method`, with a title key near its top.
template <class T>
eng::RectTransform* Tile(eng::Transform* parent, const std::string& name, const std::string& key, const eng::Color& color,
                         Vector2 anchor, Vector2 position, Vector2 size, T* target, const char* methodName,
                         void (T::*method)(), float fontSize = 48) {
  eng::RectTransform* rt = At(parent, name, anchor, position, size);
  Rounded(rt->gameObject(), color, true);
  // The name and the method pointer are separate arguments, so renaming a handler means changing
  // both.
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(target, methodName, method);
  // An empty key gives a tile without a title. The label is 40 units narrower than the tile, so a
  // 600-wide tile has a 560-wide title.
  if (!key.empty()) KeyAt(rt, "Label", key, {.5f, 1}, {0, -30}, {size.x - 40, 70}, fontSize, S::kBodyText);
  return rt;
}

// Puts a tutorial pointer aim on a button. The Button is looked up during the call, so it has to
// be on the object already; otherwise targetButton is set from an empty lookup.
void Marker(eng::RectTransform* target, std::string_view id) {
  auto* aim = target->gameObject()->AddComponent<TutorialGUIPointerAim>();
  aim->elementID = std::string(id);
  aim->targetTransform = target;
  aim->targetButton = target->gameObject()->GetComponent<eng::Button>();
}

eng::RawImage* Picture(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  auto* raw = At(parent, name, anchor, position, size)->gameObject()->AddComponent<eng::RawImage>();
  // Pictures lie on top of clickable cards, so they must not take the clicks themselves.
  raw->raycastTarget = false;
  return raw;
}

// Returns the object and not the image, so that a caller can keep it as something to switch on and
// off, as the league card does with its done icon.
eng::GameObject* IconAt(eng::Transform* parent, const std::string& name, eng::LookIcon icon, Vector2 anchor, Vector2 position,
                        float size, const eng::Color& color = eng::Color(1, 1, 1, 1)) {
  auto* image = At(parent, name, anchor, position, {size, size})->gameObject()->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, icon);
  image->SetColor(color);
  image->raycastTarget = false;
  return image->gameObject();
}

// --- ride mode ------------------------------------------------------------------------------------

eng::GameObject* BuildRideMode(eng::World& world) {
  // The three mode pages are stretched over the same area, so they are meant to be shown one at a
  // time. The widgets above that area stay in place whichever page is up.
  auto* panel = PanelRoot<SelectRideModePanel>(world);
  eng::RectTransform* window = Window(panel->transform(), kWindowSize);
  Header(window, "ridemode_header", "Title");
  // The selected car.
  eng::RectTransform* car = At(window, "CarInfo", {.5f, 1}, {0, -134}, {1280, 120});
  BoxBack(car, "Back", S::kInset);
  panel->carIcon = Picture(car, "carIcon", {0, .5f}, {20, 0}, {180, 108});
  // The picture takes 20 to 200 from the left, so the texts start at 230. The name spans -8 to 52
  // around the middle and the level -54 to -10, which keeps the two lines apart.
  panel->selectedCarNameValueText = TextAt(car, "selectedCarNameValueText", {0, .5f}, {230, 22}, {600, 60}, 46, S::kBodyText,
                                           eng::TextAnchor::MiddleLeft);
  panel->selectedCarLevelValueText = TextAt(car, "selectedCarLevelValueText", {0, .5f}, {230, -32}, {600, 44}, 32,
                                            S::kHeaderText, eng::TextAnchor::MiddleLeft);
  LocalizedButton(car, "ChangeCarButton", "ridemode_change_car", S::kNeutral, {-20, 0}, {320, 96}, {1, .5f}, 34)
      .button->onClick.AddPersistentListener(panel, "OnChangeCarButtonClick", &SelectRideModePanel::OnChangeCarButtonClick);
  // The three counters.
  eng::RectTransform* counters = At(window, "Counters", {.5f, 1}, {0, -266}, {1280, 80});
  // Keys and lists are paired by index, so entries must be added or reordered in both arrays
  // together.
  const char* keys[] = {"ridemode_leagues_counter", "ridemode_tracks_counter", "ridemode_cars_counter"};
  std::vector<eng::Ref<eng::Text>>* lists[] = {&panel->availableLeaguesValueTexts, &panel->tracksUnlockedValueTexts,
                                                &panel->carsUnlockedValueTexts};
  for (int i = 0; i < 3; ++i) {
    // The boxes are centred at -430, 0 and 430; at 400 wide they leave gaps of 30 and end at 630,
    // inside the row's half width of 640.
    eng::RectTransform* box = At(counters, std::string("Counter") + std::to_string(i), {.5f, .5f}, {-430.0f + 430.0f * i, 0}, {400, 80});
    BoxBack(box, "Back", S::kInset);
    KeyAt(box, "Label", keys[i], {0, .5f}, {20, 0}, {200, 60}, 30, kMuted);
    // These are lists because a number is shown in more than one place: the mode tiles below
    // append a second text to each of them.
    lists[i]->emplace_back(TextAt(box, "Value", {1, .5f}, {-20, 0}, {180, 70}, 44, S::kBodyText, eng::TextAnchor::MiddleRight));
  }
  // The three families.
  eng::RectTransform* modes = At(window, "Modes", {.5f, 0}, {0, 24}, {1280, 400});
  // Chooser.
  eng::RectTransform* chooser = Stretch(modes, "multOrSinglePanel");
  panel->multOrSinglePanel = chooser->gameObject();
  // The single-player page has another button with this id and the same handler, so the tutorial
  // has a multiplayer button to point at on either page. The two tiles are centred at -320 and
  // 320, which leaves 40 between them.
  Marker(Tile(chooser, "MultiplayerButton", "ridemode_multiplayer", kTileMulti, {.5f, .5f}, {-320, 0}, {600, 360}, panel,
              "OnSelectMultiplayerModesButtonClick", &SelectRideModePanel::OnSelectMultiplayerModesButtonClick, 56),
         TutorialManager::kMultiplayerButton);
  Tile(chooser, "SingleplayerButton", "ridemode_singleplayer", kTileSingle, {.5f, .5f}, {320, 0}, {600, 360}, panel,
       "OnSelectSingleplayerModesButtonClick", &SelectRideModePanel::OnSelectSingleplayerModesButtonClick, 56);
  // Multiplayer.
  eng::RectTransform* multi = Stretch(modes, "multiplayerPanel");
  panel->multiplayerPanel = multi->gameObject();
  // Tiles here are 290 high and hang from the top, while the 86-high buttons stand at the bottom:
  // 400 - 290 - 86 leaves 24 between them.
  eng::RectTransform* leagues = Tile(multi, "LeaguesButton", "ridemode_leagues", kTileMulti, {.5f, 1}, {-310, 0}, {600, 290},
                                     panel, "OnLeaguesButtonClick", &SelectRideModePanel::OnLeaguesButtonClick);
  Marker(leagues, TutorialManager::kMultiplayerLeaguesButton);
  IconAt(leagues, "Icon", eng::LookIcon::Cups, {.5f, .5f}, {0, -10}, 110, S::kHeaderText);
  // Appended after the counter row's text, so index 0 is the counter and index 1 is this tile.
  panel->availableLeaguesValueTexts.emplace_back(
      TextAt(leagues, "Value", {.5f, 0}, {0, 30}, {400, 60}, 44, S::kHeaderText));
  eng::RectTransform* roam = Tile(multi, "FreeRoamButton", "ridemode_free_roam", kTile, {.5f, 1}, {310, 0}, {600, 290}, panel,
                                  "OnFreeRoamButtonClick", &SelectRideModePanel::OnFreeRoamButtonClick);
  IconAt(roam, "Icon", eng::LookIcon::Car, {.5f, .5f}, {0, -10}, 110, S::kBodyText);
  LocalizedButton(multi, "BackButton", "common_back", S::kCancel, {0, 0}, {300, 86}, {0, 0}, 36)
      .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &SelectRideModePanel::OnBackButtonClick);
  LocalizedButton(multi, "SingleplayerButton", "ridemode_singleplayer", kTileSingle, {0, 0}, {400, 86}, {1, 0}, 34)
      .button->onClick.AddPersistentListener(panel, "OnSelectSingleplayerModesButtonClick",
                                             &SelectRideModePanel::OnSelectSingleplayerModesButtonClick);
  // Single player.
  eng::RectTransform* single = Stretch(modes, "singleplayerPanel");
  panel->singleplayerPanel = single->gameObject();
  // Three tiles share this row, so they are 400 wide at -425, 0 and 425, with gaps of 25.
  eng::RectTransform* training = Tile(single, "TrainingButton", "common_training_mode", kTileSingle, {.5f, 1}, {-425, 0},
                                      {400, 290}, panel, "OnTrainingButtonClick", &SelectRideModePanel::OnTrainingButtonClick);
  IconAt(training, "Icon", eng::LookIcon::Car, {.5f, .5f}, {0, -10}, 100, S::kBodyText);
  panel->tracksUnlockedValueTexts.emplace_back(TextAt(training, "Value", {.5f, 0}, {0, 30}, {360, 60}, 44, S::kHeaderText));
  eng::RectTransform* missions = Tile(single, "MissionsButton", "ridemode_missions", kTile, {.5f, 1}, {0, 0}, {400, 290},
                                      panel, "OnMissionsButtonClick", &SelectRideModePanel::OnMissionsButtonClick);
  IconAt(missions, "Icon", eng::LookIcon::Chest, {.5f, .5f}, {0, -10}, 100, S::kBodyText);
  panel->carsUnlockedValueTexts.emplace_back(TextAt(missions, "Value", {.5f, 0}, {0, 30}, {360, 60}, 44, S::kHeaderText));
  eng::RectTransform* drift = Tile(single, "DriftButton", "common_drift_mode", kTileSingle, {.5f, 1}, {425, 0}, {400, 290},
                                   panel, "OnDriftButtonClick", &SelectRideModePanel::OnDriftButtonClick);
  IconAt(drift, "Icon", eng::LookIcon::Coins, {0, .5f}, {40, -10}, 72);
  // The coin icon ends at 40 + 72 = 112, and the number starts 10 units after it. The text for the
  // unit is anchored to the right edge, so the two are placed independently.
  panel->grindModeRewardPer1000DPValueText =
      TextAt(drift, "grindModeRewardPer1000DPValueText", {0, .5f}, {122, -10}, {100, 70}, 48, S::kCoins, eng::TextAnchor::MiddleLeft);
  panel->perDPText = TextAt(drift, "perDPText", {1, .5f}, {-24, -10}, {170, 60}, 32, S::kBodyText, eng::TextAnchor::MiddleRight);
  KeyAt(drift, "RewardLabel", "ridemode_grind_reward", {.5f, 0}, {0, 30}, {360, 50}, 28, kMuted);
  LocalizedButton(single, "BackButton", "common_back", S::kCancel, {0, 0}, {300, 86}, {0, 0}, 36)
      .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &SelectRideModePanel::OnBackButtonClick);
  Marker(LocalizedButton(single, "MultiplayerButton", "ridemode_multiplayer", kTileMulti, {0, 0}, {400, 86}, {1, 0}, 34).button
             ->GetComponent<eng::RectTransform>(),
         TutorialManager::kMultiplayerButton);
  // Finds the button just made as the last child of the page. Anything added to `single` between
  // the two statements would receive the listener instead.
  single->GetChild(single->childCount() - 1)->gameObject()->GetComponent<eng::Button>()->onClick.AddPersistentListener(
      panel, "OnSelectMultiplayerModesButtonClick", &SelectRideModePanel::OnSelectMultiplayerModesButtonClick);
  // The single-player page is the one left active in the finished tree, so the panel has to choose
  // its page when it is shown.
  chooser->gameObject()->SetActive(false);
  multi->gameObject()->SetActive(false);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- training and drift track list ------------------------------------------------------------------

eng::GameObject* BuildTrackCell(eng::Transform* parent) {
  eng::RectTransform* rt = At(parent, "trackConfigItem", {.5f, .5f}, {0, 0}, {400, 430});
  auto* element = rt->gameObject()->AddComponent<eng::LayoutElement>();
  // Minimum and preferred size are equal, so a layout group that respects them does not squeeze
  // the cell when the row is longer than the view.
  element->minWidth = element->preferredWidth = 400;
  element->minHeight = element->preferredHeight = 430;
  auto* cell = rt->gameObject()->AddComponent<SingleplayerTrackGUIItem>();
  Rounded(rt->gameObject(), kCard, true);
  auto* button = rt->gameObject()->AddComponent<eng::Button>();
  button->onClick.AddPersistentListener(cell, "OnMainButtonClick", &SingleplayerTrackGUIItem::OnMainButtonClick);
  // `columns` keeps its default because a horizontal list counts all its active cells as one row
  // and does not read it.
  rt->gameObject()->AddComponent<ListKeyScroll>();
  cell->mainButton = button;
  cell->trackImage = Picture(rt, "trackImage", {.5f, 1}, {0, -16}, {368, 184});
  cell->trackNameText = TextAt(rt, "trackNameText", {.5f, 1}, {0, -208}, {368, 60}, 38, S::kBodyText);
  cell->bestDPText = TextAt(rt, "bestDPText", {.5f, 0}, {0, 96}, {368, 56}, 32, S::kCoins);
  cell->unlockConditionText = TextAt(rt, "unlockConditionText", {.5f, 0}, {0, 24}, {368, 110}, 28, S::kHeaderText);
  cell->unlockConditionText->transform()->parent()->SetAsLastSibling();
  // Anchors from corner to corner with a zero size make the overlay cover the whole card at
  // whatever size the card has. It takes no clicks, so a locked card still calls
  // OnMainButtonClick.
  eng::RectTransform* lock = Box(rt, "lockPanelGO", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  Rounded(lock->gameObject(), kLock, false);
  IconAt(lock, "LockIcon", eng::LookIcon::Lock, {.5f, .5f}, {0, 40}, 96, S::kBodyText);
  cell->lockPanelGO = lock->gameObject();
  // The overlay was added after the condition text and would dim it. Moving the text's box to the
  // end draws the unlock condition over the lock.
  cell->unlockConditionText->transform()->parent()->SetAsLastSibling();
  return rt->gameObject();
}

eng::GameObject* BuildTrackList(eng::World& world) {
  auto* panel = PanelRoot<SelectTrainingTrackPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), kWindowSize);
  // The heading is a plain text kept in a field, unlike the fixed key given to Header elsewhere,
  // so the panel can change it for the list it shows.
  panel->headerText = TextAt(window, "headerText", {.5f, 1}, {0, -S::kHeaderTop}, {1200, S::kHeaderHeight}, S::kTitleFontSize,
                             S::kHeaderText);
  eng::Text* counter = TextAt(window, "unlockedTracksTextLocParam", {.5f, 1}, {0, -124}, {1200, 48}, 34, S::kBodyText);
  // The localisation component sits on the same object as the text it fills, and the panel keeps
  // the component so that it can supply the numbers.
  auto* counterLoc = counter->gameObject()->AddComponent<TextLocalizationWithParams>();
  counterLoc->key = "tracklist_unlocked_param";
  panel->unlockedTracksTextLocParam = counterLoc;
  ScrollListParts list = ScrollList(window, "TrackList", {0, -36}, {1280, 470}, true, "trackConfigItemsParent");
  panel->trackConfigItemsParent = list.content->gameObject();
  // The pattern cell hangs from the window and not from the list's content, so the list does not
  // lay it out as a track. It is switched off to stay out of sight.
  panel->trackConfigItem = BuildTrackCell(window);
  panel->trackConfigItem->SetActive(false);
  LocalizedButton(window, "BackButton", "common_back", S::kCancel, {0, 12})
      .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &SelectTrainingTrackPanel::OnBackButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- track carousel ---------------------------------------------------------------------------------

eng::RectTransform* CupLine(eng::Transform* parent, const std::string& name, float y, const eng::Color& color,
                            eng::Ref<eng::Text>& requirement) {
  // Builds one cup's line and hands the requirement text back through the reference; the reward
  // text stays reachable by name only, for example "goldCupRewardText". Callers place lines at 0,
  // -48 and -96, so 40-high lines have gaps of 8 and the last ends at 136, the height of the
  // rewards panel.
  eng::RectTransform* line = At(parent, name, {.5f, 1}, {0, y}, {320, 40});
  IconAt(line, "Cup", eng::LookIcon::Cups, {0, .5f}, {0, 0}, 40, color);
  requirement = TextAt(line, name + "RequirementText", {0, .5f}, {50, 0}, {170, 44}, 28, S::kBodyText, eng::TextAnchor::MiddleLeft);
  // The coin's right edge is 100 units in, 4 more than the width of the reward text beside it.
  IconAt(line, name + "MoneyImage", eng::LookIcon::Coins, {1, .5f}, {-100, 0}, 36);
  TextAt(line, name + "RewardText", {1, .5f}, {0, 0}, {96, 44}, 28, S::kCoins, eng::TextAnchor::MiddleRight);
  return line;
}

eng::GameObject* BuildConfigCell(eng::Transform* parent) {
  eng::RectTransform* rt = At(parent, "trackConfigItem", {0, .5f}, {0, 0}, {360, 390});
  auto* element = rt->gameObject()->AddComponent<eng::LayoutElement>();
  element->minWidth = element->preferredWidth = 360;
  element->minHeight = element->preferredHeight = 390;
  auto* cell = rt->gameObject()->AddComponent<TrackConfigItemGUI>();
  Rounded(rt->gameObject(), kCard, true);
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnSelectButtonClick",
                                                                              &TrackConfigItemGUI::OnSelectButtonClick);
  // The backing has the picture's place and size and is created first, so it lies under the
  // picture and shows while that is transparent or empty.
  BoxBack(At(rt, "PictureBack", {.5f, 1}, {0, -14}, {320, 150}), "Back", S::kInset);
  cell->backImage = Picture(rt, "backImage", {.5f, 1}, {0, -14}, {320, 150});
  cell->trackNameText = TextAt(rt, "trackNameText", {.5f, 1}, {0, -168}, {340, 30}, 26, kMuted);
  cell->configNameText = TextAt(rt, "configNameText", {.5f, 1}, {0, -198}, {340, 40}, 30, S::kBodyText);
  eng::RectTransform* rewards = At(rt, "rewardsInfoPanelGO", {.5f, 0}, {0, 10}, {330, 136});
  CupLine(rewards, "goldCup", 0, S::kCoins, cell->goldCupRequirementText);
  CupLine(rewards, "silverCup", -48, eng::Color(0.8f, 0.82f, 0.88f), cell->silverCupRequirementText);
  CupLine(rewards, "bronzeCup", -96, eng::Color(0.8f, 0.5f, 0.25f), cell->bronzeCupRequirementText);
  cell->rewardsInfoPanelGO = rewards->gameObject();
  // The buy and unlock panels both stand 20 to 100 units above the bottom edge, over the rewards
  // at 10 to 146. Only one of the three fits there at a time, and the pattern starts with the
  // rewards.
  eng::RectTransform* buy = At(rt, "buyPanelGO", {.5f, 0}, {0, 20}, {300, 80});
  Rounded(buy->gameObject(), S::kConfirm, true);
  // This button lies over the card's own select button and takes the clicks on its area. Buy and
  // unlock share one handler, so the handler has to work out which of them applies.
  buy->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnBuyOrUnlockButtonClick",
                                                                               &TrackConfigItemGUI::OnBuyOrUnlockButtonClick);
  KeyAt(buy, "Label", "common_buy", {.5f, .5f}, {0, 0}, {280, 70}, 32, S::kInk);
  buy->gameObject()->SetActive(false);
  cell->buyPanelGO = buy->gameObject();
  eng::RectTransform* unlock = At(rt, "unlockPanelGO", {.5f, 0}, {0, 20}, {300, 80});
  Rounded(unlock->gameObject(), S::kCancel, true);
  unlock->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(cell, "OnBuyOrUnlockButtonClick",
                                                                                  &TrackConfigItemGUI::OnBuyOrUnlockButtonClick);
  KeyAt(unlock, "Label", "dialogs_unlock", {.5f, .5f}, {0, 0}, {280, 70}, 32, S::kInk);
  unlock->gameObject()->SetActive(false);
  cell->unlockPanelGO = unlock->gameObject();
  return rt->gameObject();
}

eng::GameObject* BuildCarousel(eng::World& world) {
  auto* panel = PanelRoot<SelectTrackPanel>(world);
  eng::RectTransform* window = Window(panel->transform(), kWindowSize);
  Header(window, "trackconfig_header", "Title");
  ScrollListParts list = ScrollList(window, "Carousel", {0, -36}, {1280, 470}, true, "trackConfigItemsParent");
  list.view->gameObject()->AddComponent<TrackConfigScrollDetector>();
  // The panel keeps the scroll as well as the content, since it needs the position of the row in
  // addition to its cells.
  panel->scrollRect = list.scroll;
  panel->trackConfigItemsParent = list.content->gameObject();
  // Cells hold their own width: the carousel sizes the row itself.
  list.content->gameObject()->GetComponent<eng::ContentSizeFitter>()->horizontalFit = eng::FitMode::Unconstrained;
  auto* group = list.content->gameObject()->GetComponent<eng::HorizontalLayoutGroup>();
  // The padding belongs to the present sizes: 450 plus half a 360-wide cell is 630, close to the
  // middle of the 1280-wide list. Changing the cell or list width means changing this too.
  group->padding.left = group->padding.right = 450;  // the first and last cells can reach the centre
  panel->trackConfigItem = BuildConfigCell(window);
  LocalizedButton(window, "GoButton", "trackconfig_go", S::kConfirm, {190, 12})
      .button->onClick.AddPersistentListener(panel, "OnGoButtonClick", &SelectTrackPanel::OnGoButtonClick);
  LocalizedButton(window, "BackButton", "common_back", S::kCancel, {-190, 12})
      .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &SelectTrackPanel::OnBackButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- leagues ----------------------------------------------------------------------------------------

eng::GameObject* BuildLeagueCard(eng::Transform* parent) {
  // The size repeats the grid's cellSize in BuildLeagues. The inner offsets are worked out for 400
  // by 360, so both places have to change together.
  eng::RectTransform* rt = At(parent, "leagueTemplate", {.5f, .5f}, {0, 0}, {400, 360});
  auto* card = rt->gameObject()->AddComponent<LeagueGUIItem>();
  eng::Image* back = Rounded(rt->gameObject(), kCard, true);
  auto* colour = rt->gameObject()->AddComponent<ImageColorSetterFromList>();
  // The setter is bound to the card's own background, so its colours tint that image alone; the
  // overlays are separate images and keep their darkness.
  colour->image = back;
  colour->colors = {eng::Color(0.16f, 0.36f, 0.24f, 0.96f), eng::Color(0.18f, 0.3f, 0.52f, 0.96f),
                    eng::Color(0.42f, 0.22f, 0.52f, 0.96f), eng::Color(0.55f, 0.18f, 0.2f, 0.96f)};
  card->spriteColorSetter = colour;
  auto* button = rt->gameObject()->AddComponent<eng::Button>();
  button->onClick.AddPersistentListener(card, "OnLeagueButtonClick", &LeagueGUIItem::OnLeagueButtonClick);
  // Has to equal the grid's constraintCount. With 3 columns Down goes from index 1 to index 4, the
  // card directly below; any other number would send it to a different column.
  rt->gameObject()->AddComponent<ListKeyScroll>()->columns = 3;
  card->leagueButton = button;
  card->leagueTypeNameValueText = TextAt(rt, "leagueTypeNameValueText", {.5f, 1}, {0, -14}, {370, 56}, 38, S::kHeaderText);
  card->leagueNameValueText = TextAt(rt, "leagueNameValueText", {.5f, 1}, {0, -66}, {370, 30}, 24, kMuted);
  // Entry and season prizes.
  KeyAt(rt, "EnterPrizeLabel", "league_enter_prize", {0, 1}, {20, -100}, {170, 34}, 22, kMuted);
  IconAt(rt, "EnterCoins", eng::LookIcon::Coins, {0, 1}, {20, -140}, 34);
  // Icons of 34 units start at 20 and end at 54, so the amounts begin at 60. The gem line below
  // uses the same columns, 40 units lower.
  card->enterPrizeCoinsValueText = TextAt(rt, "enterPrizeCoinsValueText", {0, 1}, {60, -140}, {110, 34}, 26, S::kCoins, eng::TextAnchor::MiddleLeft);
  IconAt(rt, "EnterGems", eng::LookIcon::Gems, {0, 1}, {20, -180}, 34);
  card->enterPrizeGemsValueText = TextAt(rt, "enterPrizeGemsValueText", {0, 1}, {60, -180}, {110, 34}, 26, S::kGems, eng::TextAnchor::MiddleLeft);
  KeyAt(rt, "SeasonPrizeLabel", "league_season_prize", {1, 1}, {-20, -100}, {190, 34}, 22, kMuted);
  // The chest's right edge is 120 units from the card's edge, exactly where the 100-wide prize
  // texts begin. Its height of 80 spans both the coin and the gem line.
  card->prizeChestIconImage = Picture(rt, "prizeChestIconImage", {1, 1}, {-120, -140}, {80, 80});
  card->prizeCoinsValueText = TextAt(rt, "prizeCoinsValueText", {1, 1}, {-20, -140}, {100, 34}, 26, S::kCoins, eng::TextAnchor::MiddleRight);
  card->prizeGemsValueText = TextAt(rt, "prizeGemsValueText", {1, 1}, {-20, -180}, {100, 34}, 26, S::kGems, eng::TextAnchor::MiddleRight);
  // Rating progress.
  eng::RectTransform* progress = At(rt, "mainProgressPanelGO", {.5f, 0}, {0, 24}, {360, 90});
  card->currentRatingValueText = TextAt(progress, "currentRatingValueText", {.5f, 1}, {0, 0}, {360, 40}, 30, S::kBodyText);
  eng::RectTransform* bar = At(progress, "ProgressBar", {.5f, 0}, {0, 6}, {340, 28});
  Rounded(bar->gameObject(), kTrack, false);
  // The fill is anchored and pivoted at the left edge and follows the bar's height, so changing
  // its width makes it grow to the right. 340 is the full bar, and half progress would be 170.
  eng::RectTransform* fill = Box(bar, "progressBarImageRect", {0, 0}, {0, 1}, {0, .5f}, {0, 0}, {340, 0});
  Rounded(fill->gameObject(), kFill, false);
  card->progressBarImageRect = fill;
  card->mainProgressPanelGO = progress->gameObject();
  // Overlays.
  eng::RectTransform* locked = Box(rt, "leagueLockedPanelGO", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  Rounded(locked->gameObject(), eng::Color(0, 0, 0, 0.5f), false);
  card->leagueLockedPanelGO = locked->gameObject();
  card->leagueDoneIconlGO = IconAt(rt, "leagueDoneIconlGO", eng::LookIcon::Cups, {0, 1}, {14, -14}, 52, S::kHeaderText);
  // The lock, with the requirement under it, shows on the leagues above the player's.
  eng::RectTransform* lockGroup = Box(rt, "leagueLockedIconlGO", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  card->leagueLockedIconlGO = lockGroup->gameObject();
  // The lock stands 80 to 144 units above the bottom and the requirement 24 to 74, which is the
  // strip the rating progress uses. The group has no image of its own, so it can be switched apart
  // from the dimming.
  IconAt(lockGroup, "LockIcon", eng::LookIcon::Lock, {.5f, 0}, {0, 80}, 64, S::kBodyText);
  eng::Text* requirement = TextAt(lockGroup, "leagueUnlockRequirementTextLocParams", {.5f, 0}, {0, 24}, {360, 50}, 28, S::kHeaderText);
  auto* requirementLoc = requirement->gameObject()->AddComponent<TextLocalizationWithParams>();
  requirementLoc->key = "league_unlock_requirement_param";
  // Gives the text a parameter from the start, so that it has one before the panel fills the card.
  requirementLoc->SetParams("2");
  card->leagueUnlockRequirementTextLocParams = requirementLoc;
  // Added last, so it covers everything on the card including the lock, and it is darker than the
  // locked overlay: 0.7 against 0.5.
  eng::RectTransform* unavailable = Box(rt, "leagueNotAvailableGO", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  Rounded(unavailable->gameObject(), eng::Color(0, 0, 0, 0.7f), false);
  card->leagueNotAvailableGO = unavailable->gameObject();
  return rt->gameObject();
}

eng::GameObject* BuildLeagues(eng::World& world) {
  auto* panel = PanelRoot<SelectLeaguePanel>(world);
  eng::RectTransform* window = Window(panel->transform(), kWindowSize);
  Header(window, "leagues_header", "Title");
  // The width is the grid's exactly: 25 + 3 * 400 + 2 * 20 + 25 = 1290. Changing a cell size, a
  // gap or the padding without this would cut off the third column or leave an empty strip.
  eng::RectTransform* view = At(window, "scrollView", {.5f, .5f}, {0, -20}, {1290, 500});
  // Clips the cards that are scrolled past the view's edges.
  view->gameObject()->AddComponent<eng::RectMask>();
  GuiStyle::Dress(*view->gameObject()->AddComponent<eng::Image>(), GuiStyle::Role::Box, GuiStyle::kInset);
  // Hangs from the view's top edge over its full width, so added rows extend it downward. Two rows
  // need 20 + 360 + 30 + 360 + 20 = 790 units against a view of 500, and then the list scrolls.
  eng::RectTransform* content = Box(view, "leaguesParent", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  auto* grid = content->gameObject()->AddComponent<eng::GridLayoutGroup>();
  grid->cellSize = {400, 360};
  grid->cellSpacing = {20, 30};
  grid->padding = {25, 25, 20, 20};
  grid->constraint = eng::GridConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  auto* fit = content->gameObject()->AddComponent<eng::ContentSizeFitter>();
  // The anchors already give the width, so the fitter sets the height alone.
  fit->horizontalFit = eng::FitMode::Unconstrained;
  fit->verticalFit = eng::FitMode::PreferredSize;
  content->gameObject()->AddComponent<SelectLeagueContentScaler>()->gridLayoutGroup = grid;
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->content = content;
  // ListKeyScroll reads this flag too: because it is false, the arrow keys use the cards' column
  // count and Up and Down work.
  scroll->horizontal = false;
  scroll->vertical = true;
  panel->scrollView = scroll;
  panel->leaguesParent = content->gameObject();
  // Built under the window, outside the grid, and switched off, so the pattern takes no place
  // among the leagues.
  panel->leagueTemplate = BuildLeagueCard(window);
  panel->leagueTemplate->SetActive(false);
  LocalizedButton(window, "BackButton", "common_back", S::kCancel, {-190, 10})
      .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &SelectLeaguePanel::OnBackButtonClick);
  ButtonParts play = LocalizedButton(window, "PlayButton", "main_play", S::kConfirm, {190, 10});
  play.button->onClick.AddPersistentListener(panel, "OnPlayButtonClick", &SelectLeaguePanel::OnPlayButtonClick);
  Marker(play.button->GetComponent<eng::RectTransform>(), TutorialManager::kMainPlayButton);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// --- battle queue -----------------------------------------------------------------------------------

struct Side {
  eng::Text* name;
  // Null on a card built without points.
  eng::Text* points;
  eng::RawImage* avatar;
  eng::RawImage* photo;
  eng::Text* carName;
  TextLocalizationWithParams* level;
};

// Builds one side of the versus view and returns pointers to the parts the panel fills. `name` is
// put before the names of those parts, so the two sides can be told apart in the tree.
Side PlayerCard(eng::Transform* parent, const std::string& name, float x, bool points) {
  // Cards 540 wide at -340 and 340 end 70 units from the middle, leaving a gap of 140 that the
  // "VS" text fills exactly.
  eng::RectTransform* card = At(parent, name, {.5f, .5f}, {x, 0}, {540, 420});
  BoxBack(card, "Back", S::kInset);
  // Value initialisation makes all the pointers null, which is what `points` stays when the rating
  // is not wanted.
  Side s{};
  s.avatar = Picture(card, name + "Avatar", {0, 1}, {24, -24}, {110, 110});
  s.name = TextAt(card, name + "Name", {0, 1}, {150, -30}, {360, 56}, 40, S::kBodyText, eng::TextAnchor::MiddleLeft);
  if (points) {
    IconAt(card, "RatingIcon", eng::LookIcon::Cups, {0, 1}, {150, -92}, 40, S::kHeaderText);
    s.points = TextAt(card, name + "Points", {0, 1}, {200, -90}, {300, 44}, 32, S::kHeaderText, eng::TextAnchor::MiddleLeft);
  }
  s.photo = Picture(card, name + "CarRawImage", {.5f, .5f}, {0, -6}, {220, 220});
  s.carName = TextAt(card, name + "CarName", {.5f, 0}, {0, 50}, {500, 44}, 34, S::kBodyText);
  eng::Text* level = TextAt(card, name + "CarLevel", {.5f, 0}, {0, 10}, {500, 40}, 28, kMuted);
  s.level = level->gameObject()->AddComponent<TextLocalizationWithParams>();
  s.level->key = "common_level_param";
  // Supplies a level from the start; BattleQueuePanel replaces it once the car is known.
  s.level->SetParams("1");
  return s;
}

eng::GameObject* BuildQueue(eng::World& world) {
  auto* panel = PanelRoot<BattleQueuePanel>(world, S::kDimStrong);
  eng::RectTransform* window = Window(panel->transform(), kWindowSize);
  Header(window, "queue_header", "Title");
  panel->leagueNameText = TextAt(window, "leagueNameText", {.5f, 1}, {0, -130}, {1200, 50}, 36, S::kHeaderText);
  panel->trackNameText = TextAt(window, "trackNameText", {.5f, 1}, {0, -180}, {1200, 44}, 32, S::kBodyText);
  eng::RectTransform* cards = At(window, "Cards", {.5f, .5f}, {0, -70}, {1280, 420});
  Side me = PlayerCard(cards, "player", -340, true);
  panel->playerNameText = me.name;
  panel->playerPointsText = me.points;
  panel->playerAvatarImage = me.avatar;
  panel->playerCarRawImage = me.photo;
  panel->playerCarNameText = me.carName;
  panel->playerCarLevelTextLoc = me.level;
  TextAt(cards, "Versus", {.5f, .5f}, {0, 0}, {140, 100}, 64, S::kHeaderText)->SetText("VS");
  // Without points, as the battle start handler sets no rating for the opponent. BattleQueuePanel
  // has no field for it either.
  Side rival = PlayerCard(cards, "enemy", 340, false);
  panel->enemyNameText = rival.name;
  panel->enemyAvatarImage = rival.avatar;
  panel->enemyCarRawImage = rival.photo;
  panel->enemyCarNameText = rival.carName;
  panel->enemyCarLevelTextLoc = rival.level;
  // Two steps up from the name: the text's own box, then the card. The cast relies on At having
  // made both as rect transforms, and a change to TextAt's nesting would make this point to the
  // wrong object.
  eng::RectTransform* enemyCard = static_cast<eng::RectTransform*>(rival.name->transform()->parent()->parent());
  // For texts the surrounding box is listed, while pictures have no box and are listed themselves.
  // The card's backing is left out, so the empty card stays visible while the search goes on.
  for (eng::Transform* part : {rival.name->transform()->parent(), rival.avatar->transform(), rival.photo->transform(),
                               rival.carName->transform()->parent(), rival.level->transform()->parent()})
    panel->enemyKnownGOs.emplace_back(part->gameObject());
  // Covers the whole enemy card and holds the searching icon and label, so one entry in
  // enemyUnknownGOs switches them together.
  eng::RectTransform* unknown = Stretch(enemyCard, "enemyUnknown");
  IconAt(unknown, "Searching", eng::LookIcon::Car, {.5f, .5f}, {0, 40}, 160, kMuted);
  KeyAt(unknown, "SearchingLabel", "queue_searching", {.5f, .5f}, {0, -110}, {500, 60}, 36, S::kBodyText);
  panel->enemyUnknownGOs.emplace_back(unknown->gameObject());
  ButtonParts leave = LocalizedButton(window, "exitFromQueueButtonGO", "queue_leave", S::kCancel, {0, 6});
  leave.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &BattleQueuePanel::OnCloseButtonClick);
  // Keeps the whole button object, so SetTutorialState removes its background and label along with
  // the click area.
  panel->exitFromQueueButtonGO = leave.gameObject();
  // The studio has to be registered before its template is fetched on the next line.
  RegisterCarPictureStudio(world);
  // Both sides use one studio template. Their photos are kept apart by the panel's spawn
  // positions, x = -100 for the player and x = 100 for the enemy.
  panel->playerCarRendererTemplate = panel->enemyCarRendererTemplate = world.GetTemplate(std::string(kCarPictureStudioPath));
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterRideChoicePanelTemplates(eng::World& world) {
  RegisterPanelTemplate<SelectRideModePanel>(world, [&world] { return BuildRideMode(world); });
  RegisterPanelTemplate<SelectTrainingTrackPanel>(world, [&world] { return BuildTrackList(world); });
  RegisterPanelTemplate<SelectTrackPanel>(world, [&world] { return BuildCarousel(world); });
  RegisterPanelTemplate<SelectLeaguePanel>(world, [&world] { return BuildLeagues(world); });
  RegisterPanelTemplate<BattleQueuePanel>(world, [&world] { return BuildQueue(world); });
  RegisterFreeRoamPanelTemplates(world);
}

}  // namespace game
