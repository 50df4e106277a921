// JPEG decoder on arbitrary bytes, with a small size limit so that inputs stay fast.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::ImageLimits limits;
  limits.maxWidth = 1024;
  limits.maxHeight = 1024;
  limits.maxJpegScans = 64;
  eng::DecodedImage image;
  std::string error;
  if (eng::DecodeJpeg(std::span<const std::uint8_t>(data, size), image, error, limits)) {
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
      __builtin_trap();
  }
  return 0;
}
