/*
 * Checks colour conversions and arithmetic against values worked out by hand. Byte conversion is
 * tested in both directions and then as a round trip over all 256 values, and HSV results are fed
 * back to recover the RGB input. The remaining checks pin down where channels are clamped and
 * where they may pass 1.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(Color, ToColor32RoundsToNearestAndClamps) {
  struct Case {
    float in;
    int out;
  } cases[] = {
      {0.0f, 0},          {1.0f, 255},         {0.5f, 128},  // 127.5: halves go to the even neighbour
      {-0.3f, 0},         {1.7f, 255},         {0.001f, 0},  // 0.255
      {0.002f, 1},        // 0.51
      {1.0f / 255, 1},    {254.4f / 255, 254}, {254.6f / 255, 255}, {0.25f, 64},
  };
  for (const Case& c : cases) {
    // One value fills all four channels, so checking r and a shows that alpha is rounded and
    // clamped like the colours.
    Color32 c32(Color(c.in, c.in, c.in, c.in));
    EXPECT_EQ(int(c32.r), c.out) << c.in;
    EXPECT_EQ(int(c32.a), c.out) << c.in;
  }
  Color32 mixed(Color(1.0f, 0.0f, 0.2f, 0.6f));
  EXPECT_EQ(mixed, Color32(255, 0, 51, 153));
}

TEST(Color, FromColor32DividesBy255) {
  Color c(Color32(255, 0, 51, 128));
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  // Compared exactly, so the conversion must give the same float as dividing by 255; a rounded
  // reciprocal could differ in the last bit.
  EXPECT_EQ(c.b, 51.0f / 255.0f);
  EXPECT_EQ(c.a, 128.0f / 255.0f);
  // Every byte survives the round trip.
  for (int i = 0; i < 256; ++i) {
    // The loop counts in int because an 8-bit counter would wrap before reaching 256.
    std::uint8_t b = std::uint8_t(i);
    EXPECT_EQ(Color32(Color(Color32(b, b, b, b))), Color32(b, b, b, b)) << i;
  }
}

// Hue is a fraction of a full turn. For (0.2, 0.4, 0.3) the maximum is 0.4 and the spread 0.2, so
// s = 0.5 and h = (2 + 0.1 / 0.2) / 6 = 5/12. Greys and black have no hue and must report 0.
TEST(Color, HsvKnownValuesAndRoundTrip) {
  struct Case {
    Color rgb;
    float h, s, v;
  } cases[] = {
      {Color::red, 0, 1, 1},
      {Color::green, 1.0f / 3, 1, 1},
      {Color::blue, 2.0f / 3, 1, 1},
      {Color(1, 1, 0), 1.0f / 6, 1, 1},
      {Color::magenta, 5.0f / 6, 1, 1},
      {Color(0.5f, 0.25f, 0), 1.0f / 12, 1, 0.5f},
      {Color(1, 0, 0.5f), 11.0f / 12, 1, 1},
      {Color(0.6f, 0.6f, 0.6f), 0, 0, 0.6f},
      {Color::black, 0, 0, 0},
      {Color(0.2f, 0.4f, 0.3f), 5.0f / 12, 0.5f, 0.4f},
  };
  for (const Case& c : cases) {
    float h, s, v;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-6f) << c.rgb;
    EXPECT_NEAR(s, c.s, 1e-6f) << c.rgb;
    EXPECT_NEAR(v, c.v, 1e-6f) << c.rgb;
    Color back = Color::HSVToRGB(h, s, v);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-6f) << c.rgb;
    EXPECT_NEAR(back.g, c.rgb.g, 1e-6f) << c.rgb;
    EXPECT_NEAR(back.b, c.rgb.b, 1e-6f) << c.rgb;
    EXPECT_EQ(back.a, 1.0f);
  }
  // The hue wraps, and without hdr the channels are clamped.
  EXPECT_TRUE(Color::HSVToRGB(1.0f, 1, 1) == Color::red);
  EXPECT_TRUE(Color::HSVToRGB(4.0f / 3, 1, 1) == Color::green);
  EXPECT_TRUE(Color::HSVToRGB(0, 0, 2.0f) == Color(2, 2, 2));
  EXPECT_TRUE(Color::HSVToRGB(0, 0, 2.0f, false) == Color::white);
}

TEST(Color, OperationsAndNames) {
  EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 0.25f) == Color(0.25f, 0.25f, 0.25f, 1));
  EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 4.0f) == Color::white);
  EXPECT_TRUE(Color::LerpUnclamped(Color::clear, Color(1, 1, 1, 1), 2.0f) == Color(2, 2, 2, 2));
  // Scaling and adding include alpha and do not clamp: the sum of two opaque colours has alpha 2.
  EXPECT_TRUE(Color::red * 0.5f == Color(0.5f, 0, 0, 0.5f));
  EXPECT_TRUE(Color(0.5f, 1, 1, 1) * Color(0.5f, 0.5f, 0, 1) == Color(0.25f, 0.5f, 0, 1));
  EXPECT_TRUE(Color::red + Color::blue == Color(1, 0, 1, 2));
  EXPECT_NEAR(Color::white.grayscale(), 1.0f, 1e-6f);
  EXPECT_NEAR(Color::red.grayscale(), 0.299f, 1e-7f);
  EXPECT_EQ(Color::clear.a, 0.0f);
  EXPECT_EQ(Color::gray.r, 0.5f);
  // The named yellow is not (1, 1, 0), which is why the HSV table spells that colour out.
  EXPECT_EQ(Color32(Color::yellow), Color32(255, 235, 4, 255));
  EXPECT_EQ(Color(1, 0.5f, 0.25f).ToString(), "(1.00, 0.50, 0.25, 1.00)");
  EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "(1, 2, 3, 4)");
}

}  // namespace
}  // namespace eng
