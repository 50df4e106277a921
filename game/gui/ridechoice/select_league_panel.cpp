#include "game/gui/ridechoice/select_league_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/scrollbar.h"
#include "game/content/chest_type_meta.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/content/season_meta.h"
#include "game/core/extensions_common.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/ride_choice_common.h"
#include "game/gui/widgets/image_widgets.h"
#include "game/physics/extensions.h"
#include "game/progress/gd_manager.h"
#include "game/progress/seasons_controller.h"
#include "game/progress/user_data_controller.h"

namespace game {

// ---- card ---------------------------------------------------------------------------------------

void LeagueGUIItem::OnEnable() {
  // The full width is read once and kept, because FillProgress later shrinks this same rect and a
  // second reading would take the shrunken width as the maximum. While it is empty, FillProgress
  // leaves the bar alone.
  if (!pregressBarMaxWidth && progressBarImageRect) pregressBarMaxWidth = progressBarImageRect->rect().width;
}

void LeagueGUIItem::SetupScript(const LeagueMeta* meta, std::function<void(const LeagueMeta*)> callback) {
  DI::DependencyInjector::InjectObjectsInto(this);
  league = meta;
  clickCallback = std::move(callback);
  // The icon starts fully transparent, so the template's picture does not show when FillRewards
  // finds no reward or no chest.
  if (prizeChestIconImage) prizeChestIconImage->SetColor(eng::Color(0, 0, 0, 0));
  GDManager* gd = m_gdManager.get();
  if (!league || !gd) return;
  const int cur = gd->userDataController()->league;
  const int id = league->id;
  if (leagueTypeNameValueText) leagueTypeNameValueText->SetText(ExtensionsCommon::ToUpperLocalized(league->GetLocalizedNameById()));
  FillRewards();
  FillProgress(cur, id);
  // The first league has no requirement to show. For the others the text receives the card's own
  // league id.
  if (!gd->IsLeagueUnlocked(id) && id > 1 && leagueUnlockRequirementTextLocParams)
    leagueUnlockRequirementTextLocParams->SetParams(std::to_string(id));
  if (leagueNotAvailableGO) leagueNotAvailableGO->SetActive(false);
  // The panel covers every card except the player's own, and the icons tell the two sides apart.
  // With the player in league 3, card 2 gets the panel and the done icon, card 3 gets neither, and
  // card 4 gets the panel and the lock icon.
  if (leagueLockedPanelGO) leagueLockedPanelGO->SetActive(cur != id);
  if (leagueLockedIconlGO) leagueLockedIconlGO->SetActive(cur < id);
  if (leagueDoneIconlGO) leagueDoneIconlGO->SetActive(id < cur);
  if (leagueButton) leagueButton->SetInteractable(cur == id);
  const int type = static_cast<int>(league->leagueType);
  // The league type's numeric value is the index, so the sprite and colour lists must follow the
  // order of that enum.
  for (const auto& setter : spriteSetters)
    if (setter) setter->SetImageByIndex(type);
  if (spriteColorSetter) spriteColorSetter->SetColorByIndex(type);
}

void LeagueGUIItem::FillRewards() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd || !db) return;
  const auto& season = gd->seasonsController() ? gd->seasonsController()->serverSeasonState() : nullptr;
  // Without a season the lookup still runs, with season id 0. If it finds nothing, the error is
  // logged and the reward texts keep what the template had.
  const int seasonId = season ? season->seasonDictId : 0;
  const SeasonRewardForLeague* reward = db->GetSeasonLeagueReward(seasonId, league->id);
  if (!reward) {
    eng::Log::Error(ExtensionsCommon::TryFormat("lReward== null! {0}, leagueId={1}", seasonId, league->id));
    return;
  }
  const std::pair<eng::Text*, int> values[] = {{enterPrizeCoinsValueText.get(), reward->enteringLeagueSoftMoney},
                                               {enterPrizeGemsValueText.get(), reward->enteringLeagueHardMoney},
                                               {prizeCoinsValueText.get(), reward->softMoneyReward},
                                               {prizeGemsValueText.get(), reward->hardMoneyReward}};
  for (const auto& [text, value] : values)
    if (text) text->SetText(std::to_string(value));
  if (const ChestTypeMeta* chest = db->GetChestTypeById(reward->chestDictId))
    ridechoice::LoadBuiltInPicture(chest->iconSmallPath, prizeChestIconImage.get());
}

// Relies on SetupScript having already checked the league and the director.
void LeagueGUIItem::FillProgress(int cur, int id) {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  // The next league is found by id + 1, so ids are expected to be consecutive. The last league has
  // no next one and hides its progress panel.
  const LeagueMeta* next = db ? db->GetLeagueById(id + 1) : nullptr;
  if (!next || cur < id) {
    if (mainProgressPanelGO) mainProgressPanelGO->SetActive(false);
    return;
  }
  if (mainProgressPanelGO) mainProgressPanelGO->SetActive(true);
  const int low = league->unlockRatingPoints, high = next->unlockRatingPoints;
  // The bounds are sorted because std::clamp is undefined when the lower bound exceeds the upper.
  // With thresholds 1000 and 1500, a rating of 1700 is shown as 1500/1500.
  const int r = std::clamp(gd->userDataController()->rating(), std::min(low, high), std::max(low, high));
  if (currentRatingValueText) currentRatingValueText->SetText(ExtensionsCommon::TryFormat(kRatingFormat, r, high));
  if (progressBarImageRect && pregressBarMaxWidth) {
    // Two leagues with the same threshold: the player who reached one has reached both.
    const float part = high > low ? float(r - low) / float(high - low) : 1.0f;
    // The width is cut to whole units: thresholds 1000 and 1500, rating 1125 and a full width of
    // 250 give 0.25 * 250 = 62.5, set as 62.
    progressBarImageRect->SetSizeWithCurrentAnchors(0, std::trunc(*pregressBarMaxWidth * part));
  }
}

void LeagueGUIItem::OnLeagueButtonClick() { Extensions::SafeCall(clickCallback, league); }

void SelectLeagueContentScaler::OnEnable() {
  // The max avoids dividing by a zero height. A 1024x768 screen gives about 1.33 and is adjusted;
  // 1920x1080 gives about 1.78 and keeps its layout.
  const float ratio = float(eng::Screen::width()) / float(std::max(1, eng::Screen::height()));
  if (ratio >= kNarrowRatio || !gridLayoutGroup) return;
  gridLayoutGroup->padding = {10, 10, 50, 50};
  gridLayoutGroup->cellSpacing = {10, 50};
  // An absolute scale, so enabling the component again does not shrink the grid further.
  gridLayoutGroup->transform()->SetLocalScale(eng::Vector3(0.8f, 0.8f, 1));
}

// ---- panel --------------------------------------------------------------------------------------

void SelectLeaguePanel::Show() {
  BaseGUIPanel::Show();
  InjectDependencies();
  // The template must not sit under leaguesParent, whose children SetupLeagues destroys.
  if (leagueTemplate) leagueTemplate->SetActive(false);
  SetupLeagues();
  if (GUIManager* gui = m_guiManager.get()) gui->GetPanel<MainChestPanel>()->Hide();
  SelectDefaultControl();
}

void SelectLeaguePanel::SetupLeagues() {
  if (leaguesParent) {
    eng::Transform* parent = leaguesParent->transform();
    for (int i = parent->childCount() - 1; i >= 0; --i) eng::Destroy(parent->GetChild(i)->gameObject());
  }
  DB* db = m_dbManager.get();
  GDManager* gd = m_gdManager.get();
  if (const auto* leagues = db ? db->GetAllLeagues() : nullptr)
    for (const LeagueMeta& league : *leagues) SpawnLeague(league);
  if (gd) {
    SetSliderForLeague(gd->userDataController()->league);
    scrollToLeague_ = gd->userDataController()->league;
  }
}

void SelectLeaguePanel::Update() {
  BaseGUIPanel::Update();
  if (!scrollToLeague_) return;
  SetSliderForLeague(*scrollToLeague_);
  scrollToLeague_.reset();
}

void SelectLeaguePanel::SpawnLeague(const LeagueMeta& league) {
  if (!leagueTemplate || !leaguesParent) return;
  eng::GameObject* clone = eng::World::current().Instantiate(leagueTemplate.get(), leaguesParent->transform(), false);
  clone->SetActive(true);
  // The card's callback checks this reference at each tap instead of keeping a bare panel pointer.
  eng::Ref<SelectLeaguePanel> self(this);
  if (auto* card = clone->GetComponent<LeagueGUIItem>())
    card->SetupScript(&league, [self](const LeagueMeta* l) {
      if (SelectLeaguePanel* p = self.get()) p->OnLeagueClick(l);
    });
}

float SelectLeaguePanel::SliderValueForLeague(int leagueId) {
  // Integer division groups the ids: 1 to 3 give 1 (the top), 4 to 6 about 0.67, 7 to 9 about
  // 0.33, and 10 to 12 give 0. The clamp keeps later ids at 0.
  const int q = (leagueId - 1) / 3;
  return std::clamp(1.0f - float(q) / 3.0f, 0.0f, 1.0f);
}

void SelectLeaguePanel::SetSliderForLeague(int leagueId) {
  if (scrollView && scrollView->verticalScrollbar) scrollView->verticalScrollbar->SetValue(SliderValueForLeague(leagueId));
  else if (scrollView) scrollView->SetVerticalNormalizedPosition(SliderValueForLeague(leagueId));
}

void SelectLeaguePanel::OnLeagueClick(const LeagueMeta* league) {
  if (league) TryStartLeagueBattle(league->id);
}

void SelectLeaguePanel::TryStartLeagueBattle(int leagueId) {
  GDManager* gd = m_gdManager.get();
  // The id only decides whether queueing is allowed; it is not passed on to the queue call.
  if (gd && gd->IsLeagueUnlocked(leagueId)) gd->GoToBattleQueue();
}

// This handler and the next three use fixed league ids and pass through the same unlock check as
// the cards.
void SelectLeaguePanel::OnSelectLeague1ButtonClick() {
  eng::Log::Info("OnSelectLeague1ButtonClick");
  TryStartLeagueBattle(1);
}
void SelectLeaguePanel::OnSelectLeague2ButtonClick() {
  eng::Log::Info("OnSelectLeague2ButtonClick");
  TryStartLeagueBattle(2);
}
void SelectLeaguePanel::OnSelectLeague3ButtonClick() {
  eng::Log::Info("OnSelectLeague3ButtonClick");
  TryStartLeagueBattle(3);
}
void SelectLeaguePanel::OnSelectLeague4ButtonClick() {
  eng::Log::Info("OnSelectLeague4ButtonClick");
  TryStartLeagueBattle(4);
}

void SelectLeaguePanel::OnPlayButtonClick() {
  eng::Log::Info("OnPlayButtonClick");
  if (GDManager* gd = m_gdManager.get()) TryStartLeagueBattle(gd->userDataController()->league);
}

void SelectLeaguePanel::OnBackButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<GarageBottomPanel>()->ShowMainPanel();
  Hide();
}

void SelectLeaguePanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::LeagueGUIItem, "LeagueGUIItem");
KV_COMPONENT(game::SelectLeagueContentScaler, "SelectLeagueContentScaler");
KV_COMPONENT(game::SelectLeaguePanel, "SelectLeaguePanel");
