#pragma once
// The generated test track of the drive scenarios: a flat asphalt ground 400 m square centred on
// the origin, fenced by four walls, with three walls inside (a barrier across the north of the
// centre, a block to its east and a pit wall along the west straight), all static boxes on the
// default layer.
#include <vector>

namespace game {

/// An axis-aligned wall, seen from above (m).
struct TrackWall {
  float centerX = 0;
  float centerZ = 0;
  float sizeX = 0;
  float sizeZ = 0;
  float height = 1.5f;
};

struct TestTrack {
  static constexpr float kGroundHalfSize = 200;  ///< m
  static constexpr float kFenceHalfSize = 170;   ///< m, inner side of the fence
  std::vector<TrackWall> walls;

  /// The track's walls.
  static TestTrack Layout();
  /// Builds the ground and the walls in the current world.
  static TestTrack Build();
};

}  // namespace game
