#pragma once
// PNG and JPEG decoding into RGBA32 pixels, and PNG encoding. Every decoder is bounded: the
// dimensions are checked against the limits before any pixel memory is allocated, and decoding
// errors come back as a message, never as a crash or a partial image.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace eng {

struct ImageLimits {
  /// Largest accepted width and height, pixels.
  int maxWidth = 8192;
  int maxHeight = 8192;
  /// Largest accepted number of JPEG scans (progressive JPEGs); more is treated as corrupt.
  int maxJpegScans = 256;
};

enum class ImageFormat { Unknown, Png, Jpeg };

static_assert(sizeof(Color32) == 4, "pixels are packed four bytes each");

/// A decoded image: width × height pixels, rows from the top row down.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;
};

/// The format named by the leading bytes (signature), or Unknown.
ImageFormat DetectImageFormat(std::span<const std::uint8_t> bytes);

/// Decode by signature. On failure returns false, leaves `out` untouched and sets `error`.
bool DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error,
                 const ImageLimits& limits = {});
bool DecodePng(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error,
               const ImageLimits& limits = {});
bool DecodeJpeg(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error,
                const ImageLimits& limits = {});

/// RGBA PNG of width × height pixels given top row first. Empty on failure (sets `error`).
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const Color32> pixels,
                                    std::string& error);

}  // namespace eng
