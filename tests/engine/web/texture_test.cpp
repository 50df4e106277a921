/*
 * Puts Texture2D and the PNG and JPEG decoders through images made in memory, some of them damaged
 * on purpose. Good bytes go into LoadImage, which takes over the image's size and stores its rows
 * bottom first. Bad bytes must leave size, pixels and revision alone and set an error text. The
 * two helpers at the top rewrite only the size fields of sound files, so that a decoder meets the
 * false size and not some other damage.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/web/crc32.h"
#include "engine/image/image_codec.h"
#include "engine/image/texture2d.h"
#include "web_test_support.h"

namespace eng {
namespace {

using test::FlatJpeg;
using test::PatternPixels;
using test::PatternPng;

/// A PNG whose IHDR claims another size (chunk CRC recomputed so only the size is "wrong").
std::vector<std::uint8_t> PngWithClaimedSize(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = PatternPng(4, 4);
  // signature (8), length (4), "IHDR" (4), width (4), height (4), ...
  for (int i = 0; i < 4; ++i) {
    // PNG numbers are big-endian, so the first byte takes the top 8 bits: 10000 becomes 00 00 27
    // 10.
    png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  // The CRC covers the chunk type and its 13 data bytes but not the length before them. That is 17
  // bytes from offset 12, so the stored CRC begins at 29.
  const std::uint32_t crc = Crc32(std::span<const std::uint8_t>(png.data() + 12, 4 + 13));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return png;
}

/// A JPEG whose frame header claims another size.
std::vector<std::uint8_t> JpegWithClaimedSize(std::uint16_t width, std::uint16_t height) {
  std::vector<std::uint8_t> jpeg = FlatJpeg(8, 8, Color32(1, 2, 3, 255));
  // The scan starts behind the two-byte start marker, and its bound keeps the last write, at i +
  // 8, inside the buffer. It takes the first match, C0 for a baseline frame or C2 for a
  // progressive one.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      // FFC0, length (2), precision (1), height (2), width (2)
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  // The failure is recorded but does not stop the test, which goes on with the unchanged JPEG.
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

TEST(Texture2DTest, PngRoundTripKeepsEveryPixelAndTheOrientation) {
  struct Size {
    int w, h;
  };
  // Odd and unequal sides bring out swapped axes and mistakes in row length that 64x64 alone would
  // hide.
  for (Size s : {Size{1, 1}, Size{3, 2}, Size{17, 9}, Size{64, 64}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Texture2D source(s.w, s.h);
    ASSERT_TRUE(source.SetPixels32(PatternPixels(s.w, s.h)));
    const std::vector<std::uint8_t> png = source.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(DetectImageFormat(png), ImageFormat::Png);

    // The texture starts at another size than any of the sources, so the load has to replace it.
    Texture2D loaded(2, 2);
    ASSERT_TRUE(loaded.LoadImage(png));
    EXPECT_EQ(loaded.width(), s.w);
    EXPECT_EQ(loaded.height(), s.h);
    // The sizes must match first, because the std::equal below reads as many source pixels as the
    // loaded texture has.
    ASSERT_EQ(loaded.GetPixels32().size(), source.GetPixels32().size());
    EXPECT_TRUE(std::equal(loaded.GetPixels32().begin(), loaded.GetPixels32().end(), source.GetPixels32().begin()));
  }
  // An image file's first row is the top row; ours is the bottom one.
  const int w = 5, h = 3;
  const std::vector<Color32> fileOrder = PatternPixels(w, h);
  Texture2D t(1, 1);
  ASSERT_TRUE(t.LoadImage(PatternPng(w, h)));
  // With h = 3 the file's row 0 is found at y = 2 and its row 2 at y = 0.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(t.GetPixel(x, h - 1 - y), fileOrder[static_cast<size_t>(y * w + x)]);
}

TEST(Texture2DTest, JpegDecodesIntoTheTexture) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    Texture2D t(2, 2);
    ASSERT_TRUE(t.LoadImage(FlatJpeg(24, 10, Color32(200, 100, 50, 255), progressive)));
    EXPECT_EQ(t.width(), 24);
    EXPECT_EQ(t.height(), 10);
    // JPEG is lossy, so each colour may be off by 3. It carries no alpha, so that must be exactly
    // 255.
    for (Color32 p : t.GetPixels32()) {
      EXPECT_NEAR(p.r, 200, 3);
      EXPECT_NEAR(p.g, 100, 3);
      EXPECT_NEAR(p.b, 50, 3);
      EXPECT_EQ(p.a, 255);
    }
  }
}

TEST(Texture2DTest, CorruptImageBytesAreAnErrorAndLeaveTheTextureAsItWas) {
  const std::vector<std::uint8_t> png = PatternPng(16, 16);
  const std::vector<std::uint8_t> jpeg = FlatJpeg(16, 16, Color32(9, 9, 9, 255));
  std::vector<std::uint8_t> badCrc = png;
  badCrc[badCrc.size() / 2] ^= 0x55;  // inside the image data: its chunk CRC no longer matches
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"text", test::ToBytes("not an image at all")},
      {"png signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
      {"png cut in half", std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
      {"png with damaged data", badCrc},
      {"jpeg signature only", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 3)},
      {"jpeg cut in half", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2))},
      {"png claiming 10000x4", PngWithClaimedSize(10000, 4)},
      {"png claiming 4x0", PngWithClaimedSize(4, 0)},
      {"jpeg claiming 9000x9000", JpegWithClaimedSize(9000, 9000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 3x2 texture with one marked pixel matches none of the images, so even a partial load would
    // show. The revision is read after SetPixel so that only LoadImage could change it.
    Texture2D t(3, 2);
    t.SetPixel(1, 1, Color32(1, 2, 3, 4));
    const std::uint64_t revision = t.revision();
    LogCapture log;
    EXPECT_FALSE(t.LoadImage(c.bytes));
    EXPECT_FALSE(t.lastLoadError().empty());
    // Each failure is logged as one error, not once per layer it passes through.
    EXPECT_EQ(log.Count("Texture2D.LoadImage failed", LogType::Error), 1);
    EXPECT_EQ(t.width(), 3);
    EXPECT_EQ(t.height(), 2);
    EXPECT_EQ(t.GetPixel(1, 1), Color32(1, 2, 3, 4));
    EXPECT_EQ(t.revision(), revision);
  }
}

TEST(Texture2DTest, DecodersCheckTheSizeAgainstTheLimitsFirst) {
  ImageLimits small;
  small.maxWidth = 16;
  small.maxHeight = 16;
  DecodedImage image;
  std::string error;
  // The limits are inclusive: 16x16 passes. Below, 17x4 breaks only the width and 4x20 only the
  // height, so each side is checked by itself.
  EXPECT_TRUE(DecodePng(PatternPng(16, 16), image, error, small));
  EXPECT_FALSE(DecodePng(PatternPng(17, 4), image, error, small));
  EXPECT_NE(error.find("larger than the allowed 16x16"), std::string::npos) << error;
  EXPECT_FALSE(DecodeJpeg(FlatJpeg(4, 20, Color32(0, 0, 0, 255)), image, error, small));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  // A decoder refuses the other format.
  EXPECT_FALSE(DecodeJpeg(PatternPng(4, 4), image, error));
  EXPECT_FALSE(DecodePng(FlatJpeg(4, 4, Color32(0, 0, 0, 255)), image, error));
}

TEST(Texture2DTest, PixelAccessStaysInsideTheTexture) {
  Texture2D t(4, 3);
  EXPECT_EQ(t.GetPixels32().size(), 12u);
  // A new texture starts out fully transparent black.
  EXPECT_EQ(t.GetPixel(0, 0), Color32(0, 0, 0, 0));
  t.SetPixel(3, 2, Color32(10, 20, 30, 40));
  EXPECT_EQ(t.GetPixel(3, 2), Color32(10, 20, 30, 40));
  // Reading and writing differ outside the texture: a read is clamped to the nearest pixel, while
  // a write is dropped without raising the revision.
  EXPECT_EQ(t.GetPixel(99, 99), Color32(10, 20, 30, 40));  // clamped to the corner
  const std::uint64_t revision = t.revision();
  t.SetPixel(4, 0, Color32(1, 1, 1, 1));  // outside: ignored
  t.SetPixel(-1, 0, Color32(1, 1, 1, 1));
  EXPECT_EQ(t.revision(), revision);
  // A 4x3 texture needs exactly 12 pixels, so 11 are refused.
  EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(11)));
  EXPECT_TRUE(t.Reinitialize(2, 5));
  EXPECT_EQ(t.width(), 2);
  EXPECT_EQ(t.height(), 5);
  EXPECT_EQ(t.GetPixel(1, 4), Color32(0, 0, 0, 0));
  EXPECT_FALSE(t.Reinitialize(0, 5));
  EXPECT_FALSE(t.Reinitialize(2, Texture2D::kMaxDimension + 1));
  // A refused size leaves the earlier 2x5 in place.
  EXPECT_EQ(t.width(), 2);
  // The constructor has no result to return, so it throws for sizes that Reinitialize answers with
  // false.
  EXPECT_THROW(Texture2D(0, 1), std::invalid_argument);
  EXPECT_THROW(Texture2D(1, Texture2D::kMaxDimension + 1), std::invalid_argument);
  t.Destroy();
  EXPECT_TRUE(t.destroyed());
  EXPECT_TRUE(t.GetPixels32().empty());
  LogCapture log;
  // A destroyed texture refuses even a sound PNG; loading does not bring it back.
  EXPECT_FALSE(t.LoadImage(PatternPng(2, 2)));
}

}  // namespace
}  // namespace eng
