#pragma once
// The compact description of a track that the builder turns into its scene and bundle: a closed
// centre line through knots (with road width and banking per knot), verges, barriers, road
// surfaces per stretch, props and the named configurations with their spawn grids, checkpoint
// spacing, special zones and pickups. Units: metres and degrees; x to the right, z forward, y up.
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace game::trackbuilder {

struct TrackKnot {
  float x = 0, z = 0, y = 0;  ///< m, centre of the road
  float width = 12;           ///< m, road width at the knot
  float bank = 0;             ///< degrees; positive lowers the right-hand edge
};

/// A stretch of road between two knots (in description order, `to` exclusive, wrapping) drawn and
/// tagged differently from the road default.
struct SurfaceStretch {
  int fromKnot = 0, toKnot = 0;
  std::string material;    ///< ContentMaterials name
  std::string surfaceTag;  ///< the wheels' surface tag
};

/// A drift zone centred on a knot (a bend), laid along the racing line.
struct ZoneDesc {
  int knot = 0;
  float length = 40;  ///< m
};

/// A named tutorial point: a trigger across the road `offset` m along the lap from a knot
/// (negative: before it); the name is the point's id in the tutorial script.
struct TutorialPointDesc {
  std::string name;
  int knot = 0;
  float offset = 0;
};

struct ConfigDesc {
  std::string name;      ///< the dictionary's configPrefabName
  int startKnot = 0;     ///< the start line's knot
  bool reverse = false;  ///< drives the knots in reverse order
  int spawnCount = 1;    ///< markers of the starting grid, two abreast behind the start line
  float checkpointSpacing = 120;  ///< m between checkpoints along the lap
  std::vector<ZoneDesc> zones;
  std::vector<float> pickups;  ///< m along the lap
  std::vector<TutorialPointDesc> tutorialPoints;
};

struct PropDesc {
  float x = 0, z = 0, y = 0;        ///< m, centre of the base
  float sizeX = 1, sizeY = 1, sizeZ = 1;
  float yaw = 0;                    ///< degrees
  std::string material;
};

struct TrackDesc {
  std::string name;                 ///< scene and bundle name ("track_port")
  std::vector<TrackKnot> knots;     ///< the closed centre line in driving order
  std::string roadMaterial = "asphalt";
  std::string roadTag = "surface_asphalt";
  std::vector<SurfaceStretch> surfaces;
  float vergeWidth = 6;             ///< m on each side
  std::string vergeMaterial = "grass";
  std::string vergeTag = "surface_grass";
  float barrierHeight = 1.1f;       ///< m above the verge's outer edge
  std::string barrierMaterial = "barrier";
  std::string groundMaterial = "grass";
  std::string groundTag = "surface_grass";
  std::vector<PropDesc> props;
  std::vector<ConfigDesc> configs;
  eng::Color skyZenith{0.25f, 0.45f, 0.85f, 1};
  eng::Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
  eng::Color ambient{0.4f, 0.42f, 0.48f, 1};
  float sunPitch = 50, sunYaw = -30;  ///< degrees
};

/// The shipped tracks, in build order.
std::vector<TrackDesc> ShippedTracks();

}  // namespace game::trackbuilder
