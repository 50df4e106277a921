// 16-bit PNGs, interlaced and not, as a PNG test suite has them: the decoder gives an interlaced
// image the same pixels as its non-interlaced twin, and the 16-bit samples reduce to about the
// 8-bit pixels that libpng gives the non-interlaced file.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"

namespace eng {
namespace {

struct WriteBuffer {
  std::vector<std::uint8_t> bytes;
};

void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<WriteBuffer*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + n);
}

/// A PNG of 16-bit samples (big-endian in the file), `channels` per pixel, interlaced or not.
std::vector<std::uint8_t> Png16(int width, int height, int colorType, int channels,
                                const std::vector<std::uint16_t>& samples, bool interlaced) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  WriteBuffer out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, width, height, 16, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_swap(png);  // our samples are host order (little-endian)
  std::vector<std::uint16_t> rows = samples;
  std::vector<png_bytep> pointers(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    pointers[static_cast<std::size_t>(y)] =
        reinterpret_cast<png_bytep>(rows.data() + static_cast<std::size_t>(y) * width * channels);
  png_set_interlace_handling(png);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

/// libpng's own 8-bit RGBA reading, which is sound for images that are not interlaced.
std::vector<Color32> LibpngRgba(const std::vector<std::uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<Color32> pixels(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  png_image_free(&image);
  return pixels;
}

TEST(Png16, InterlacedImagesDecodeToTheSamePixelsAsTheirNonInterlacedTwins) {
  struct Case {
    const char* what;
    int colorType;
    int channels;
  } cases[] = {
      {"grey (basi0g16)", PNG_COLOR_TYPE_GRAY, 1},
      {"colour (basi2c16)", PNG_COLOR_TYPE_RGB, 3},
      {"grey and alpha (basi4a16)", PNG_COLOR_TYPE_GRAY_ALPHA, 2},
      {"colour and alpha (basi6a16)", PNG_COLOR_TYPE_RGB_ALPHA, 4},
  };
  // Odd sizes leave some Adam7 passes short or empty.
  for (const auto& [width, height] : {std::pair{13, 11}, std::pair{32, 32}, std::pair{3, 2}, std::pair{1, 1}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(width) + "x" + std::to_string(height));
      std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height * c.channels);
      const bool alpha = c.channels == 2 || c.channels == 4;
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool isAlpha = alpha && i % static_cast<std::size_t>(c.channels) == static_cast<std::size_t>(c.channels - 1);
        // Opaque to three quarters for alpha, so that colours are still exact enough to compare.
        samples[i] = isAlpha ? static_cast<std::uint16_t>(0xC000 + (i * 977) % 0x4000)
                             : static_cast<std::uint16_t>((i * 40503u + 12345u) & 0xFFFF);
      }
      const std::vector<std::uint8_t> plain = Png16(width, height, c.colorType, c.channels, samples, false);
      const std::vector<std::uint8_t> interlaced = Png16(width, height, c.colorType, c.channels, samples, true);
      ASSERT_FALSE(plain.empty());
      ASSERT_FALSE(interlaced.empty());
      DecodedImage a, b;
      std::string error;
      ASSERT_TRUE(DecodePng(plain, a, error)) << error;
      ASSERT_TRUE(DecodePng(interlaced, b, error)) << error;
      ASSERT_EQ(a.width, width);
      ASSERT_EQ(b.height, height);
      int differing = 0;
      for (std::size_t p = 0; p < a.pixels.size(); ++p) differing += a.pixels[p] == b.pixels[p] ? 0 : 1;
      EXPECT_EQ(differing, 0) << "of " << a.pixels.size() << " pixels";

      const std::vector<Color32> reference = LibpngRgba(plain);
      ASSERT_EQ(reference.size(), a.pixels.size());
      int worst = 0;
      for (std::size_t p = 0; p < reference.size(); ++p) {
        const Color32 x = a.pixels[p], y = reference[p];
        for (int d : {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}) worst = std::max(worst, std::abs(d));
      }
      // libpng's 8-bit reading looks 16-bit samples up in a gamma table by their high byte, so its
      // darkest tones are coarser than an exact reduction by up to 8 codes.
      EXPECT_LE(worst, 8) << "largest channel difference from libpng's reading of the plain file";
    }
  }
}

}  // namespace
}  // namespace eng
