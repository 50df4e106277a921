// "GUI/Panels/BattlePassPanel": the window with its header, the VIP button or mark, the back,
// garage, settings and money buttons, the claimed level's track (checkpoint cells between two
// markers over the experience bar), the two tabs, the base quest list (a masked scroll view whose
// rows the screen places itself) and the daily panel (the re-roll strip over its own list).
// "GUI/Panels/BattlePassBuyVIPPanel": the VIP offer over the dimmed screen.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/garage/battlepass/battle_pass_items.h"
#include "game/garage/battlepass/battle_pass_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/text_localization.h"

namespace game {
namespace {

using namespace PanelLayout;
using eng::Vector2;
namespace S = GuiStyle;

const eng::Color kRowBack(0.14f, 0.17f, 0.25f, 0.96f), kGreen(0.2f, 0.8f, 0.4f), kBlue(0.3f, 0.55f, 0.95f),
    kTabOn(0.22f, 0.5f, 0.92f), kTabOff(0.2f, 0.22f, 0.3f), kGlow(1.0f, 0.84f, 0.3f, 0.45f), kRed(0.9f, 0.2f, 0.2f),
    kBarBack(0.05f, 0.06f, 0.09f, 0.9f), kDarkBlue(0.12f, 0.25f, 0.55f), kDarkGreen(0.08f, 0.4f, 0.18f), kBar(0.96f, 0.72f, 0.12f), kClaimed(0, 0, 0, 0.55f), kVip(0.75f, 0.45f, 1.0f);
constexpr float kTrackWidth = 1300, kTrackStart = 70, kTrackEnd = 1230;
constexpr Vector2 kPointCell{140, 150};
constexpr float kRowWidth = 1260, kRowHeight = 104, kRowGap = 12;

eng::RectTransform* At(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  return Box(parent, name, anchor, anchor, anchor, position, size);
}

eng::Text* TextAt(eng::Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize,
                  const eng::Color& color, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
  return Label(At(parent, name + "Box", anchor, position, size), name, fontSize, color, alignment, {0, 0});
}

TextLocalization* KeyAt(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 anchor,
                        Vector2 position, Vector2 size, float fontSize, const eng::Color& color) {
  return LocalizedLabel(At(parent, name + "Box", anchor, position, size), name, key, fontSize, color, true);
}

eng::RawImage* Picture(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size) {
  auto* raw = At(parent, name, {.5f, .5f}, position, size)->gameObject()->AddComponent<eng::RawImage>();
  raw->raycastTarget = false;
  return raw;
}

eng::GameObject* IconAt(eng::Transform* parent, const std::string& name, eng::LookIcon icon, Vector2 position, float size) {
  return Icon(parent, name, icon, position, size)->gameObject();
}

eng::Image* Rounded(eng::GameObject* go, const eng::Color& color, bool raycast) {
  auto* image = go->AddComponent<eng::Image>();
  eng::BuiltinLook::Apply(*image, eng::LookSprite::Button);
  image->SetColor(color);
  image->raycastTarget = raycast;
  return image;
}

/// A small icon button in a corner of the window.
template <class T>
void IconButton(eng::Transform* parent, const std::string& name, eng::LookIcon icon, Vector2 anchor, Vector2 position, T* target,
                const char* method, void (T::*click)()) {
  ButtonParts b = LabelledButton(parent, name, S::kNeutral, position, {96, 96}, anchor);
  b.label->SetText("");
  Icon(b.gameObject()->transform(), "Icon", icon, {0, 0}, 60);
  b.button->onClick.AddPersistentListener(target, method, click);
}

/// A masked vertical scroll view whose content (anchored at the top, as wide as the view) the
/// screen fills and sizes itself.
eng::ScrollRect* ScrollView(eng::Transform* parent, const std::string& name, Vector2 position, Vector2 size,
                            eng::RectTransform*& view, eng::RectTransform*& content, const std::string& contentName) {
  view = At(parent, name, {.5f, 1}, position, size);
  Fill(view->gameObject(), eng::Color(0, 0, 0, 0.01f));
  view->gameObject()->AddComponent<eng::RectMask>();
  auto* scroll = view->gameObject()->AddComponent<eng::ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;
  scroll->scrollSensitivity = 60;
  content = Box(view, contentName, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  scroll->viewport = view;
  scroll->content = content;
  return scroll;
}

eng::GameObject* CheckPointCell(eng::Transform* parent) {
  eng::RectTransform* rt = At(parent, "CheckPointCell", {0, .5f}, {0, 0}, kPointCell);
  auto* cell = rt->gameObject()->AddComponent<BattlePassCheckPointGUIItem>();
  eng::RectTransform* fx = Stretch(rt, "readyToClaimFXGO", {-10, -10});
  BoxBack(fx, "Glow", kGlow);
  cell->readyToClaimFXGO = fx->gameObject();
  cell->backImage = Rounded(rt->gameObject(), S::kNeutral, true);
  cell->claimButton = rt->gameObject()->AddComponent<eng::Button>();
  static_cast<eng::Button*>(cell->claimButton.get())
      ->onClick.AddPersistentListener(cell, "OnClaimButtonClick", &BattlePassCheckPointGUIItem::OnClaimButtonClick);
  eng::RectTransform* holder = At(rt, "rewardHolderGO", {.5f, .5f}, {0, 14}, {110, 100});
  cell->rewardHolderGO = holder->gameObject();
  cell->coinsIconGO = IconAt(holder, "coinsIconGO", eng::LookIcon::Coins, {0, 0}, 80);
  cell->gemsIconGO = IconAt(holder, "gemsIconGO", eng::LookIcon::Gems, {0, 0}, 80);
  cell->chestIcon = Picture(holder, "chestIcon", {0, 0}, {96, 96});
  cell->carIcon = Picture(holder, "carIcon", {0, 0}, {110, 66});
  eng::RectTransform* ads = At(holder, "adsIconGO", {1, 1}, {10, 10}, {56, 32});
  Fill(ads->gameObject(), S::kCancel)->raycastTarget = false;
  LocalizedLabel(ads, "Text", "battlepass_ad", 22, S::kInk, true);
  cell->adsIconGO = ads->gameObject();
  cell->pointLabel = TextAt(rt, "pointLabel", {.5f, 0}, {0, 6}, {130, 34}, 26, S::kInk);
  eng::RectTransform* claimed = Stretch(rt, "claimedIconGO");
  BoxBack(claimed, "Back", kClaimed);
  KeyAt(claimed, "Text", "battlepass_claimed", {.5f, .5f}, {0, 14}, {130, 40}, 24, S::kBodyText);
  cell->claimedIconGO = claimed->gameObject();
  return rt->gameObject();
}

eng::GameObject* QuestRow(eng::Transform* parent) {
  eng::RectTransform* rt = Box(parent, "QuestRow", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, 0}, {kRowWidth, kRowHeight});
  auto* row = rt->gameObject()->AddComponent<BattlePassQuestGUIItem>();
  row->rect = rt;
  row->background = Rounded(rt->gameObject(), kRowBack, false);
  eng::RectTransform* green = At(rt, "lightGreenBack", {0, .5f}, {0, 0}, {12, kRowHeight - 16});
  Fill(green->gameObject(), kGreen)->raycastTarget = false;
  row->lightGreenBack = green->gameObject();
  eng::RectTransform* blue = At(rt, "lightBlueBack", {0, .5f}, {0, 0}, {12, kRowHeight - 16});
  Fill(blue->gameObject(), kBlue)->raycastTarget = false;
  row->lightBlueBack = blue->gameObject();
  eng::RectTransform* icon = At(rt, "questIcon", {0, .5f}, {30, 0}, {80, 80});
  row->questIcon = icon->gameObject()->AddComponent<eng::RawImage>();
  row->questIcon->raycastTarget = false;
  row->description = TextAt(rt, "description", {0, .5f}, {130, 16}, {700, 50}, 32, S::kInk, eng::TextAnchor::MiddleLeft);
  eng::RectTransform* incomplete = At(rt, "incompletePanelGO", {0, .5f}, {130, -28}, {400, 40});
  row->incompletePanelGO = incomplete->gameObject();
  row->progressValueText = Label(incomplete, "progressValueText", 28, kDarkBlue, eng::TextAnchor::MiddleLeft, {0, 0});
  row->questRewardValue = TextAt(rt, "questRewardValue", {1, .5f}, {-300, 0}, {300, 50}, 28, S::kInk, eng::TextAnchor::MiddleRight);
  ButtonParts claim = LocalizedButton(rt, "ClaimButton", "common_reward", S::kConfirm, {-20, 0}, {250, 80}, {1, .5f}, 32);
  claim.button->onClick.AddPersistentListener(row, "OnClaimButtonClick", &BattlePassQuestGUIItem::OnClaimButtonClick);
  row->claimButton = claim.button;
  eng::RectTransform* done = At(rt, "claimedIconGO", {1, .5f}, {-20, 0}, {250, 80});
  KeyAt(done, "Text", "battlepass_claimed", {.5f, .5f}, {0, 0}, {250, 60}, 30, kDarkGreen);
  row->claimedIconGO = done->gameObject();
  return rt->gameObject();
}

/// A tab button with its active and inactive backs.
template <class T>
void Tab(eng::Transform* parent, const std::string& name, const std::string& key, Vector2 position, T* panel, const char* method,
         void (T::*click)(), eng::Ref<eng::GameObject>& active, eng::Ref<eng::GameObject>& inactive) {
  eng::RectTransform* rt = At(parent, name, {.5f, 1}, position, {400, 80});
  Fill(rt->gameObject(), eng::Color(0, 0, 0, 0.01f));
  rt->gameObject()->AddComponent<eng::Button>()->onClick.AddPersistentListener(panel, method, click);
  eng::RectTransform* on = Stretch(rt, "Active");
  BoxBack(on, "Back", kTabOn);
  active = on->gameObject();
  eng::RectTransform* off = Stretch(rt, "Inactive");
  BoxBack(off, "Back", kTabOff);
  inactive = off->gameObject();
  KeyAt(rt, "Label", key, {.5f, .5f}, {0, 0}, {380, 60}, 34, S::kBodyText);
}

eng::GameObject* BuildPass(eng::World& world) {
  auto* panel = PanelRoot<BattlePassPanel>(world);
  panel->paddingTop = 12;
  panel->paddingBot = 12;
  panel->verticalDistance = kRowGap;
  panel->questVerticalSize = kRowHeight;
  eng::RectTransform* window = Window(panel->transform(), {1400, 960});
  Header(window, "battlepass_header", "Title");
  LocalizedButton(window, "BackButton", "common_back", S::kCancel, {30, -30}, {220, 90}, {0, 1}, 34)
      .button->onClick.AddPersistentListener(panel, "OnBackButtonClick", &BattlePassPanel::OnBackButtonClick);
  IconButton(window, "GarageButton", eng::LookIcon::Car, {0, 1}, {270, -30}, panel, "OnBackToGarageButtonClick",
             &BattlePassPanel::OnBackToGarageButtonClick);
  IconButton(window, "SettingsButton", eng::LookIcon::Settings, {1, 1}, {-30, -30}, panel, "OnSettingsButtonClick",
             &BattlePassPanel::OnSettingsButtonClick);
  IconButton(window, "MoneyButton", eng::LookIcon::Gems, {1, 1}, {-146, -30}, panel, "OnMoneyButtonClick",
             &BattlePassPanel::OnMoneyButtonClick);
  // The VIP pass: the buy button, or its mark once bought.
  ButtonParts vip = LocalizedButton(window, "BPPremiumBuyButtonGO", "battlepass_buy_vip", kVip, {-262, -30}, {210, 90}, {1, 1}, 30);
  vip.button->onClick.AddPersistentListener(panel, "OnBuyVIPButtonClick", &BattlePassPanel::OnBuyVIPButtonClick);
  panel->BPPremiumBuyButtonGO = vip.gameObject();
  eng::RectTransform* bought = At(window, "BPPremiumBoughtIconGO", {1, 1}, {-262, -30}, {210, 90});
  BoxBack(bought, "Back", S::kInset);
  KeyAt(bought, "Label", "battlepass_vip_active", {.5f, .5f}, {0, 0}, {200, 70}, 28, kVip);
  panel->BPPremiumBoughtIconGO = bought->gameObject();
  // The level's track.
  eng::RectTransform* track = At(window, "Track", {.5f, 1}, {0, -150}, {kTrackWidth, 190});
  eng::RectTransform* barBack = At(track, "progressBarRectBack", {0, .5f}, {0, 0}, {kTrackWidth, 24});
  Fill(barBack->gameObject(), kBarBack)->raycastTarget = false;
  panel->progressBarRectBack = barBack;
  eng::RectTransform* bar = At(track, "progressBarRect", {0, .5f}, {0, 0}, {0, 24});
  Fill(bar->gameObject(), kBar)->raycastTarget = false;
  panel->progressBarRect = bar;
  panel->startCheckPointsPositionMarker = Box(track, "startCheckPointsPositionMarker", {0, .5f}, {0, .5f}, {.5f, .5f}, {kTrackStart, 0}, {0, 0});
  panel->endCheckPointsPositionMarker = Box(track, "endCheckPointsPositionMarker", {0, .5f}, {0, .5f}, {.5f, .5f}, {kTrackEnd, 0}, {0, 0});
  panel->checkPointsParent = Stretch(track, "checkPointsParent");
  panel->checkPointTemplate = CheckPointCell(panel->checkPointsParent.get());
  panel->checkPointTemplate->SetActive(false);
  // The tabs.
  Tab(window, "BaseMissionsButton", "battlepass_tab_quests", {-210, -360}, panel, "OnShowBaseMissionsButtonClick",
      &BattlePassPanel::OnShowBaseMissionsButtonClick, panel->baseMissionsActiveGO, panel->baseMissionsInactiveGO);
  Tab(window, "DailyMissionsButton", "battlepass_tab_daily", {210, -360}, panel, "OnShowDailyMissionsButtonClick",
      &BattlePassPanel::OnShowDailyMissionsButtonClick, panel->dailyMissionsActiveGO, panel->dailyMissionsInactiveGO);
  eng::RectTransform* dot = At(window, "dailyQuestsNotificatorGO", {.5f, 1}, {390, -360}, {30, 30});
  BoxBack(dot, "Dot", kRed);
  panel->dailyQuestsNotificatorGO = dot->gameObject();
  // The base quests.
  eng::RectTransform* view = nullptr;
  eng::RectTransform* content = nullptr;
  panel->scrollViewBaseMissions = ScrollView(window, "scrollViewBaseMissions", {0, -456}, {kRowWidth + 20, 480}, view, content,
                                             "contentParent");
  panel->scrollViewRect = view;
  panel->contentParent = content;
  // The daily quests under their re-roll strip.
  eng::RectTransform* dailies = At(window, "dailiesPanelGO", {.5f, 1}, {0, -456}, {kRowWidth + 20, 480});
  panel->dailiesPanelGO = dailies->gameObject();
  eng::RectTransform* strip = At(dailies, "DailyRefresh", {.5f, 1}, {0, 0}, {kRowWidth, 90});
  auto* sub = strip->gameObject()->AddComponent<BattlePassDailyQuestsSubpanel>();
  eng::Text* left = TextAt(strip, "refreshDailiesTimeLeftText", {0, .5f}, {10, 0}, {700, 60}, 30, S::kInfoText,
                           eng::TextAnchor::MiddleLeft);
  auto* leftLoc = left->gameObject()->AddComponent<TextLocalizationWithParams>();
  leftLoc->SetKey("battlepass_dailies_refresh_in_param");
  sub->refreshDailiesTimeLeftText = leftLoc;
  ButtonParts refresh = LabelledButton(strip, "RefreshButton", S::kConfirm, {0, 0}, {360, 84}, {1, .5f}, 32);
  refresh.button->onClick.AddPersistentListener(sub, "OnRefreshDailyMissionsButtonClick",
                                                &BattlePassDailyQuestsSubpanel::OnRefreshDailyMissionsButtonClick);
  sub->refreshButton = refresh.button;
  sub->refreshButtonText = refresh.label;
  static_cast<eng::RectTransform*>(refresh.label->transform())->SetOffsetMax({-110, 0});
  sub->refreshDailiesGemsIconGO = IconAt(refresh.gameObject()->transform(), "refreshDailiesGemsIconGO", eng::LookIcon::Gems, {70, 0}, 44);
  sub->refreshDailiesCostText = TextAt(refresh.gameObject()->transform(), "refreshDailiesCostText", {1, .5f}, {-20, 0}, {70, 60}, 32,
                                       S::kInk, eng::TextAnchor::MiddleRight);
  eng::RectTransform* dailyView = nullptr;
  eng::RectTransform* dailyContent = nullptr;
  ScrollView(dailies, "DailyList", {0, -100}, {kRowWidth + 20, 380}, dailyView, dailyContent, "contentParentDailyMissions");
  panel->contentParentDailyMissions = dailyContent;
  panel->questTemplate = QuestRow(window);
  panel->questTemplate->SetActive(false);
  panel->selectDefaultOnShow = true;
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildBuyVip(eng::World& world) {
  auto* panel = PanelRoot<BattlePassBuyVIPPanel>(world, S::kDimStrong);
  eng::RectTransform* window = Window(panel->transform(), {1100, 700});
  Header(window, "battlepass_vip_header", "Title");
  KeyAt(window, "Body", "battlepass_vip_body", {.5f, 1}, {0, -150}, {1000, 60}, 34, S::kBodyText);
  struct Line {
    const char* name;
    eng::LookIcon icon;
    const char* key;
    eng::Ref<eng::Text> BattlePassBuyVIPPanel::*percent;
    eng::Ref<eng::Text> BattlePassBuyVIPPanel::*accumulated;
  } lines[] = {{"Gold", eng::LookIcon::Coins, "battlepass_vip_gold", &BattlePassBuyVIPPanel::goldBonusPercent,
                &BattlePassBuyVIPPanel::goldBonusAccumulated},
               {"Gems", eng::LookIcon::Gems, "battlepass_vip_gems", &BattlePassBuyVIPPanel::gemsBonusPercent,
                &BattlePassBuyVIPPanel::gemsBonusAccumulated},
               {"Exp", eng::LookIcon::Cups, "battlepass_vip_exp", &BattlePassBuyVIPPanel::expBonusPercent,
                &BattlePassBuyVIPPanel::expBonusAccumulated}};
  for (int i = 0; i < 3; ++i) {
    eng::RectTransform* row = At(window, std::string(lines[i].name) + "Row", {.5f, 1}, {0, -230.0f - 100.0f * i}, {1000, 86});
    BoxBack(row, "Back", S::kInset);
    IconAt(row, "Icon", lines[i].icon, {-440, 0}, 60);
    KeyAt(row, "Label", lines[i].key, {0, .5f}, {120, 0}, {420, 60}, 32, S::kBodyText);
    const std::string n = lines[i].name;
    panel->*(lines[i].percent) = TextAt(row, n == "Gold" ? "goldBonusPercent" : n == "Gems" ? "gemsBonusPercent" : "expBonusPercent",
                                        {1, .5f}, {-260, 0}, {180, 60}, 36, S::kHeaderText);
    panel->*(lines[i].accumulated) = TextAt(row, n == "Gold" ? "goldBonusAccumulated" : n == "Gems" ? "gemsBonusAccumulated" : "expBonusAccumulated",
                                            {1, .5f}, {-30, 0}, {200, 60}, 36, S::kInfoText, eng::TextAnchor::MiddleRight);
  }
  ButtonParts buy = LabelledButton(window, "BuyButton", kVip, {-200, S::kButtonBottom}, {360, 110});
  auto* buyLoc = buy.label->gameObject()->AddComponent<TextLocalizationWithParams>();
  buyLoc->SetKey("battlepass_vip_buy_param");
  buyLoc->SetParams("");
  panel->buyButtonText = buyLoc;
  buy.button->onClick.AddPersistentListener(panel, "OnBuyButtonClick", &BattlePassBuyVIPPanel::OnBuyButtonClick);
  LocalizedButton(window, "CloseButton", "common_cancel", S::kCancel, {200, S::kButtonBottom})
      .button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &BattlePassBuyVIPPanel::OnCloseButtonClick);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterBattlePassPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<BattlePassPanel>(world, [&world] { return BuildPass(world); });
  RegisterPanelTemplate<BattlePassBuyVIPPanel>(world, [&world] { return BuildBuyVip(world); });
}

}  // namespace game
