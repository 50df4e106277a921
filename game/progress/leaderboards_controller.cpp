/*
 * Turns a rating into calls on the platform games service. Showing and reporting pass the same
 * gate (platform, consent, then a service being present) and look up the board id afresh on each
 * call, from the season state and the table reached through the DB. InitDictionaryInfo has to come
 * first: until then there is no table, and a lookup logs an error and returns an empty id.
 */
#include "game/progress/leaderboards_controller.h"

#include "engine/core/log.h"
#include "engine/platform/games_service.h"
#include "game/content/db.h"
#include "game/content/json_data_holder.h"
#include "game/core/extensions_common.h"
#include "game/identity/user_id_helper.h"
#include "game/progress/seasons_controller.h"

namespace game {

LeaderboardsController::LeaderboardsController(LeaderboardsControllerSettings settings,
                                               const SeasonsController& seasons, eng::GamesService* gamesService)
    : settings_(settings), seasons_(seasons), gamesService_(gamesService) {}

void LeaderboardsController::InitDictionaryInfo(DB& db) {
  dbManager_ = &db;
  initialized_ = true;
}

std::string LeaderboardsController::GetLeaderboardIdBySeasonNum(int seasonNum) const {
  const JSONDataHolder* data = dbManager_ ? dbManager_->dataHolder() : nullptr;
  if (data) {
    for (const LeaderboardData& board : data->androidLeaderboards)
      if (board.seasonNum == seasonNum) return board.id;
  }
  eng::Log::Error(ExtensionsCommon::TryFormat("Cant find leaderboard by season num = {0}", seasonNum));
  if (!data || data->androidLeaderboards.empty()) return {};
  return data->androidLeaderboards.back().id;
}

std::string LeaderboardsController::GetCurrentLeaderboardId() const {
  const auto& state = seasons_.serverSeasonState();
  // Without a server season state the lookup runs for season 0, which may still end in the
  // last-entry fallback.
  return GetLeaderboardIdBySeasonNum(state ? state->seasonId : 0);
}

bool LeaderboardsController::IsLeaderboardEnabled() const {
  if (settings_.platform != RuntimePlatform::Android) return false;
  PrefsSavedDataBool* consent = UserIDHelper::userConfirmedCloudSave();
  // A missing consent record counts as no consent.
  return consent && consent->GetValue();
}

void LeaderboardsController::TryShowRatingLeaderboard() {
  if (!IsLeaderboardEnabled() || !gamesService_) return;
  gamesService_->ShowLeaderboard(GetCurrentLeaderboardId());
}

void LeaderboardsController::TryReportRatingScore(int rating) {
  if (!IsLeaderboardEnabled() || !gamesService_) return;
  const std::string id = GetCurrentLeaderboardId();
  // The callback holds its own copies of the id and rating, so it needs neither this call's locals
  // nor the controller when it runs.
  gamesService_->ReportScore(rating, id, [id, rating](bool recorded) {
    eng::Log::Info(ExtensionsCommon::TryFormat("Leaderboard score {0} sent to {1}: {2}", rating, id, recorded));
  });
}

}  // namespace game
