// "GUI/Panels/DailyBonusPanel": a window over the dimmed garage with the title, a strip of day
// cells (150 wide, touching, centred; moved one cell either way on the first and last day) and the
// collect button.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/garage/misc/daily_bonus_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

const eng::Color kCellBack(0.14f, 0.16f, 0.23f, 0.96f), kSelected(1.0f, 0.84f, 0.3f), kLastDay(0.55f, 0.25f, 0.8f),
    kTitle(0.22f, 0.26f, 0.36f), kPast(0, 0, 0, 0.55f), kRays(1.0f, 0.84f, 0.3f, 0.35f);
constexpr Vector2 kCell{150, 330};

eng::GameObject* Flag(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size, const eng::Color& c) {
  eng::RectTransform* box = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, size);
  BoxBack(box, "Back", c);
  return box->gameObject();
}

eng::RawImage* Picture(eng::Transform* parent, const std::string& name, Vector2 position, float size) {
  eng::RectTransform* box = Box(parent, name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, position, {size, size});
  auto* image = box->gameObject()->AddComponent<eng::RawImage>();
  image->raycastTarget = false;
  return image;
}

eng::GameObject* DayCell(eng::Transform* parent) {
  eng::RectTransform* rt = Box(parent, "DailyBonusCell", {0, 1}, {0, 1}, {0, 1}, {0, 0}, kCell);
  auto* cell = rt->gameObject()->AddComponent<DailyBonusGUIItem>();
  Flag(rt, "Back", {0, 0}, {kCell.x - 8, kCell.y - 8}, kCellBack);
  cell->raysBack = Flag(rt, "raysBack", {0, 10}, {140, 140}, kRays);
  cell->commonTitleBack = Flag(rt, "commonTitleBack", {0, 130}, {140, 56}, kTitle);
  cell->lastDayTitleBack = Flag(rt, "lastDayTitleBack", {0, 130}, {140, 56}, kLastDay);
  cell->selectedTitleBack = Flag(rt, "selectedTitleBack", {0, 130}, {140, 56}, kSelected);
  eng::RectTransform* title = Box(rt, "TitleBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 130}, {140, 56});
  eng::Text* titleText = Label(title, "dayNumberTextLocParam", S::kCaptionFontSize, S::kBodyText,
                               eng::TextAnchor::MiddleCenter, {4, 0});
  auto* loc = titleText->gameObject()->AddComponent<TextLocalizationWithParams>();
  loc->SetKey("dailybonus_day_param");
  loc->uppercase = true;
  cell->dayNumberTextLocParam = loc;
  cell->coinsIcon = Icon(rt, "coinsIcon", eng::LookIcon::Coins, {0, 10}, 96);
  cell->gemsIcon = Icon(rt, "gemsIcon", eng::LookIcon::Gems, {0, 10}, 96);
  cell->chestIcon = Picture(rt, "chestIcon", {0, 10}, 120);
  cell->carIcon = Picture(rt, "carIcon", {0, 10}, 140);
  cell->coinsCountIconGO = Icon(rt, "coinsCountIconGO", eng::LookIcon::Coins, {0, -124}, 28)->gameObject();
  cell->gemsCountIconGO = Icon(rt, "gemsCountIconGO", eng::LookIcon::Gems, {0, -124}, 28)->gameObject();
  eng::RectTransform* reward = Box(rt, "RewardBox", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, -88}, {142, 44});
  cell->rewardDesriptionText = Label(reward, "rewardDesriptionText", 22, S::kHeaderText,
                                     eng::TextAnchor::MiddleCenter, {0, 0});
  cell->pastDayImageGO = Flag(rt, "pastDayImageGO", {0, 0}, {kCell.x - 8, kCell.y - 8}, kPast);
  cell->selectedBorder = Flag(rt, "selectedBorder", {0, -148}, {140, 10}, kSelected);
  return rt->gameObject();
}

}  // namespace

void RegisterDailyBonusPanelTemplate(eng::World& world) {
  RegisterPanelTemplate<DailyBonusPanel>(world, [&world] {
    auto* panel = PanelRoot<DailyBonusPanel>(world);
    eng::RectTransform* window = Window(panel->transform(), {1380, 640});
    Header(window, "dailybonus_title", "titleText");
    eng::RectTransform* strip = Box(window, "dailyBonusParent", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 10}, {0, kCell.y});
    auto* row = strip->gameObject()->AddComponent<eng::HorizontalLayoutGroup>();
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    auto* fit = strip->gameObject()->AddComponent<eng::ContentSizeFitter>();
    fit->horizontalFit = eng::FitMode::PreferredSize;
    fit->verticalFit = eng::FitMode::Unconstrained;
    panel->dailyBonusParent = strip;
    panel->dailyBonusTemplate = DayCell(window);
    panel->dailyBonusTemplate->SetActive(false);
    ButtonParts collect = LocalizedButton(window, "GetRewardButton", "common_get_reward", S::kConfirm, {0, S::kButtonBottom});
    collect.button->onClick.AddPersistentListener(panel, "OnGetRewardButtonClick", &DailyBonusPanel::OnGetRewardButtonClick);
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
  });
}

}  // namespace game
