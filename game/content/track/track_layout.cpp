/*
 * Finds the parts of a track configuration by their fixed object names and evaluates its racing
 * line. FindConfig gives the configuration object, Find collects its holders, and
 * SplineControlPoints flattens the knots under the spline holder into the point list that
 * SplinePoint reads. Nothing is cached, so each call walks the object tree again.
 */
#include "game/content/track/track_layout.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace game {
namespace {

eng::GameObject* Child(eng::GameObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  eng::Transform* t = parent->transform()->Find(std::string(name));
  return t ? t->gameObject() : nullptr;
}

const eng::Transform* Handle(const eng::Transform* knot, std::string_view name) {
  for (int i = 0; i < knot->childCount(); ++i)
    if (knot->GetChild(i)->gameObject()->name() == name) return knot->GetChild(i);
  return nullptr;
}

}  // namespace

eng::GameObject* TrackLayout::FindConfig(std::string_view configName) {
  for (eng::Scene* scene : eng::World::current().loadedScenes())
    for (eng::GameObject* root : scene->GetRootGameObjects())
      if (root->name() == kConfigs) return Child(root, configName);
  return nullptr;
}

TrackConfigObjects TrackLayout::Find(eng::GameObject* config) {
  TrackConfigObjects out;
  if (!config) return out;
  out.checkPointsHolder = Child(config, kCheckPoints);
  out.splinePointsHolder = Child(config, kSpline);
  out.pickupItemsSpawnPointsHolder = Child(config, kPickups);
  out.customHolder = Child(config, kCustom);
  out.specialZonesHolder = Child(config, kSpecialZones);
  if (eng::GameObject* markers = Child(config, kSpawnMarkers))
    for (int i = 0; i < markers->transform()->childCount(); ++i)
      out.spawnMarkers.push_back(markers->transform()->GetChild(i)->gameObject());
  return out;
}

std::vector<eng::Vector3> TrackLayout::SplineControlPoints(const eng::Transform* spline) {
  std::vector<eng::Vector3> points;
  if (!spline) return points;
  const int n = spline->childCount();
  for (int k = 0; k < n; ++k) {
    const eng::Transform* knot = spline->GetChild(k);
    const eng::Transform* back = Handle(knot, "back");
    const eng::Transform* fwd = Handle(knot, "fwd");
    // Both handles are required on every knot, even the first one's "back" and the last one's
    // "fwd", which are not used below.
    if (!back || !fwd) return {};
    if (k > 0) points.push_back(back->position());
    points.push_back(knot->position());
    // Neighbouring curves share a knot, so n knots give 3 * (n - 1) + 1 points: 2 knots give 4, 3
    // knots give 7.
    if (k < n - 1) points.push_back(fwd->position());
  }
  return points;
}

eng::Vector3 TrackLayout::SplinePoint(const std::vector<eng::Vector3>& points, float t) {
  if (points.size() < 4) return points.empty() ? eng::Vector3{} : points.front();
  const int curves = int(points.size() - 1) / 3;
  int i;
  float u;
  if (t >= 1) {
    // The end is handled apart because int(u) would equal the number of curves there and point
    // past the last one.
    i = int(points.size()) - 4;
    u = 1;
  } else {
    // With 7 points there are 2 curves: t = 0.75 gives 1.5, so curve 1 starts at point 3 and u is
    // 0.5.
    u = std::clamp(t, 0.0f, 1.0f) * float(curves);
    const int c = int(u);
    u -= float(c);
    i = 3 * c;
  }
  const float v = 1 - u;
  return points[i] * (v * v * v) + points[i + 1] * (3 * v * v * u) + points[i + 2] * (3 * v * u * u) +
         points[i + 3] * (u * u * u);
}

}  // namespace game
