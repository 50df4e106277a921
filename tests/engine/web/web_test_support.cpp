/*
 * Provides what the web tests share: throwaway folders, a wait that pumps, and generated images.
 * The images are computed from their arguments alone, so a test can call PatternPixels again to
 * get the pixels it expects from PatternPng.
 */
#include "web_test_support.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

#include "engine/image/image_codec.h"

namespace eng::test {

// The random number keeps test processes apart and the atomic counter keeps objects of one process
// apart, threads included.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("kv-web-test-" + std::to_string(rd()) + "-" + std::to_string(counter.fetch_add(1)));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing a filesystem error, which must
  // not leave a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path p = path_ / relative;
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps line ends as given. The stream closes on return, so the caller can read the
  // file at once.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return p;
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::vector<std::uint8_t>& content) const {
  return Write(relative, ToString(content));
}

// A condition that already holds returns true without pumping. The deadline is checked between
// pumps, so one slow pump can overrun it.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump();
    if (done()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The casts wrap at 256. Pixel (2, 1) has red 2 * 37 + 1 = 75, green 53 + 7 = 60, blue 3 * 11 = 33
// and alpha 252.
std::vector<Color32> PatternPixels(int width, int height) {
  std::vector<Color32> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.emplace_back(static_cast<std::uint8_t>(x * 37 + y), static_cast<std::uint8_t>(y * 53 + 7),
                          static_cast<std::uint8_t>((x ^ y) * 11), static_cast<std::uint8_t>(255 - x - y));
  return pixels;
}

std::vector<std::uint8_t> PatternPng(int width, int height) {
  std::string error;
  std::vector<std::uint8_t> png = EncodePng(width, height, PatternPixels(width, height), error);
  if (png.empty()) throw std::runtime_error(error);
  return png;
}

std::vector<std::uint8_t> FlatJpeg(int width, int height, Color32 color, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows this buffer itself. Pointer and size are final only after
  // jpeg_finish_compress, and the caller has to free the memory.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before, while quality and
  // progression adjust the defaults and come after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[static_cast<size_t>(x) * 3] = color.r;
    row[static_cast<size_t>(x) * 3 + 1] = color.g;
    row[static_cast<size_t>(x) * 3 + 2] = color.b;
  }
  // Writing a row advances next_scanline, which ends the loop; the same row serves every line.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

std::string ToString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<std::uint8_t> ToBytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

}  // namespace eng::test
