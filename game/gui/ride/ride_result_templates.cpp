#include "game/gui/ride/ride_result_templates.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/framework/scale_animation.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ride/ride_finished_panel.h"
#include "game/gui/ride/ride_finished_v2_panel.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "game/gui/ride/singleplayer_finished_panel.h"
#include "game/gui/ride/taho_reward_subpanel.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;

/// The bonus button's pulse: a twentieth of its size, about once a second.
constexpr float kBonusPulseAmplitude = 0.05f, kBonusPulseSpeed = 6;
/// The gauge's needle length and marker radius, canvas units.
constexpr float kNeedleLength = 210, kMarkerRadius = 240;

// Makes a centred text in a box of its own. Anchors and pivot are all at the middle, so `position`
// is the distance between the box's centre and the parent's centre, with y upwards. The text
// carries `name` itself and the box gets the suffix "Box".
eng::Text* Cell(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size,
                const eng::Color& color = GuiStyle::kBodyText, float fontSize = GuiStyle::kBodyFontSize) {
  eng::RectTransform* box = Box(parent, name + "Box", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, size);
  return Label(box, name, fontSize, color, eng::TextAnchor::MiddleCenter, {0, 0});
}

// Makes one player's line of the table and hands the four texts back through the reference
// parameters, which are fields of the panel. The columns do not overlap: name covers x from -450
// to -50, combo -10 to 170, points 170 to 370 and rating 390 to 550. `prefix` keeps the widget
// names of the two rows apart.
void ResultRow(eng::Transform* window, const char* prefix, float y, eng::Ref<eng::Text>& name, eng::Ref<eng::Text>& combo,
               eng::Ref<eng::Text>& points, eng::Ref<eng::Text>& rating) {
  const std::string p = prefix;
  name = eng::Ref<eng::Text>(Cell(window, p + "Name", {-250, y}, {400, 70}));
  combo = eng::Ref<eng::Text>(Cell(window, p + "Combo", {80, y}, {180, 70}));
  points = eng::Ref<eng::Text>(Cell(window, p + "DriftPoints", {270, y}, {200, 70}, GuiStyle::kCoins));
  rating = eng::Ref<eng::Text>(Cell(window, p + "DeltaRating", {470, y}, {160, 70}, GuiStyle::kInfoText));
}

/// The gauge: a half dial with the needle at the bottom centre, the sector markers on its rim
/// (marker 0 at the left end, then every 60 degrees clockwise) and the multipliers between them.
TahoRewardSubpanel* Gauge(eng::Transform* window) {
  eng::RectTransform* gauge = Box(window, "TahoRewardSubpanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-300, -250},
                                  {560, 320});
  BoxBack(gauge, "Back", GuiStyle::kInset);
  auto* taho = gauge->gameObject()->AddComponent<TahoRewardSubpanel>();
  // The point the needle turns about. The box is 320 high, so its lower edge is at -160 and the
  // pivot sits 30 above it.
  const Vector2 pivot{0, -130};
  const float markerTurns[] = {90, 30, -30, -90};  // needle angles pointing at each marker
  for (int i = 0; i < 4; ++i) {
    // Turns are counted anticlockwise from straight up, hence the direction (-sin a, cos a). A
    // turn of 90 gives (-1, 0) and puts marker 0 at (-240, -130); a turn of 30 puts marker 1 at
    // about (-120, 78).
    const float a = markerTurns[i] * 3.14159265f / 180;
    eng::RectTransform* marker = Box(gauge, "AngleMarker_" + std::to_string(i), {.5f, .5f}, {.5f, .5f}, {.5f, .5f},
                                     pivot + Vector2(-std::sin(a), std::cos(a)) * kMarkerRadius, {14, 14});
    Fill(marker->gameObject(), GuiStyle::kNeutral);
    // Appended in dial order, so the index in the list equals the number in the marker's name.
    taho->angleMarkersTransforms.emplace_back(marker);
  }
  // Each label lies halfway between two markers: 60 is the middle of 90 and 30. The radius of 170
  // keeps the labels inside the rim at 240, so the middle one lands at (0, 40).
  const float labelTurns[] = {60, 0, -60};
  const char* labels[] = {"x2", "x3", "x4"};
  for (int i = 0; i < 3; ++i) {
    const float a = labelTurns[i] * 3.14159265f / 180;
    Cell(gauge, std::string("Sector_") + labels[i], pivot + Vector2(-std::sin(a), std::cos(a)) * 170, {110, 60},
         GuiStyle::kHeaderText, GuiStyle::kSmallFontSize)
        ->SetText(labels[i]);
  }
  // The needle's own pivot is its bottom centre, so a rotation swings it round the dial's pivot.
  // Unrotated it points straight up and ends at y = 80, 30 short of the marker radius.
  eng::RectTransform* needle = Box(gauge, "ArrowIcon", {.5f, .5f}, {.5f, .5f}, {.5f, 0}, pivot, {12, kNeedleLength});
  Fill(needle->gameObject(), GuiStyle::kCancel);
  // A child fixed to the needle's top end, so its position follows the tip through every rotation.
  // It gets no fill, as it serves as a point to measure from.
  eng::RectTransform* tip = Box(needle, "CurrentAngleMarker", {.5f, 1}, {.5f, 1}, {.5f, .5f}, {0, 0}, {4, 4});
  taho->arrowIcon = eng::Ref<eng::Transform>(needle);
  taho->currentAngleMarker = eng::Ref<eng::Transform>(tip);
  Fill(Box(gauge, "ArrowPivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, pivot, {36, 36})->gameObject(), GuiStyle::kCancel);
  return taho;
}

void BuildRideFinishedV2Panel(eng::World& world) {
  RegisterRidePanel<RideFinishedV2Panel>(world, [&world] {
    using P = RideFinishedV2Panel;
    auto* panel = PanelRoot<P>(world);
    eng::RectTransform* window = Window(panel->transform(), {1380, 940});
    panel->trackAndLeagueName = eng::Ref<eng::Text>(Label(
        Box(window, "HeaderBox", {0, 1}, {1, 1}, {.5f, 1}, {0, -GuiStyle::kHeaderTop}, {-2 * GuiStyle::kWindowInset, GuiStyle::kHeaderHeight}),
        "trackAndLeagueName", GuiStyle::kTitleFontSize, GuiStyle::kHeaderText));
    eng::Image* gold = Icon(window, "GoldenCupGroup", eng::LookIcon::Cups, {-590, 175}, 120);
    panel->goldenCupGroupGO = eng::Ref<eng::GameObject>(gold->gameObject());
    eng::Image* silver = Icon(window, "SilverCupGroup", eng::LookIcon::SilverCup, {-590, 175}, 120);
    panel->silverCupGroupGO = eng::Ref<eng::GameObject>(silver->gameObject());

    for (const auto& [key, x, w] : {std::tuple{"ridefinished_combo", 80.0f, 180.0f}, std::tuple{"common_dp_short", 270.0f, 200.0f},
                                    std::tuple{"ridefinished_rating", 470.0f, 160.0f}})
      LocalizedLabel(Box(window, std::string(key) + "Box", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {x, 270}, {w, 50}), key,
                     key, GuiStyle::kCaptionFontSize, GuiStyle::kInfoText);
    ResultRow(window, "winner", 200, panel->winnerName, panel->winnerCombo, panel->winnerDriftPoints,
              panel->winnerDeltaRating);
    ResultRow(window, "loser", 120, panel->loserName, panel->loserCombo, panel->loserDriftPoints, panel->loserDeltaRating);

    // The reward won: coins, with a chest when one was won.
    eng::RectTransform* reward = Box(window, "RewardPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, -10}, {900, 110});
    BoxBack(reward, "Back", GuiStyle::kInset);
    panel->rewardPanelGO = eng::Ref<eng::GameObject>(reward->gameObject());
    eng::RectTransform* withChest = Stretch(reward, "RewardChestAvailablePanel");
    auto* chestIcon = Box(withChest, "RewardChestIcon", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-200, 0}, {96, 96})
                          ->gameObject()->AddComponent<eng::RawImage>();
    chestIcon->raycastTarget = false;
    panel->rewardChestIcon = eng::Ref<eng::RawImage>(chestIcon);
    Icon(withChest, "CoinsIcon", eng::LookIcon::Coins, {40, 0}, 64);
    panel->rewardChestAddCoins = eng::Ref<eng::Text>(Cell(withChest, "RewardChestAddCoins", {190, 0}, {240, 80}, GuiStyle::kCoins));
    withChest->gameObject()->SetActive(false);
    panel->rewardChestAvailablePanel = eng::Ref<eng::GameObject>(withChest->gameObject());
    eng::RectTransform* noChest = Stretch(reward, "RewardNoChestPanel");
    Icon(noChest, "CoinsIcon", eng::LookIcon::Coins, {-80, 0}, 64);
    panel->rewardNoChestAddCoins = eng::Ref<eng::Text>(Cell(noChest, "RewardNoChestAddCoins", {70, 0}, {240, 80}, GuiStyle::kCoins));
    panel->rewardNoChestPanel = eng::Ref<eng::GameObject>(noChest->gameObject());

    panel->tahoRewardSubpanel = eng::Ref<TahoRewardSubpanel>(Gauge(window));

    ButtonParts bonus = LabelledButton(window, "AddBonusButton", GuiStyle::kConfirm, {320, -150}, {480, 110}, {.5f, .5f});
    bonus.button->onClick.AddPersistentListener(panel, "OnAdBonusButtonClick", &P::OnAdBonusButtonClick);
    panel->addBonusButton = eng::Ref<eng::Button>(bonus.button);
    auto* pulse = bonus.gameObject()->AddComponent<ScaleAnimation>();
    pulse->target = eng::Ref<eng::RectTransform>(static_cast<eng::RectTransform*>(bonus.gameObject()->transform()));
    pulse->scaleAmplitude = kBonusPulseAmplitude;
    pulse->timeScale = kBonusPulseSpeed;
    panel->addIconAnimation = eng::Ref<ScaleAnimation>(pulse);
    panel->addBonusRewardText = eng::Ref<eng::Text>(bonus.label);
    Icon(window, "BonusCoinsIcon", eng::LookIcon::Coins, {140, -250}, 56);
    panel->addBonusAddCoins = eng::Ref<eng::Text>(Cell(window, "AddBonusAddCoins", {250, -250}, {170, 70}, GuiStyle::kCoins));
    Icon(window, "BonusGemsIcon", eng::LookIcon::Gems, {380, -250}, 56);
    panel->addBonusAddGems = eng::Ref<eng::Text>(Cell(window, "AddBonusAddGems", {480, -250}, {150, 70}, GuiStyle::kGems));

    LocalizedButton(window, "CloseButton", "common_continue", GuiStyle::kCancel, {320, GuiStyle::kButtonBottom})
        .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &P::OnCloseButtonClick);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

// Makes a picture on an inset background. The frame takes the position and size, and the RawImage
// stretched inside it carries the plain name and takes no pointer events. No texture is set here.
eng::RawImage* Picture(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size) {
  eng::RectTransform* frame = Box(parent, name + "Frame", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, size);
  BoxBack(frame, "Back", GuiStyle::kInset);
  auto* image = Stretch(frame, name)->gameObject()->AddComponent<eng::RawImage>();
  image->raycastTarget = false;
  return image;
}

void BuildRideFinishedPanel(eng::World& world) {
  RegisterRidePanel<RideFinishedPanel>(world, [&world] {
    using P = RideFinishedPanel;
    auto* panel = PanelRoot<P>(world);
    eng::RectTransform* window = Window(panel->transform(), {1300, 860});
    panel->trackNameText = eng::Ref<eng::Text>(Label(
        Box(window, "HeaderBox", {0, 1}, {1, 1}, {.5f, 1}, {0, -GuiStyle::kHeaderTop}, {-2 * GuiStyle::kWindowInset, GuiStyle::kHeaderHeight}),
        "trackNameText", GuiStyle::kTitleFontSize, GuiStyle::kHeaderText));
    panel->leagueNameText = eng::Ref<eng::Text>(Cell(window, "leagueNameText", {0, 270}, {800, 50}, GuiStyle::kInfoText,
                                                     GuiStyle::kSmallFontSize));
    // The player on the left, the car's picture on the right.
    panel->playerAvatarImage = eng::Ref<eng::RawImage>(Picture(window, "playerAvatarImage", {-380, 110}, {180, 180}));
    panel->playerNameText = eng::Ref<eng::Text>(Cell(window, "playerNameText", {-380, -20}, {480, 60}));
    panel->playerCarRawImage = eng::Ref<eng::RawImage>(Picture(window, "playerCarRawImage", {260, 60}, {380, 300}));
    panel->playerCarNameText = eng::Ref<eng::Text>(Cell(window, "playerCarNameText", {260, -130}, {480, 56}));
    eng::Text* level = Cell(window, "playerCarLevelText", {260, -180}, {480, 44}, GuiStyle::kInfoText, GuiStyle::kSmallFontSize);
    // The level line is a localised pattern with a parameter. Only the key is set here, and the
    // panel gets the component itself, not the text, so that it can supply the number.
    auto* levelLoc = level->gameObject()->AddComponent<TextLocalizationWithParams>();
    levelLoc->key = "common_level_param";
    panel->playerCarLevelTextLocParam = eng::Ref<TextLocalizationWithParams>(levelLoc);
    // The ride's results (filled in the tutorial).
    struct Stat {
      // `key` names the caption's translation, `name` the value's widget and `field` the member of
      // the panel that receives the value's text. The member pointer lets one loop serve all three
      // columns.
      const char* key;
      const char* name;
      float x;
      eng::Ref<eng::Text> P::*field;
    };
    // The columns are 180 apart and 170 wide, which leaves gaps of 10. They centre on x = -380,
    // below the avatar; the leftmost edge is -560 - 85 = -645, just inside the window's half width
    // of 650.
    const Stat stats[] = {{"ridefinished_combo", "playerComboPointsText", -560, &P::playerComboPointsText},
                          {"common_dp_short", "playerDriftPointsText", -380, &P::playerDriftPointsText},
                          {"ridefinished_time", "playerTimeText", -200, &P::playerTimeText}};
    for (const Stat& st : stats) {
      LocalizedLabel(Box(window, std::string(st.key) + "Box", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {st.x, -120}, {170, 40}),
                     st.key, st.key, GuiStyle::kCaptionFontSize, GuiStyle::kInfoText);
      eng::Text* value = Cell(window, st.name, {st.x, -170}, {170, 56}, GuiStyle::kCoins);
      // Stands in the column until a value is written, so a ride without results shows a dash.
      value->SetText("-");
      // The dot binds tighter than `->*`, so this reads st.field first and then picks that member
      // of the panel.
      panel->*st.field = eng::Ref<eng::Text>(value);
    }
    panel->playerRatingPointsText = eng::Ref<eng::Text>(Cell(window, "playerRatingPointsText", {-380, -230}, {480, 50},
                                                             GuiStyle::kInfoText, GuiStyle::kSmallFontSize));
    LocalizedButton(window, "CloseButton", "common_continue", GuiStyle::kConfirm, {0, GuiStyle::kButtonBottom})
        .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &P::OnCloseButtonClick);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

/// A caption over its box at the box's top.
void Caption(eng::Transform* box, const std::string& key, float y) {
  LocalizedLabel(Box(box, key + "Caption", {0, 1}, {1, 1}, {.5f, 1}, {0, y}, {0, 40}), key, key,
                 GuiStyle::kCaptionFontSize, GuiStyle::kInfoText);
}

/// An amount beside its currency mark, centred at `x` in the parent.
eng::Text* Amount(eng::Transform* parent, const std::string& name, eng::LookIcon icon, float x, const eng::Color& color) {
  Icon(parent, name + "Icon", icon, {x - 70, 0}, 56);
  return Cell(parent, name, {x + 50, 0}, {180, 64}, color);
}

void BuildSingleplayerFinishedPanel(eng::World& world) {
  RegisterRidePanel<SingleplayerFinishedPanel>(world, [&world] {
    using P = SingleplayerFinishedPanel;
    auto* panel = PanelRoot<P>(world);
    eng::RectTransform* window = Window(panel->transform(), {1400, 960});
    // The title over its completed or failed back.
    eng::RectTransform* header = Box(window, "HeaderBox", {0, 1}, {1, 1}, {.5f, 1}, {0, -GuiStyle::kHeaderTop},
                                     {-2 * GuiStyle::kWindowInset, GuiStyle::kHeaderHeight});
    eng::RectTransform* completed = Stretch(header, "headerMissionCompletedBack");
    Fill(completed->gameObject(), {GuiStyle::kConfirm.r, GuiStyle::kConfirm.g, GuiStyle::kConfirm.b, 0.35f});
    panel->headerMissionCompletedBack = eng::Ref<eng::GameObject>(completed->gameObject());
    eng::RectTransform* failed = Stretch(header, "headerMissionFailedBack");
    Fill(failed->gameObject(), {GuiStyle::kErrorText.r, GuiStyle::kErrorText.g, GuiStyle::kErrorText.b, 0.35f});
    failed->gameObject()->SetActive(false);
    panel->headerMissionFailedBack = eng::Ref<eng::GameObject>(failed->gameObject());
    panel->headerText = eng::Ref<eng::Text>(Label(header, "headerText", GuiStyle::kTitleFontSize, GuiStyle::kHeaderText));
    panel->trackNameText = eng::Ref<eng::Text>(Cell(window, "trackNameText", {0, 305}, {900, 50}, GuiStyle::kInfoText,
                                                    GuiStyle::kSmallFontSize));

    // The car on the left.
    panel->carIconRawImage = eng::Ref<eng::RawImage>(Picture(window, "carIconRawImage", {-360, 90}, {540, 380}));
    panel->carNameText = eng::Ref<eng::Text>(Cell(window, "carNameText", {-360, -140}, {560, 56}));
    panel->carRarityText = eng::Ref<eng::Text>(Cell(window, "carRarityText", {-360, -192}, {560, 44}, GuiStyle::kInfoText,
                                                    GuiStyle::kSmallFontSize));
    LocalizedLabel(Box(window, "carLevelCaptionBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-420, -240}, {200, 44}),
                   "carLevelCaption", "singleplayerfinished_level", GuiStyle::kCaptionFontSize, GuiStyle::kInfoText);
    panel->carLevelText = eng::Ref<eng::Text>(Cell(window, "carLevelText", {-290, -240}, {120, 44}, GuiStyle::kCoins,
                                                   GuiStyle::kSmallFontSize));

    // The mission's tasks, or the ride's results, on the right.
    eng::RectTransform* conditions = Box(window, "conditionsPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {300, 160}, {700, 230});
    BoxBack(conditions, "Back", GuiStyle::kInset);
    Caption(conditions, "singleplayerfinished_tasks", -6);
    panel->conditionsText = eng::Ref<eng::Text>(Label(Box(conditions, "conditionsTextBox", {0, 0}, {1, 1}, {.5f, .5f},
                                                          {0, -20}, {-40, -60}),
                                                      "conditionsText", GuiStyle::kSmallFontSize, GuiStyle::kBodyText));
    panel->conditionsPanel = eng::Ref<eng::GameObject>(conditions->gameObject());
    eng::RectTransform* results = Box(window, "raceResultsPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {300, 160}, {700, 230});
    BoxBack(results, "Back", GuiStyle::kInset);
    for (const auto& [key, x] : {std::pair{"ridefinished_combo", -170.0f}, std::pair{"common_dp_short", 170.0f}})
      LocalizedLabel(Box(results, std::string(key) + "Box", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {x, 50}, {300, 44}), key,
                     key, GuiStyle::kCaptionFontSize, GuiStyle::kInfoText);
    panel->maxComboText = eng::Ref<eng::Text>(Cell(results, "maxComboText", {-170, -20}, {300, 70}, GuiStyle::kCoins,
                                                   GuiStyle::kTitleFontSize));
    panel->driftPointsText = eng::Ref<eng::Text>(Cell(results, "driftPointsText", {170, -20}, {300, 70}, GuiStyle::kCoins,
                                                      GuiStyle::kTitleFontSize));
    results->gameObject()->SetActive(false);
    panel->raceResultsPanel = eng::Ref<eng::GameObject>(results->gameObject());

    // The money won: coins, or gems when some were won.
    eng::RectTransform* reward = Box(window, "missionRewardPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {300, -30}, {700, 110});
    BoxBack(reward, "Back", GuiStyle::kInset);
    LocalizedLabel(Box(reward, "RewardCaptionBox", {0, 0}, {0, 1}, {0, .5f}, {20, 0}, {220, 0}), "RewardCaption",
                   "common_reward", GuiStyle::kSmallFontSize, GuiStyle::kInfoText);
    eng::RectTransform* soft = Box(reward, "softMoneyRewardPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {90, 0}, {400, 100});
    panel->softMoneyRewardValText = eng::Ref<eng::Text>(Amount(soft, "softMoneyRewardValText", eng::LookIcon::Coins, 0, GuiStyle::kCoins));
    panel->softMoneyRewardPanel = eng::Ref<eng::GameObject>(soft->gameObject());
    eng::RectTransform* hard = Box(reward, "hardMoneyRewardPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {90, 0}, {400, 100});
    panel->hardMoneyRewardValText = eng::Ref<eng::Text>(Amount(hard, "hardMoneyRewardValText", eng::LookIcon::Gems, 0, GuiStyle::kGems));
    hard->gameObject()->SetActive(false);
    panel->hardMoneyRewardPanel = eng::Ref<eng::GameObject>(hard->gameObject());
    panel->missionRewardPanel = eng::Ref<eng::GameObject>(reward->gameObject());

    // The video bonus: the offer with its amounts, or its received state.
    eng::RectTransform* ads = Box(window, "adsRewardPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {300, -200}, {700, 130});
    BoxBack(ads, "Back", GuiStyle::kInset);
    eng::RectTransform* active = Stretch(ads, "adsRewardActivePanel");
    LocalizedButton(active, "ShowAdButton", "singleplayerfinished_video_bonus", GuiStyle::kCancel, {-170, 0}, {320, 100},
                    {.5f, .5f}, GuiStyle::kSmallFontSize)
        .button->onClick.AddPersistentListener(panel, "OnShowAdButtonClick", &P::OnShowAdButtonClick);
    panel->adsRewardSoftMoneyValText =
        eng::Ref<eng::Text>(Amount(active, "adsRewardSoftMoneyValText", eng::LookIcon::Coins, 90, GuiStyle::kCoins));
    panel->adsRewardHardMoneyValText =
        eng::Ref<eng::Text>(Amount(active, "adsRewardHardMoneyValText", eng::LookIcon::Gems, 260, GuiStyle::kGems));
    panel->adsRewardActivePanel = eng::Ref<eng::GameObject>(active->gameObject());
    eng::RectTransform* received = Stretch(ads, "adsRewardReceivedPanel");
    LocalizedLabel(received, "ReceivedText", "singleplayerfinished_bonus_received", GuiStyle::kBodyFontSize, GuiStyle::kCoins);
    received->gameObject()->SetActive(false);
    panel->adsRewardReceivedPanel = eng::Ref<eng::GameObject>(received->gameObject());
    panel->adsRewardPanel = eng::Ref<eng::GameObject>(ads->gameObject());

    // Free roam's loot, one cell per reward.
    eng::RectTransform* loot = Box(window, "freeroamRewardPanel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {300, -130}, {700, 330});
    ScrollListParts list = ScrollList(loot, "freeroamRewardList", {0, 0}, {700, 330}, true);
    panel->freeroamRewardContentParent = eng::Ref<eng::GameObject>(list.content->gameObject());
    eng::GameObject* cell = LootCell(list.content);
    cell->SetActive(false);
    panel->lootCellTemplate = eng::Ref<eng::GameObject>(cell);
    loot->gameObject()->SetActive(false);
    panel->freeroamRewardPanel = eng::Ref<eng::GameObject>(loot->gameObject());

    ButtonParts retry = LocalizedButton(window, "RetryButton", "singleplayerfinished_retry", GuiStyle::kNeutral,
                                        {-420, GuiStyle::kButtonBottom});
    retry.button->onClick.AddPersistentListener(panel, "OnRetryButtonClick", &P::OnRetryButtonClick);
    panel->retryButtonGO = eng::Ref<eng::GameObject>(retry.gameObject());
    ButtonParts next = LocalizedButton(window, "NextButton", "singleplayerfinished_next_mission", GuiStyle::kCancel,
                                       {0, GuiStyle::kButtonBottom});
    next.button->onClick.AddPersistentListener(panel, "OnNextMissionButtonClick", &P::OnNextMissionButtonClick);
    next.gameObject()->SetActive(false);
    panel->nextButtonGO = eng::Ref<eng::GameObject>(next.gameObject());
    LocalizedButton(window, "BackButton", "common_continue", GuiStyle::kConfirm, {420, GuiStyle::kButtonBottom})
        .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &P::OnBackButtonClick);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace

void RegisterRideResultPanelTemplates(eng::World& world) {
  BuildRideFinishedV2Panel(world);
  BuildRideFinishedPanel(world);
  BuildSingleplayerFinishedPanel(world);
}

}  // namespace game
