/*
 * Two home-screen subpanels fill their injected fields when the engine starts or enables them,
 * then set their initial visibility or text.
 */
#include "game/garage/home/home_subpanels.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/progress/gd_manager.h"
#include "game/progress/leaderboards_controller.h"

namespace game {

void LeaderboardButtonSubpanel::Start() {
  DI::DependencyInjector::InjectObjectsInto(this);
  GDManager* gd = m_gdManager.get();
  // A missing manager hides the whole button object, just as a disabled leaderboard does.
  if (!gd || !gd->leaderboardsController()->IsLeaderboardEnabled()) gameObject()->SetActive(false);
}

void LeaderboardButtonSubpanel::OnLeaderboardButtonClick() {
  if (GDManager* gd = m_gdManager.get()) gd->leaderboardsController()->TryShowRatingLeaderboard();
}

// Runs on every enable, so text left from an earlier showing is cleared.
void ChatSubPanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  if (messageText) messageText->SetText("");
}

}  // namespace game

KV_COMPONENT(game::LeaderboardButtonSubpanel, "LeaderboardButtonSubpanel");
KV_COMPONENT(game::ChatSubPanel, "ChatSubPanel");
