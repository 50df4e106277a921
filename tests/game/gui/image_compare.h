#pragma once
// Comparing a rendered screen with a reference PNG stored in the repository. Two pixels differ when
// one of their channels (R, G, B or A, 0..255) differs by more than `maxChannelDifference`; the
// images match when they have the same size and at most `maxDifferingShare` of the pixels differ.
// The defaults let antialiased edges move by a shade (what one software renderer build gives
// against another) and catch a recoloured control or a box moved by one row.
//
// Header only, so every screen test target can use it without a source of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"

namespace game::test {

struct ImageTolerance {
  /// Largest channel difference (0..255) two pixels may have and still count as equal.
  int maxChannelDifference = 40;
  /// Largest share (0..1) of the pixels that may differ.
  double maxDifferingShare = 0.0005;
};

/// What a comparison found.
struct ImageDifference {
  bool sameSize = false;
  int width = 0, height = 0;
  /// Pixels beyond the channel tolerance.
  long long differing = 0;
  /// The largest channel difference of any pixel (0..255).
  int largestChannelDifference = 0;
  /// The box of the differing pixels, pixels from the top-left corner (x1, y1 exclusive).
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  /// The first differing pixel in row order, and its two colours.
  int firstX = -1, firstY = -1;
  eng::Color32 firstActual{}, firstReference{};
  /// The difference image: the reference dimmed to grey, differing pixels red (brighter = larger).
  std::vector<eng::Color32> image;

  double share() const { return width > 0 && height > 0 ? double(differing) / (double(width) * height) : 1.0; }
  bool Within(const ImageTolerance& t) const { return sameSize && share() <= t.maxDifferingShare; }
  std::string Describe() const {
    std::ostringstream o;
    if (!sameSize) return "the images differ in size";
    auto rgba = [](eng::Color32 c) {
      return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
             std::to_string(c.a) + ")";
    };
    o << differing << " of " << (long long)width * height << " pixels differ (" << share() * 100.0 << "%), largest channel "
      << "difference " << largestChannelDifference;
    if (differing > 0)
      o << ", within x " << x0 << ".." << x1 - 1 << " y " << y0 << ".." << y1 - 1 << " (from the top-left); first at ("
        << firstX << ", " << firstY << "): " << rgba(firstActual) << " against " << rgba(firstReference);
    return o.str();
  }
};

inline ImageDifference CompareImages(const eng::DecodedImage& actual, const eng::DecodedImage& reference,
                                     const ImageTolerance& tolerance = {}) {
  ImageDifference d;
  d.width = reference.width;
  d.height = reference.height;
  d.sameSize = actual.width == reference.width && actual.height == reference.height &&
               actual.pixels.size() == reference.pixels.size();
  if (!d.sameSize) return d;
  d.image.resize(reference.pixels.size());
  d.x0 = d.width;
  d.y0 = d.height;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(d.width) + std::size_t(x);
      const eng::Color32 a = actual.pixels[i], r = reference.pixels[i];
      const int diff = std::max({std::abs(int(a.r) - int(r.r)), std::abs(int(a.g) - int(r.g)),
                                 std::abs(int(a.b) - int(r.b)), std::abs(int(a.a) - int(r.a))});
      d.largestChannelDifference = std::max(d.largestChannelDifference, diff);
      if (diff > tolerance.maxChannelDifference) {
        if (d.differing++ == 0) {
          d.firstX = x;
          d.firstY = y;
          d.firstActual = a;
          d.firstReference = r;
        }
        d.x0 = std::min(d.x0, x);
        d.y0 = std::min(d.y0, y);
        d.x1 = std::max(d.x1, x + 1);
        d.y1 = std::max(d.y1, y + 1);
        d.image[i] = eng::Color32(std::uint8_t(std::min(255, 128 + diff)), 0, 0, 255);
      } else {
        const auto grey = std::uint8_t((int(r.r) + int(r.g) + int(r.b)) / 9);
        d.image[i] = eng::Color32(grey, grey, grey, 255);
      }
    }
  }
  if (d.differing == 0) d.x0 = d.y0 = 0;
  return d;
}

inline bool ReadPngFile(const std::string& path, eng::DecodedImage& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return eng::DecodePng(bytes, out, error);
}

inline bool WritePngFile(const std::string& path, int width, int height, const std::vector<eng::Color32>& pixels) {
  std::string error;
  std::vector<std::uint8_t> png = eng::EncodePng(width, height, pixels, error);
  if (png.empty()) return false;
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return bool(f);
}

/// The capture at `actualPath` against the reference PNG at `referencePath`. On a mismatch the
/// difference image goes next to the capture ("<capture>.diff.png") and the message says where
/// the images differ. With KV_UPDATE_REFERENCES=1 in the environment the capture replaces the
/// reference instead (then look at it before committing it).
inline ::testing::AssertionResult MatchesReferencePng(const std::string& actualPath, const std::string& referencePath,
                                                      const ImageTolerance& tolerance = {}) {
  if (const char* update = std::getenv("KV_UPDATE_REFERENCES"); update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(referencePath).parent_path());
    std::filesystem::copy_file(actualPath, referencePath, std::filesystem::copy_options::overwrite_existing);
    return ::testing::AssertionSuccess() << "reference " << referencePath << " written";
  }
  eng::DecodedImage actual, reference;
  std::string error;
  if (!ReadPngFile(actualPath, actual, error)) return ::testing::AssertionFailure() << "capture: " << error;
  if (!ReadPngFile(referencePath, reference, error))
    return ::testing::AssertionFailure() << "reference: " << error
                                         << " (run with KV_UPDATE_REFERENCES=1 to write it from the capture)";
  const ImageDifference d = CompareImages(actual, reference, tolerance);
  if (d.Within(tolerance)) return ::testing::AssertionSuccess() << d.Describe();
  if (!d.sameSize)
    return ::testing::AssertionFailure() << actualPath << " is " << actual.width << "x" << actual.height << ", "
                                         << referencePath << " is " << reference.width << "x" << reference.height;
  const std::string diffPath = actualPath + ".diff.png";
  WritePngFile(diffPath, d.width, d.height, d.image);
  return ::testing::AssertionFailure() << actualPath << " against " << referencePath << ": " << d.Describe()
                                       << " (allowed " << tolerance.maxDifferingShare * 100.0 << "% beyond "
                                       << tolerance.maxChannelDifference << "); difference image " << diffPath;
}

}  // namespace game::test
