#include "edit/ColorAdjust.h"

#include <gtest/gtest.h>

#include <map>

#include "edit/PreviewColors.h"

namespace quadrel {
namespace {

// A 256 x 1 bitmap whose pixel i is the grey level i, so that with neutral
// saturation each routine's level mapping can be read off pixel by pixel.
Bitmap24 GreyRamp() {
  Bitmap24 b(256, 1);
  for (int i = 0; i < 256; ++i) b.Row(0)[i * 3] = b.Row(0)[i * 3 + 1] = b.Row(0)[i * 3 + 2] = static_cast<uint8_t>(i);
  return b;
}

// Pixels with every kind of channel mix, including the ends of the range.
Bitmap24 MixedPixels() {
  Bitmap24 b(37, 23);  // odd width: rows carry padding bytes
  uint32_t seed = 12345;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width() * 3; ++x) {
      seed = seed * 1103515245u + 12345u;
      b.Row(y)[x] = static_cast<uint8_t>(seed >> 16);
    }
  b.Row(0)[0] = 0;
  b.Row(0)[1] = 255;
  return b;
}

int Level(const Bitmap24& ramp, int i) { return ramp.Row(0)[i * 3]; }

bool SamePixels(const Bitmap24& a, const Bitmap24& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x)
      if (a.Row(y)[x] != b.Row(y)[x]) return false;
  return true;
}

struct LevelCase {
  const char* name;
  int brightness, contrast, saturation;
  std::map<int, int> expected;  // input level -> output level
};

TEST(AdjustColors, MapsLevelsAsWorkedOutByHand) {
  const LevelCase cases[] = {
      {"neutral 255 drops one level above 1", 255, 0, 255, {{0, 0}, {1, 1}, {2, 1}, {128, 127}, {255, 254}}},
      {"brightness 512 doubles", 512, 0, 256, {{0, 0}, {1, 1}, {2, 3}, {64, 127}, {127, 253}, {128, 255}, {255, 255}}},
      {"brightness 128 halves", 128, 0, 256, {{0, 0}, {64, 32}, {255, 128}}},
      {"brightness 0 flattens to level 1", 0, 0, 256, {{0, 1}, {1, 1}, {2, 1}, {255, 1}}},
      {"contrast 50 steepens about 170", 256, 50, 256, {{0, 0}, {128, 111}, {170, 170}, {200, 212}, {255, 255}}},
      {"contrast -50 flattens about 170", 256, -50, 256, {{0, 50}, {128, 140}, {170, 170}, {255, 230}}},
      {"contrast -100 is flat at 170", 256, -100, 256, {{0, 170}, {128, 170}, {255, 170}}},
  };
  for (const LevelCase& c : cases) {
    Bitmap24 ramp = GreyRamp();
    AdjustColors(ramp, c.brightness, c.contrast, c.saturation);
    for (const auto& [in, out] : c.expected) EXPECT_EQ(Level(ramp, in), out) << c.name << ", level " << in;
  }
}

TEST(AdjustColors, NeutralValuesLeaveEveryPixelAsItIs) {
  const Bitmap24 original = MixedPixels();
  Bitmap24 b = original;
  AdjustColors(b, 256, 0, 256);
  EXPECT_TRUE(SamePixels(b, original));
}

TEST(AdjustColors, ContrastHundredIsNinetyNine) {
  Bitmap24 a = MixedPixels(), b = MixedPixels();
  AdjustColors(a, 300, 100, 200);
  AdjustColors(b, 300, 99, 200);
  EXPECT_TRUE(SamePixels(a, b));
}

struct PixelCase {
  int saturation;
  uint8_t red, green, blue;  // expected
};

TEST(AdjustColors, SaturationMovesChannelsAboutTheGreyMean) {
  const PixelCase cases[] = {{0, 120, 120, 120}, {512, 255, 80, 0}, {256, 250, 100, 10}, {255, 250, 100, 10}};
  for (const PixelCase& c : cases) {
    Bitmap24 b(1, 1);
    b.Fill(/*blue*/ 10, /*green*/ 100, /*red*/ 250);
    AdjustColors(b, 256, 0, c.saturation);
    EXPECT_EQ(b.Row(0)[2], c.red) << "saturation " << c.saturation;
    EXPECT_EQ(b.Row(0)[1], c.green) << "saturation " << c.saturation;
    EXPECT_EQ(b.Row(0)[0], c.blue) << "saturation " << c.saturation;
  }
}

TEST(AdjustColors, SaturationOutsideItsRangeIsHeldAtTheEnds) {
  Bitmap24 wild = MixedPixels(), top = MixedPixels(), low = MixedPixels(), bottom = MixedPixels();
  AdjustColors(wild, 255, 0, 1 << 20);
  AdjustColors(top, 255, 0, 512);
  AdjustColors(low, 255, 0, -40);
  AdjustColors(bottom, 255, 0, 0);
  EXPECT_TRUE(SamePixels(wild, top));
  EXPECT_TRUE(SamePixels(low, bottom));
}

// Values far outside their ranges (a damaged job record) give a picture of the same
// size, the same one every time (no reads outside the level tables), never undefined
// arithmetic; the sanitizer build checks the conversions.
TEST(AdjustColors, AbsurdValuesStayDefined) {
  for (const int32_t v : {INT32_MIN, -1000, 300, 2100, INT32_MAX}) {
    Bitmap24 first = MixedPixels(), again = MixedPixels();
    for (Bitmap24* b : {&first, &again}) {
      AdjustColors(*b, v, v, v);
      AdjustExposure(*b, static_cast<float>(v));
    }
    EXPECT_EQ(first.Width(), MixedPixels().Width()) << v;
    EXPECT_EQ(first.Height(), MixedPixels().Height()) << v;
    EXPECT_TRUE(SamePixels(first, again)) << v;
  }
}

TEST(AdjustColors, SaturationAndLevelsCombine) {
  // Saturation 0 gives grey 120, then brightness 512 doubles it (minus the one
  // level of the (j - 1) offset): (119 * 512 + 256) div 256 = 239.
  Bitmap24 b(1, 1);
  b.Fill(10, 100, 250);
  AdjustColors(b, 512, 0, 0);
  EXPECT_EQ(b.Row(0)[0], 239);
  EXPECT_EQ(b.Row(0)[1], 239);
  EXPECT_EQ(b.Row(0)[2], 239);
}

TEST(AdjustExposure, MapsLevelsAsWorkedOutByHand) {
  const std::pair<float, std::map<int, int>> cases[] = {
      {100.0f, {{0, 0}, {1, 2}, {64, 125}, {128, 196}, {200, 238}, {255, 255}}},
      {-100.0f, {{0, 0}, {128, 0}, {200, 69}, {255, 255}}},
      {512.0f, {{255, 255}}},
      {-255.0f, {{255, 255}}},
  };
  for (const auto& [exposure, expected] : cases) {
    Bitmap24 ramp = GreyRamp();
    AdjustExposure(ramp, exposure);
    for (const auto& [in, out] : expected) EXPECT_EQ(Level(ramp, in), out) << "exposure " << exposure << ", level " << in;
  }
}

TEST(AdjustExposure, ExposureOneRaisesOnlyTwoBandsOfLevels) {
  Bitmap24 ramp = GreyRamp();
  AdjustExposure(ramp, 1.0f);
  for (int i = 0; i < 256; ++i) {
    const bool raised = (i >= 97 && i <= 127) || (i >= 161 && i <= 169);
    EXPECT_EQ(Level(ramp, i), raised ? i + 1 : i) << "level " << i;
  }
}

TEST(AdjustExposure, ZeroLeavesEveryPixelAsItIs) {
  const Bitmap24 original = MixedPixels();
  Bitmap24 b = original;
  AdjustExposure(b, 0.0f);
  EXPECT_TRUE(SamePixels(b, original));
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

// The dialog's preview differs from the conversion on purpose: once anything is
// off neutral, both routines run with all values.
TEST(AdjustPreviewColors, RunsBothRoutinesOnceAnyValueIsOffNeutral) {
  Bitmap24 neutral = GreyRamp();
  AdjustPreviewColors(neutral, 255, 0, 255, 0);
  EXPECT_EQ(Level(neutral, 2), 2);  // untouched

  Bitmap24 exposureOnly = GreyRamp();
  AdjustPreviewColors(exposureOnly, 255, 0, 255, 100);
  Bitmap24 expected = GreyRamp();
  AdjustColors(expected, 255, 0, 255);  // the brightness table at 255 as well
  AdjustExposure(expected, 100.0f);
  EXPECT_TRUE(SamePixels(exposureOnly, expected));
  EXPECT_EQ(Level(exposureOnly, 255), 254);  // 255 -> 254 by the table, kept by the exposure
}

}  // namespace
}  // namespace quadrel
