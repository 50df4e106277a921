/*
 * Two components poll the season's controller and write what they find into texts and a button.
 * Each injects its dependencies when enabled, before the first read, then refreshes on frames
 * whose number divides by its own interval. A missing manager or widget skips the part that needs
 * it.
 */
#include "game/garage/home/season_play_subpanels.h"

#include <chrono>

#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "game/content/db.h"
#include "game/content/league_meta.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/progress/gd_manager.h"
#include "game/progress/seasons_controller.h"
#include "game/progress/user_data_controller.h"

namespace game {

void SeasonSubpanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  // Taken once and before UpdateTexts, which may paint the label red; reading it again on a later
  // enable could store that red as the normal colour.
  if (!initialColor_ && seasenTimeLeftText)
    if (eng::Text* text = seasenTimeLeftText->GetTextComponent()) initialColor_ = text->color();
  UpdateTexts();
}

void SeasonSubpanel::Update() {
  if (eng::Time::frameCount() % kRefreshFrames == 0) UpdateTexts();
}

void SeasonSubpanel::UpdateTexts() {
  GDManager* gd = m_gdManager.get();
  SeasonsController* seasons = gd ? gd->seasonsController() : nullptr;
  if (!seasons) return;
  if (const auto& state = seasons->serverSeasonState(); state && seasonNumText)
    seasonNumText->SetText(std::to_string(state->seasonGuiNum));
  // A season past its end counts as 0 ms left, never as a negative time.
  const std::int64_t leftMs = std::max<std::int64_t>(0, seasons->seasonTimeLeft().count());
  const float leftS = float(leftMs) / 1000.0f;
  if (!seasenTimeLeftText) return;
  constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
  // Exactly one day still goes to the hours branch. The division drops the part day: 216000000 ms
  // (2.5 days) shows 2.
  if (leftMs > kDayMs) {
    seasenTimeLeftText->key = "season_time_left_days";
    seasenTimeLeftText->SetParams(std::to_string(leftMs / kDayMs));
  } else {
    seasenTimeLeftText->key = "season_time_left_hours";
    seasenTimeLeftText->SetParams(UtilsCommon::SecondsToFormattedStringSeasonTimeLeft(leftS));
  }
  // Red needs both closed matchmaking and time remaining. If no initial colour was captured, the
  // label keeps its present one.
  if (eng::Text* text = seasenTimeLeftText->GetTextComponent())
    text->SetColor(seasons->IsMatchmakingEnabled() || leftMs == 0 ? initialColor_.value_or(text->color()) : eng::Color(1, 0, 0, 1));
}

void SeasonSubpanel::OnMainButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SelectLeaguePanel>();
}

void ButtonPlaySubpanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  if (!gd) return;
  if (const LeagueMeta* league = db ? db->GetLeagueById(gd->userDataController()->league) : nullptr)
    if (leagueTypeName) leagueTypeName->SetKey(league->GetLeagueTypeLocaleKey());
  if (ratingValue) ratingValue->SetText(std::to_string(gd->userDataController()->rating()));
}

void ButtonPlaySubpanel::Update() {
  if (eng::Time::frameCount() % kRefreshFrames != 0 || !playButton) return;
  GDManager* gd = m_gdManager.get();
  SeasonsController* seasons = gd ? gd->seasonsController() : nullptr;
  // Without a seasons controller the button is switched off, so it can't keep an earlier
  // interactable state.
  playButton->SetInteractable(seasons && seasons->IsMatchmakingEnabled());
}

}  // namespace game

KV_COMPONENT(game::SeasonSubpanel, "SeasonSubpanel");
KV_COMPONENT(game::ButtonPlaySubpanel, "ButtonPlaySubpanel");
