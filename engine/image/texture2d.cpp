/*
 * Keeps a texture's pixels in memory as one array with the bottom row first, while the image codec
 * works with the top row first, so loading and encoding both flip the rows. Each change to the
 * pixels raises revision_, which lets a reader notice that its copy is out of date. Operations
 * that can fail check first and leave the pixels as they were.
 */
#include "engine/image/texture2d.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace eng {
namespace {

bool ValidSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= Texture2D::kMaxDimension && height <= Texture2D::kMaxDimension;
}

}  // namespace

// Gives the decoder the same bounds as ValidSize, so a loaded image can't exceed what the
// constructor accepts; the JPEG scan limit keeps its default.
ImageLimits TextureImageLimits() {
  ImageLimits limits;
  limits.maxWidth = Texture2D::kMaxDimension;
  limits.maxHeight = Texture2D::kMaxDimension;
  return limits;
}

Texture2D::Texture2D(int width, int height) : AssetObject(AssetKind::Texture), width_(width), height_(height) {
  if (!ValidSize(width, height))
    throw std::invalid_argument("Texture2D size " + std::to_string(width) + "x" + std::to_string(height) +
                                " is out of range");
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{});
}

// Decodes into a local image, so a failure changes only lastLoadError_ and the old picture, size
// and revision remain.
bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
  DecodedImage image;
  std::string error;
  if (destroyed()) {
    error = "the texture has been destroyed";
  } else if (DecodeImage(bytes, image, error, TextureImageLimits())) {
    // Decoded rows run top-down; ours run bottom-up.
    const size_t w = static_cast<size_t>(image.width);
    // Half the height is enough because each swap places two rows: with 5 rows, 0 swaps with 4 and
    // 1 with 3, while row 2 stays.
    for (int y = 0; y < image.height / 2; ++y) {
      auto top = image.pixels.begin() + static_cast<std::ptrdiff_t>(y * w);
      auto bottom = image.pixels.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * w);
      std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(w), bottom);
    }
    width_ = image.width;
    height_ = image.height;
    pixels_ = std::move(image.pixels);
    ++revision_;
    lastLoadError_.clear();
    return true;
  }
  lastLoadError_ = error;
  Log::Error("Texture2D.LoadImage failed for '" + name() + "': " + error);
  return false;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  if (destroyed()) {
    Log::Error("Texture2D.EncodeToPNG: the texture has been destroyed");
    return {};
  }
  std::vector<Color32> topDown(pixels_.size());
  const size_t w = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y)
    std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y * w), w,
                topDown.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * w));
  std::string error;
  std::vector<std::uint8_t> png = EncodePng(width_, height_, topDown, error);
  if (png.empty()) Log::Error("Texture2D.EncodeToPNG failed: " + error);
  return png;
}

// Coordinates outside the image read the nearest edge pixel, so x = -3 gives column 0.
Color32 Texture2D::GetPixel(int x, int y) const {
  if (pixels_.empty()) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// Unlike GetPixel, coordinates outside the image are ignored rather than clamped, and the revision
// doesn't change.
void Texture2D::SetPixel(int x, int y, Color32 color) {
  if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
  ++revision_;
}

// The count must match exactly; otherwise nothing is written.
bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
  if (destroyed() || pixels.size() != pixels_.size()) return false;
  std::copy(pixels.begin(), pixels.end(), pixels_.begin());
  ++revision_;
  return true;
}

// The old picture isn't kept or scaled: every pixel is reset to Color32{}, even when the size
// stays the same.
bool Texture2D::Reinitialize(int width, int height) {
  if (destroyed() || !ValidSize(width, height)) return false;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{});
  ++revision_;
  return true;
}

// Swapping with an empty vector gives the memory back, which clear() wouldn't do. The width and
// height remain, so the pixel accessors test pixels_ for emptiness before they index it.
void Texture2D::ReleaseData() {
  std::vector<Color32>().swap(pixels_);
  ++revision_;
}

}  // namespace eng
