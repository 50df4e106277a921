/*
 * Builds the default ground surfaces, finds the surface for a collider tag, and turns layer names
 * into numbers that the record then caches.
 */
#include "game/physics/settings/overall_settings.h"

#include "engine/core/layers.h"

namespace game {

std::vector<SurfacePhysParameters> OverallSettings::DefaultSurfaces() {
  struct Row {
    const char* tag;
    bool skidmarksEnabled;
    SkidSmokeType smoke;
  };
  static constexpr Row kRows[] = {
      {"surface_default", false, SkidSmokeType::ASPHALT},
      {"surface_asphalt", true, SkidSmokeType::ASPHALT},
      {"surface_grass", false, SkidSmokeType::GRASS},
      {"surface_mud", false, SkidSmokeType::MUD},
      {"surface_snow", false, SkidSmokeType::SNOW},
  };
  std::vector<SurfacePhysParameters> out;
  for (const Row& r : kRows) {
    SurfacePhysParameters s;
    s.tag = r.tag;
    s.skidmarksEnabled = r.skidmarksEnabled;
    s.skidSmokeType = r.smoke;
    out.push_back(std::move(s));
  }
  return out;
}

int OverallSettings::layerMaskToWheelCollide() const {
  // The mask is built once, so a change to layersToWheelCollide after the first call does not
  // alter the result for this object.
  if (!m_layerMaskToWheelCollide) {
    int mask = 0;
    if (layersToWheelCollide.empty()) {
      mask = eng::Layers::GetMask({"Default"});
    } else {
      for (const std::string& layerName : layersToWheelCollide) mask |= eng::Layers::Bit(eng::Layers::NameToLayer(layerName));
    }
    m_layerMaskToWheelCollide = mask;
  }
  return *m_layerMaskToWheelCollide;
}

int OverallSettings::layerVehicle() const {
  if (!m_layerVehicle) m_layerVehicle = eng::Layers::NameToLayer("Vehicle");
  return *m_layerVehicle;
}

const SurfacePhysParameters* OverallSettings::GetPhysParamsForTag(std::string_view tag) const {
  if (surfaces.empty()) return nullptr;
  for (const SurfacePhysParameters& s : surfaces)
    if (s.tag == tag) return &s;
  // Unknown tags fall back to the first surface, so list order matters: with the defaults,
  // "surface_ice" gets the "surface_default" record. The early return above keeps front() from
  // being called on an empty list.
  return &surfaces.front();
}

}  // namespace game
