#include "game/ride/track_config_from_layout.h"

#include "engine/core/game_object.h"
#include "game/content/track/track_layout.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"

namespace game {

TrackConfigHolder* AttachTrackConfig(eng::GameObject* config) {
  if (!config) return nullptr;
  if (auto* existing = config->GetComponent<TrackConfigHolder>()) return existing;
  const TrackConfigObjects parts = TrackLayout::Find(config);
  auto* holder = config->AddComponent<TrackConfigHolder>();
  for (eng::GameObject* marker : parts.spawnMarkers) holder->spawnMarkers.emplace_back(marker);
  holder->checkPointsHolder = parts.checkPointsHolder;
  holder->splinePointsHolder = parts.splinePointsHolder;
  holder->pickupItemsSpawnPointsHolder = parts.pickupItemsSpawnPointsHolder;
  holder->customHolder = parts.customHolder;
  if (parts.splinePointsHolder && !parts.splinePointsHolder->GetComponent<SplinePointsHolder>())
    parts.splinePointsHolder->AddComponent<SplinePointsHolder>();
  return holder;
}

}  // namespace game
