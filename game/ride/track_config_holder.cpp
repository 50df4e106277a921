/*
 * Gives a ride access to the objects of one track configuration and judges whether its spline can
 * be used. The validity check goes through the cached spline lookup and passes on the fault text
 * of the component found there. The registrations at the end make this component and its
 * neighbours known under their scene names.
 */
#include "game/ride/track_config_holder.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/ride/map_points_holder.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/tutorial_point_holder.h"

namespace game {

void TrackConfigHolder::Awake() {
  // A list that is already filled wins over the root's children, so markers are not collected
  // twice.
  if (spawnMarkers.empty() && spawnMarkersRoot) {
    for (eng::Transform* c : spawnMarkersRoot->transform()->children()) spawnMarkers.emplace_back(c->gameObject());
  }
}

SplinePointsHolder* TrackConfigHolder::splinePointsHolderScript() {
  // Only a successful lookup is kept. While the component is missing each call searches again, so
  // one added later is still found.
  if (!m_splinePointsHolder && splinePointsHolder) m_splinePointsHolder = splinePointsHolder->GetComponent<SplinePointsHolder>();
  return m_splinePointsHolder.get();
}

std::vector<eng::Transform*> TrackConfigHolder::spawnMarkerTransforms() const {
  std::vector<eng::Transform*> out;
  // Destroyed markers are left out, which shifts the later ones: with marker 1 of 0..2 gone,
  // marker 2 sits at index 1 here but keeps id 2 in GetSpawnMarkerById.
  for (const auto& m : spawnMarkers)
    if (m) out.push_back(m->transform());
  return out;
}

eng::Transform* TrackConfigHolder::checkPointsTransform() const {
  return checkPointsHolder ? checkPointsHolder->transform() : nullptr;
}

eng::GameObject* TrackConfigHolder::GetSpawnMarkerById(int id) const {
  if (id < 0 || size_t(id) >= spawnMarkers.size()) {
    eng::Log::Error("Cant find spawnMarker for Id = " + std::to_string(id));
    return nullptr;
  }
  // A marker destroyed since still passes the range check and comes back as null, without the log
  // line.
  return spawnMarkers[size_t(id)].get();
}

std::string TrackConfigHolder::DescribeFault() {
  SplinePointsHolder* holder = splinePointsHolderScript();
  if (!holder) return "no SplinePointsHolder on \"splinePointsHolder\"";
  return holder->DescribeFault();
}

bool TrackConfigHolder::IsValid() {
  const std::string fault = DescribeFault();
  if (fault.empty()) return true;
  eng::Log::Error("Track configuration '" + (gameObject() ? gameObject()->name() : std::string()) +
                  "' is invalid: " + fault);
  return false;
}

}  // namespace game

KV_COMPONENT(game::TrackConfigHolder, "TrackConfigHolder");
// The track scene's other plain components, which have no source file of their own.
KV_COMPONENT(game::MapPointsHolder, "MapPointsHolder");
KV_COMPONENT(game::Line, "Line");
// Registered here too, so every program that can read a track scene reads the tutorial's points.
KV_COMPONENT(game::TutorialPointHolder, "TutorialPointHolder");
