/*
 * Turns a plain configuration object into one a ride can use. It takes the child objects that
 * TrackLayout finds, stores them in a new TrackConfigHolder, and adds the helper components to the
 * spline object and the direction markers. Each component is looked up before it is added, so a
 * second call on the same object creates no duplicates.
 */
#include "game/ride/track_config_from_layout.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/content/track/track_layout.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_dependent.h"
#include "game/ride/track_config_holder.h"

namespace game {
namespace {

// The driving direction's marker under "Custom" tells the direction arrows which set to show.
void AttachArrowsParams(eng::GameObject* custom) {
  if (!custom) return;
  for (eng::Transform* child : custom->transform()->children()) {
    eng::GameObject* marker = child->gameObject();
    const bool forward = marker->name() == "ArrowsForward";
    // A marker that already has its ArrowsParamHolder is skipped, so a repeated call keeps the
    // direction stored there.
    if ((!forward && marker->name() != "ArrowsBack") || marker->GetComponent<ArrowsParamHolder>()) continue;
    marker->AddComponent<ArrowsParamHolder>()->trackArrowsDirection =
        forward ? ArrowsParamHolder::TrackArrowsDirection::Forward : ArrowsParamHolder::TrackArrowsDirection::Back;
  }
}

}  // namespace

TrackConfigHolder* AttachTrackConfig(eng::GameObject* config) {
  if (!config) return nullptr;
  if (auto* existing = config->GetComponent<TrackConfigHolder>()) {
    // The existing references stay untouched; only arrow markers still lacking their component are
    // completed.
    AttachArrowsParams(existing->customHolder.get());
    return existing;
  }
  const TrackConfigObjects parts = TrackLayout::Find(config);
  auto* holder = config->AddComponent<TrackConfigHolder>();
  // spawnMarkersRoot stays unset on this path, so the list is filled here and not by
  // TrackConfigHolder::Awake.
  for (eng::GameObject* marker : parts.spawnMarkers) holder->spawnMarkers.emplace_back(marker);
  holder->checkPointsHolder = parts.checkPointsHolder;
  holder->splinePointsHolder = parts.splinePointsHolder;
  holder->pickupItemsSpawnPointsHolder = parts.pickupItemsSpawnPointsHolder;
  holder->customHolder = parts.customHolder;
  AttachArrowsParams(holder->customHolder.get());
  if (parts.splinePointsHolder && !parts.splinePointsHolder->GetComponent<SplinePointsHolder>())
    parts.splinePointsHolder->AddComponent<SplinePointsHolder>();
  return holder;
}

}  // namespace game
