#pragma once
// A texture's pixels on the CPU side: RGBA32, width × height, row 0 at the bottom (the texture
// coordinate origin), so GetPixel(0, 0) is the bottom-left pixel of a decoded image. The renderer
// uploads the pixels; revision() tells it that they changed.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/asset_object.h"
#include "engine/image/image_codec.h"
#include "engine/math/color.h"

namespace eng {

enum class TextureWrapMode { Repeat, Clamp };

class Texture2D : public AssetObject {
 public:
  /// Largest width and height a texture may have, pixels.
  static constexpr int kMaxDimension = 8192;

  /// A texture of width × height transparent black pixels; throws std::invalid_argument unless
  /// both are 1..kMaxDimension.
  Texture2D(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureWrapMode wrapMode() const { return wrapMode_; }
  void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
  /// Counts every change of the pixels or the size.
  std::uint64_t revision() const { return revision_; }

  /// Decodes PNG or JPEG bytes into this texture, which takes the image's size. On failure the
  /// texture is left as it was, the reason is logged as an error and false is returned.
  bool LoadImage(std::span<const std::uint8_t> bytes);
  /// The reason of the last failed LoadImage (empty after a success).
  const std::string& lastLoadError() const { return lastLoadError_; }

  /// The pixels as an RGBA PNG file (top row first, as image files go). Empty if encoding failed.
  std::vector<std::uint8_t> EncodeToPNG() const;

  /// The pixel at (x, y), coordinates clamped to the texture.
  Color32 GetPixel(int x, int y) const;
  /// Sets one pixel; coordinates outside the texture are ignored.
  void SetPixel(int x, int y, Color32 color);
  /// All pixels, bottom row first, left to right.
  std::span<const Color32> GetPixels32() const { return pixels_; }
  /// Replaces all pixels (bottom row first); false when the count is not width × height.
  bool SetPixels32(std::span<const Color32> pixels);
  /// New size; the pixels become transparent black. False (and no change) for an invalid size.
  bool Reinitialize(int width, int height);

 protected:
  void ReleaseData() override;

 private:
  int width_;
  int height_;
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
  std::uint64_t revision_ = 0;
  std::vector<Color32> pixels_;
  std::string lastLoadError_;
};

/// Limits the texture decoders apply (kMaxDimension on each side).
ImageLimits TextureImageLimits();

}  // namespace eng
