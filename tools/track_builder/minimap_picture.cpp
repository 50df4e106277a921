/*
 * Draws a track's road from above into a transparent square image and encodes it as PNG. The
 * centre line gives both the square, through MapSquareOf, and the discs stamped along it, so
 * picture and map points share one frame.
 */
#include "tools/track_builder/minimap_picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/image/image_codec.h"
#include "engine/math/color.h"

namespace game::trackbuilder {

MapSquare MapSquareOf(const CentreLine& line) {
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const LapSample& s : line.samples) {
    minX = std::min(minX, s.centre.x), maxX = std::max(maxX, s.centre.x);
    minZ = std::min(minZ, s.centre.z), maxZ = std::max(maxZ, s.centre.z);
  }
  // A box of 300 by 200 m gives half = 150 + 20 = 170, hence a picture 2 * 170 * 2 = 680 pixels
  // wide.
  return {(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f, std::max(maxX - minX, maxZ - minZ) * 0.5f + kMapPointsMargin};
}

std::vector<std::uint8_t> BuildMinimapPicture(const TrackDesc& desc) {
  const CentreLine line = BuildCentreLine(desc);
  const MapSquare square = MapSquareOf(line);
  const float cx = square.centreX, cz = square.centreZ;
  const float k = kMinimapPixelsPerMetre;
  const int size = int(std::lround(2 * square.half * k));
  std::vector<eng::Color32> pixels(std::size_t(size) * std::size_t(size), eng::Color32(0, 0, 0, 0));
  const eng::Color32 edge(235, 235, 240, 255), road(120, 124, 134, 235);
  // Pixel (column, row from the top) of a world point.
  auto toPixel = [&](float x, float z) { return std::pair{(x - cx) * k + size * 0.5f, size * 0.5f - (z - cz) * k}; };
  // Discs along the centre line: the edge colour at the full width, the road inside it.
  auto stamp = [&](float radius, eng::Color32 colour) {
    for (const LapSample& s : line.samples) {
      const auto [px, py] = toPixel(s.centre.x, s.centre.z);
      // For a 12 m road the edge disc has radius (6 + 1) * 2 = 14 pixels and the road disc 11,
      // leaving a 3 pixel rim.
      const float r = (s.width * 0.5f + radius) * k;
      const int x0 = std::max(0, int(px - r)), x1 = std::min(size - 1, int(px + r) + 1);
      const int y0 = std::max(0, int(py - r)), y1 = std::min(size - 1, int(py + r) + 1);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          // Distances are measured from pixel centres. Pixels are overwritten, not blended, so
          // overlapping discs do not build up alpha.
          const float dx = float(x) + 0.5f - px, dy = float(y) + 0.5f - py;
          if (dx * dx + dy * dy <= r * r) pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] = colour;
        }
    }
  };
  // The whole edge goes first; stamped later, it would cover the road.
  stamp(1.0f, edge);
  stamp(-0.5f, road);
  std::string error;
  std::vector<std::uint8_t> png = eng::EncodePng(size, size, pixels, error);
  if (png.empty()) throw std::runtime_error("minimap picture of " + desc.name + ": " + error);
  return png;
}

}  // namespace game::trackbuilder
