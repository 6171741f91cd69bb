/*
 * Checks BlendBitmap byte by byte. The tests cover single pixels at chosen opacities, a bitmap
 * blended onto itself, and a layer placed across each edge of a 640 x 480 frame at opacity 255. In
 * the last test every expected byte is recomputed, and the covered pixels are counted against a
 * hand-worked area.
 */
#include "edit/BlendBitmap.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

// Every pixel different, so a layer read from the wrong place shows.
Bitmap24 Pattern(int width, int height, int seed) {
  Bitmap24 b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) b.Row(y)[x * 3 + c] = static_cast<uint8_t>(x * 7 + y * 13 + c * 29 + seed);
  return b;
}

TEST(BlendBitmap, MixesEachChannelByTheOpacity) {
  struct Case { int d, s, opacity, expected; };
  // The expected values follow (d * (256 - opacity) + s * opacity) / 256, truncated. For example,
  // 200 under 10 at 64 gives (38400 + 640) / 256 = 152, and at 255 a source of 255 over 0 only
  // reaches 254.
  const Case cases[] = {
      {100, 200, 128, 150}, {0, 255, 255, 254}, {255, 0, 255, 0}, {90, 30, 0, 90}, {7, 7, 255, 7}, {200, 10, 64, 152},
  };
  for (const Case& c : cases) {
    Bitmap24 dest(1, 1), source(1, 1);
    dest.Fill(c.d, c.d, c.d);
    source.Fill(c.s, c.s, c.s);
    BlendBitmap(dest, source, 0, 0, c.opacity);
    EXPECT_EQ(dest.Row(0)[0], c.expected) << c.d << " under " << c.s << " at opacity " << c.opacity;
  }
}

TEST(BlendBitmap, PixelsBlendedOntoThemselvesKeepTheirValues) {
  const Bitmap24 original = Pattern(31, 17, 3);
  Bitmap24 dest = original;
  // When source and destination are equal, d * (256 - o) + d * o = 256 * d, so any opacity gives d
  // back exactly.
  BlendBitmap(dest, original, 0, 0, 200);
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width() * 3; ++x) ASSERT_EQ(dest.Row(y)[x], original.Row(y)[x]);
}

// The layer is cut at all four edges of the frame: each frame pixel under the
// layer is blended with the layer pixel above it, every other pixel is untouched.
TEST(BlendBitmap, CutsTheLayerAtEveryEdgeOfTheFrame) {
  struct Case { const char* name; int layerWidth, layerHeight, x, y, coveredPixels; };
  // coveredPixels is the overlap worked by hand. At (600, 460) a 100 x 50 layer keeps 640 - 600 =
  // 40 columns and 480 - 460 = 20 rows, and at (-30, -10) it keeps 70 by 40.
  const Case cases[] = {
      {"inside", 100, 50, 20, 30, 100 * 50},
      {"past the right and bottom edges", 100, 50, 600, 460, 40 * 20},
      {"past the left and top edges", 100, 50, -30, -10, 70 * 40},
      {"larger than the frame", 700, 500, -20, -7, 640 * 480},
      {"wholly right", 100, 50, 640, 0, 0},
      {"wholly below", 100, 50, 0, 480, 0},
      {"wholly left", 100, 50, -100, 10, 0},
      {"wholly above", 100, 50, 10, -50, 0},
      {"far outside", 100, 50, 2147483600, -2147483600, 0},
  };
  const Bitmap24 frame = Pattern(640, 480, 0);
  for (const Case& c : cases) {
    const Bitmap24 layer = Pattern(c.layerWidth, c.layerHeight, 101);
    Bitmap24 dest = frame;
    BlendBitmap(dest, layer, c.x, c.y, 255);
    int changed = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // In the far-outside case, y - c.y would pass the int limit (479 + 2147483600), so the
        // offsets are taken in 64 bits.
        const int64_t lx = int64_t{x} - c.x, ly = int64_t{y} - c.y;
        const bool covered = lx >= 0 && ly >= 0 && lx < c.layerWidth && ly < c.layerHeight;
        for (int ch = 0; ch < 3; ++ch) {
          const int d = frame.Row(y)[x * 3 + ch];
          // This is the first test's rule at opacity 255, where 256 - 255 leaves a weight of 1 for
          // d.
          const int expected = covered ? (d + 255 * layer.Row(static_cast<int>(ly))[lx * 3 + ch]) / 256 : d;
          ASSERT_EQ(dest.Row(y)[x * 3 + ch], expected) << c.name << " at " << x << "," << y;
        }
        changed += covered;
      }
    EXPECT_EQ(changed, c.coveredPixels) << c.name;
  }
}

}  // namespace
}  // namespace quadrel
