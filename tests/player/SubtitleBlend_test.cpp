/*
 * Tests blending of paletted subtitle rectangles and of alpha masks onto a YUV 4:2:0 picture. Each
 * Fixture builds a mid-grey 8 x 8 frame and a one-colour bitmap rectangle, and runs PaletteToYuva
 * on that rectangle. A test then calls BlendSubtitleRect or BlendAlphaMask on the frame and reads
 * single luma and Cb samples back. Those samples show where the subtitle landed and how strongly
 * it was mixed.
 */
#include "player/SubtitleBlend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/support/AVHandles.h"

namespace quadrel {
namespace {

// A grey 8 x 8 picture and a bitmap subtitle of w x h at (x, y), all of one colour.
struct Fixture {
  // The frame is owned by FramePtr, so it is freed along with the fixture.
  FramePtr picture{av_frame_alloc()};
  AVSubtitleRect rect{};
  // rect.data[0] and rect.data[1] point into these two members, so the rectangle is only usable
  // while this Fixture lives.
  std::vector<uint8_t> indexes;
  uint32_t palette[256] = {};

  Fixture(int x, int y, int w, int h, uint32_t argb) {
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = 8;
    picture->height = 8;
    EXPECT_GE(av_frame_get_buffer(picture.get(), 0), 0);
    // Writes 128 into all three planes: 8 rows of 8 luma bytes, and 4 rows of 4 bytes for each
    // chroma plane, because 4:2:0 halves both dimensions. Only the visible width of each row is
    // written; the rest of each linesize is left alone.
    for (int p = 0; p < 3; ++p)
      for (int row = 0; row < (p ? 4 : 8); ++row) std::memset(picture->data[p] + row * picture->linesize[p], 128, p ? 4 : 8);
    // Every pixel uses palette index 1, so the whole rectangle is one colour. Index 0 stays all
    // zero.
    indexes.assign(static_cast<size_t>(w * h), 1);
    palette[1] = argb;
    rect.type = SUBTITLE_BITMAP;
    rect.x = x;
    rect.y = y;
    rect.w = w;
    rect.h = h;
    rect.nb_colors = 2;
    rect.data[0] = indexes.data();
    rect.linesize[0] = w;
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    // This runs last, after data[1] points at the filled palette, so PaletteToYuva sees the final
    // colour.
    PaletteToYuva(rect);
  }
  // Rows are addressed through linesize because it can be larger than the width. Cb takes chroma
  // coordinates, so Cb(1, 1) covers pixels 2..3 on both axes.
  int Luma(int x, int y) const { return picture->data[0][y * picture->linesize[0] + x]; }
  int Cb(int x, int y) const { return picture->data[1][y * picture->linesize[1] + x]; }
};

TEST(SubtitleBlend, OpaqueWhiteCoversOnlyItsRectangle) {
  Fixture f(2, 2, 4, 4, 0xffffffffu);
  BlendSubtitleRect(*f.picture, f.rect);
  EXPECT_EQ(f.Luma(2, 2), 235);  // studio-range white
  EXPECT_EQ(f.Luma(5, 5), 235);
  // The rectangle starts at (2, 2), so pixel (1, 1) is just outside it and stays grey.
  EXPECT_EQ(f.Luma(1, 1), 128);
  EXPECT_EQ(f.Luma(6, 6), 128);
  // Chroma sample (1, 1) lies inside the rectangle, but white has neutral chroma, so Cb stays at
  // 128.
  EXPECT_EQ(f.Cb(1, 1), 128);
}

TEST(SubtitleBlend, TransparentLeavesThePictureAndHalfAlphaMixes) {
  Fixture clear(0, 0, 8, 8, 0x00ff0000u);
  BlendSubtitleRect(*clear.picture, clear.rect);
  EXPECT_EQ(clear.Luma(3, 3), 128);
  EXPECT_EQ(clear.Cb(1, 1), 128);

  Fixture half(0, 0, 8, 8, 0x80ffffffu);
  BlendSubtitleRect(*half.picture, half.rect);
  // Alpha 0x80 gives white a weight of 128/255 and grey a weight of 127/255: (128*127 +
  // 235*128)/255 = 46336/255, which is about 181.7. The tolerance of 1 accepts either rounding.
  EXPECT_NEAR(half.Luma(3, 3), (128 * 127 + 235 * 128) / 255, 1);
}

TEST(SubtitleBlend, OddEdgesAndOversizedRectanglesStayInside) {
  Fixture odd(3, 3, 3, 3, 0xff0000ffu);  // covers half-blocks on each side
  BlendSubtitleRect(*odd.picture, odd.rect);
  // The rectangle spans pixels 3..5, so (3, 3) is its first covered pixel and (2, 2) stays grey.
  EXPECT_NE(odd.Luma(3, 3), 128);
  EXPECT_EQ(odd.Luma(2, 2), 128);
  EXPECT_NE(odd.Cb(1, 1), 128);  // the corner block is blended with its one covered pixel

  Fixture big(5, 5, 20, 20, 0xffffffffu);  // larger than the picture: clipped and moved to 0,0
  BlendSubtitleRect(*big.picture, big.rect);
  EXPECT_EQ(big.Luma(0, 0), 235);
  EXPECT_EQ(big.Luma(7, 7), 235);
}

TEST(SubtitleBlend, TextMasksAreCutAtThePictureEdgesAndKeepTheirOpacity) {
  const std::vector<uint8_t> solid(16, 255);  // a 4 x 4 mask, fully covered
  // A 1 x 1 rectangle of colour 0; the mask tests only use the fixture for its grey picture.
  Fixture corner(0, 0, 1, 1, 0);
  // Placed at (-2, -2), only the bottom-right 2 x 2 of the mask lands on pixels 0..1. Pixel (2, 2)
  // is outside it.
  BlendAlphaMask(*corner.picture, solid.data(), 4, 4, 4, -2, -2, 0xffffff00u);  // opaque white
  EXPECT_EQ(corner.Luma(0, 0), 235);
  EXPECT_EQ(corner.Luma(1, 1), 235);
  EXPECT_EQ(corner.Luma(2, 2), 128);
  // At (6, 6), only the top-left 2 x 2 of the mask overlaps, covering pixels 6..7.
  BlendAlphaMask(*corner.picture, solid.data(), 4, 4, 4, 6, 6, 0xffffff00u);  // cut at the far corner
  EXPECT_EQ(corner.Luma(7, 7), 235);
  EXPECT_EQ(corner.Luma(5, 5), 128);
  // There is no check after this call; it only has to return.
  BlendAlphaMask(*corner.picture, solid.data(), 4, 4, 4, 20, 20, 0xffffff00u);  // wholly outside

  Fixture clear(0, 0, 1, 1, 0);
  BlendAlphaMask(*clear.picture, solid.data(), 4, 4, 4, 2, 2, 0xffffffffu);  // fully transparent colour
  EXPECT_EQ(clear.Luma(3, 3), 128);

  Fixture half(0, 0, 1, 1, 0);
  const std::vector<uint8_t> halfMask(16, 128);
  BlendAlphaMask(*half.picture, halfMask.data(), 4, 4, 4, 2, 2, 0xffffff00u);
  // A mask value of 128 weighs like alpha 0x80 above, so the expected luma is the same 181.
  EXPECT_NEAR(half.Luma(3, 3), (128 * 127 + 235 * 128) / 255, 1);
}

}  // namespace
}  // namespace quadrel
