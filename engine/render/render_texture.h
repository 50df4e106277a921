#pragma once
// A texture the GPU draws into: a camera's target, then shown on a material ("_DecalTex") or read
// back into a CPU texture (RenderSystem::ReadPixels). Only its size lives here; the device keeps the
// pixels. Shared through std::shared_ptr; main thread only.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace eng {

class RenderTexture {
 public:
  static constexpr int kMaxDimension = 8192;

  /// width × height pixels (1..kMaxDimension), RGBA8, with a depth buffer when depthBits > 0.
  RenderTexture(int width, int height, int depthBits = 24) : width_(width), height_(height), depthBits_(depthBits) {
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension)
      throw std::invalid_argument("render texture size out of range");
  }
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  std::string name;
  int width() const { return width_; }
  int height() const { return height_; }
  int depthBits() const { return depthBits_; }

 private:
  int width_, height_, depthBits_;
};

}  // namespace eng
