#pragma once
// Shared helpers of the web service tests: temporary folders, bounded waits that pump, images.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/math/color.h"

namespace eng::test {

/// A fresh folder under the system temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  /// Writes a file (creating folders) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;
  std::filesystem::path Write(const std::string& relative, const std::vector<std::uint8_t>& content) const;

 private:
  std::filesystem::path path_;
};

/// Calls `pump` until `done` is true or `timeoutMs` of real time passed; returns `done()`.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done, int timeoutMs = 10000);

/// Pixels of a w × h test pattern, top row first: each pixel's channels come from its position.
std::vector<Color32> PatternPixels(int width, int height);
/// The pattern as PNG bytes (top row first, as files go).
std::vector<std::uint8_t> PatternPng(int width, int height);
/// A w × h JPEG of one flat colour, encoded with libjpeg.
std::vector<std::uint8_t> FlatJpeg(int width, int height, Color32 color, bool progressive = false);

std::string ToString(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ToBytes(const std::string& text);

}  // namespace eng::test
