// 16-bit PNGs, interlaced and not, as a PNG test suite has them: the decoder gives an interlaced
// image the same pixels as its non-interlaced twin, and the 16-bit samples reduce to about the
// 8-bit pixels that libpng gives the non-interlaced file. A 16-bit file decodes as its 8-bit twin
// does (one gamma model for both depths, transparent pixels keeping their colour), and a file
// whose gamma needs no conversion decodes to its stored values.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"

namespace eng {
namespace {

// Builds PNG files in memory with libpng's writer, decodes them with DecodePng and compares the
// pixels. PngFile does all the writing, with Append collecting libpng's output in a WriteBuffer;
// Png16 is its shorthand for 16-bit files without extra chunks. The first test compares interlaced
// with plain files and with libpng's own reading, the second compares 16-bit files with their
// 8-bit twins, and the third compares decoded pixels with the samples put in. Samples come from
// fixed formulas, so each run tests the same images.
struct WriteBuffer {
  std::vector<std::uint8_t> bytes;
};

// Write callback that libpng calls with successive pieces of the file. The io pointer is the
// WriteBuffer given to png_set_write_fn, so that buffer has to live until writing ends.
void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<WriteBuffer*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + n);
}

/// Ancillary chunks of a test file.
struct Chunks {
  /// gAMA in libpng's fixed point (100000 = 1.0); 0: none.
  png_fixed_point gamma = 0;
  // Adds an sRGB chunk. The cases below set either this or gamma, not both.
  bool srgb = false;
  /// tRNS colour key (RGB and grey files), in the file's bit depth.
  std::optional<png_color_16> transparent;
};

/// A PNG of `bitDepth` (8 or 16) samples, `channels` per pixel, interlaced or not.
std::vector<std::uint8_t> PngFile(int width, int height, int colorType, int channels, int bitDepth,
                                  const std::vector<std::uint16_t>& samples, bool interlaced,
                                  const Chunks& chunks = {}) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  WriteBuffer out;
  // libpng reports an error by jumping back to this point, so it has to be set before the calls
  // that can fail. An empty vector then tells the caller that no file was made.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The optional chunks have to be set before png_write_info, which writes them out ahead of the
  // image data.
  if (chunks.gamma) png_set_gAMA_fixed(png, info, chunks.gamma);
  if (chunks.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (chunks.transparent) {
    png_color_16 key = *chunks.transparent;
    // The null pointer and 0 are the palette alphas, which grey and RGB files do not have; they
    // use the single key colour.
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  const std::size_t rowSamples = static_cast<std::size_t>(width) * channels;
  std::vector<std::uint16_t> wide = samples;
  // Both widths are prepared and bitDepth picks one below. The narrowing keeps the low byte, which
  // loses nothing for 8-bit files, as their samples are at most 255; for 16-bit files this copy
  // goes unused.
  std::vector<std::uint8_t> narrow(samples.begin(), samples.end());
  if (bitDepth == 16) png_set_swap(png);  // our samples are host order (little-endian)
  std::vector<png_bytep> pointers(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    pointers[static_cast<std::size_t>(y)] =
        bitDepth == 16 ? reinterpret_cast<png_bytep>(wide.data() + static_cast<std::size_t>(y) * rowSamples)
                       : narrow.data() + static_cast<std::size_t>(y) * rowSamples;
  // Makes libpng pick the pixels of the Adam7 passes out of full rows itself, so the same row
  // pointers serve interlaced and plain files.
  png_set_interlace_handling(png);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

std::vector<std::uint8_t> Png16(int width, int height, int colorType, int channels,
                                const std::vector<std::uint16_t>& samples, bool interlaced) {
  // With no chunks given, the file says nothing about its gamma.
  return PngFile(width, height, colorType, channels, 16, samples, interlaced);
}

/// libpng's own 8-bit RGBA reading, which is sound for images that are not interlaced.
std::vector<Color32> LibpngRgba(const std::vector<std::uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<Color32> pixels(static_cast<std::size_t>(image.width) * image.height);
  // libpng writes straight into the vector, so this relies on Color32 being four bytes in the
  // order r, g, b, a. Row stride 0 means rows without gaps. On failure the vector is emptied,
  // which the caller's size check then catches.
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
      // Colour samples step by 40503 modulo 65536, so neighbours differ in both bytes: 12345,
      // 52848, 27815 for the first three of an RGB image. Low bytes matter here, because a decoder
      // that mixed them up would go unnoticed with smooth or repeated values.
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
      // Differences are counted and checked once, so a broken image gives one message instead of
      // one per pixel.
      for (std::size_t p = 0; p < a.pixels.size(); ++p) differing += a.pixels[p] == b.pixels[p] ? 0 : 1;
      EXPECT_EQ(differing, 0) << "of " << a.pixels.size() << " pixels";

      const std::vector<Color32> reference = LibpngRgba(plain);
      // Also stops the test when LibpngRgba failed and returned nothing, as the loop below indexes
      // both images by the same position.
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

/// Samples of an 8-bit image: every code from 0 to 255 in each channel; alpha (when there is one)
/// runs through 0, 1, 128, 254 and 255, so fully transparent pixels have colours too.
std::vector<std::uint16_t> Samples8(int pixels, int channels, bool alpha) {
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(pixels) * channels);
  // Zero stands in the list twice, so two of every seven consecutive pixels are fully transparent.
  static constexpr std::uint16_t kAlphas[] = {0, 255, 1, 128, 0, 254, 255};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t pixel = i / static_cast<std::size_t>(channels), channel = i % static_cast<std::size_t>(channels);
    // 7 is odd, so 256 consecutive pixels take each of the 256 codes once in a channel, and the
    // offset of 85 keeps the channels apart. Pixel 1 of an RGB image is 7, 92, 177.
    samples[i] = alpha && channel == static_cast<std::size_t>(channels - 1)
                     ? kAlphas[pixel % std::size(kAlphas)]
                     : static_cast<std::uint16_t>((pixel * 7 + channel * 85) % 256);
  }
  return samples;
}

std::vector<std::uint16_t> Widened(const std::vector<std::uint16_t>& samples8) {
  std::vector<std::uint16_t> wide(samples8.size());
  // 257 is 65535 / 255, so the scaling is exact and puts the same byte in both halves: 255 becomes
  // 65535 and 1 becomes 0x0101.
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::uint16_t>(samples8[i] * 257);
  return wide;
}

int WorstDifference(const DecodedImage& a, const DecodedImage& b) {
  int worst = 0;
  // Stops at the end of the shorter image, so a size mismatch does not show in the result; callers
  // have to compare sizes first.
  for (std::size_t p = 0; p < a.pixels.size() && p < b.pixels.size(); ++p) {
    const Color32 x = a.pixels[p], y = b.pixels[p];
    for (int d : {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}) worst = std::max(worst, std::abs(d));
  }
  return worst;
}

TEST(Png16, SixteenBitFilesDecodeAsTheirEightBitTwins) {
  struct Case {
    const char* what;
    int colorType;
    int channels;
    Chunks chunks;
  };
  png_color_16 key{};
  key.red = 7;
  key.green = 85 + 7;
  key.blue = 170 + 7;
  const Case cases[] = {
      {"grey, gamma 1.0 (basn0g16)", PNG_COLOR_TYPE_GRAY, 1, {PNG_FP_1, false, {}}},
      {"colour, gamma 1.0 (basn2c16)", PNG_COLOR_TYPE_RGB, 3, {PNG_FP_1, false, {}}},
      {"grey and alpha, gamma 1.0 (basn4a16)", PNG_COLOR_TYPE_GRAY_ALPHA, 2, {PNG_FP_1, false, {}}},
      {"colour and alpha, gamma 1.0 (basn6a16)", PNG_COLOR_TYPE_RGB_ALPHA, 4, {PNG_FP_1, false, {}}},
      {"grey, gamma 0.35 (g03n0g16)", PNG_COLOR_TYPE_GRAY, 1, {35000, false, {}}},
      {"grey, gamma 0.45 (g04n0g16)", PNG_COLOR_TYPE_GRAY, 1, {45000, false, {}}},
      {"grey, gamma 0.55 (g05n0g16)", PNG_COLOR_TYPE_GRAY, 1, {55000, false, {}}},
      {"colour, gamma 2.5 (g25n2c16)", PNG_COLOR_TYPE_RGB, 3, {250000, false, {}}},
      {"colour and alpha, sRGB", PNG_COLOR_TYPE_RGB_ALPHA, 4, {0, true, {}}},
      {"colour with a transparent colour, gamma 1.0 (tbbn2c16)", PNG_COLOR_TYPE_RGB, 3, {PNG_FP_1, false, key}},
  };
  const int width = 16, height = 16;
  for (const Case& c : cases) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (interlaced ? ", interlaced" : ""));
      const bool alpha = c.channels == 2 || c.channels == 4;
      const std::vector<std::uint16_t> samples = Samples8(width * height, c.channels, alpha);
      Chunks wideChunks = c.chunks;
      if (wideChunks.transparent) {
        wideChunks.transparent->red = static_cast<png_uint_16>(key.red * 257);
        wideChunks.transparent->green = static_cast<png_uint_16>(key.green * 257);
        wideChunks.transparent->blue = static_cast<png_uint_16>(key.blue * 257);
      }
      const auto file8 = PngFile(width, height, c.colorType, c.channels, 8, samples, interlaced, c.chunks);
      const auto file16 = PngFile(width, height, c.colorType, c.channels, 16, Widened(samples), interlaced, wideChunks);
      DecodedImage eight, sixteen;
      std::string error;
      ASSERT_TRUE(DecodePng(file8, eight, error)) << error;
      ASSERT_TRUE(DecodePng(file16, sixteen, error)) << error;
      ASSERT_EQ(sixteen.pixels.size(), eight.pixels.size());
      EXPECT_LE(WorstDifference(sixteen, eight), 1) << "largest channel difference from the 8-bit twin";
      if (alpha || c.chunks.transparent) {
        int transparent = 0, lost = 0;
        for (std::size_t p = 0; p < eight.pixels.size(); ++p) {
          if (eight.pixels[p].a != 0) continue;
          ++transparent;
          const Color32 x = sixteen.pixels[p], y = eight.pixels[p];
          lost += x.a != 0 || std::abs(x.r - y.r) > 1 || std::abs(x.g - y.g) > 1 || std::abs(x.b - y.b) > 1;
        }
        EXPECT_GT(transparent, 0);
        EXPECT_EQ(lost, 0) << "transparent pixels of " << transparent << " lost their colour";
      }
    }
  }
}

TEST(Png16, FilesThatNeedNoGammaConversionDecodeToTheirStoredValues) {
  struct Case {
    const char* what;
    Chunks chunks;
  };
  const Case cases[] = {{"gamma 0.45 (g04n0g16)", {45000, false, {}}}, {"gamma 1/2.2", {45455, false, {}}}, {"sRGB", {0, true, {}}}};
  const int width = 64, height = 32;
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>((i * 2731u + 17u) & 0xFFFF);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodePng(PngFile(width, height, PNG_COLOR_TYPE_RGB, 3, 16, samples, false, c.chunks), image, error))
        << error;
    int worst = 0;
    for (std::size_t p = 0; p < image.pixels.size(); ++p) {
      const Color32 x = image.pixels[p];
      const int stored[] = {x.r, x.g, x.b};
      for (int k = 0; k < 3; ++k) {
        const int expected = static_cast<int>((samples[p * 3 + k] * 255u + 32767u) / 65535u);
        worst = std::max(worst, std::abs(stored[k] - expected));
      }
      EXPECT_EQ(x.a, 255);
    }
    EXPECT_EQ(worst, 0) << "largest difference from the stored values scaled to 8 bits";
  }
}

}  // namespace
}  // namespace eng
