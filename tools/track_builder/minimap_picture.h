#pragma once
// The minimap picture of a track and the square its map points span: the centre line's box with a
// margin, squared on its longer side, so that the x distance between the corner points measures
// the picture both ways. The picture shows the road from above at 2 pixels per metre over that
// square, centred on the map point "semiCenterPoint", so the ride's minimap places the car and the
// markers on it; north (+z) up, east (+x) right, transparent around the road. The same description
// gives the same bytes.
#include <cstdint>
#include <vector>

#include "tools/track_builder/track_description.h"
#include "tools/track_builder/track_geometry.h"

namespace game::trackbuilder {

/// Pixels per metre of the minimap pictures.
inline constexpr float kMinimapPixelsPerMetre = 2.0f;
/// Metres of margin around the centre line's box (the map points' corners).
inline constexpr float kMapPointsMargin = 20.0f;

struct MapSquare {
  float centreX = 0, centreZ = 0;
  /// Half the side, m.
  float half = 0;
};
MapSquare MapSquareOf(const CentreLine& line);

/// The PNG bytes of the track's minimap picture.
std::vector<std::uint8_t> BuildMinimapPicture(const TrackDesc& desc);

}  // namespace game::trackbuilder
