// The hook's own BGR to 4:2:0 conversion agrees with the scaler's, at every size.
#include <cstdint>
extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/BgrToYuv420.h"

namespace quadrel {
namespace {

TEST(BgrToYuv420, AgreesWithTheScalerWithinOneStep) {
  std::mt19937 random(7);
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{161, 121}, std::pair{17, 3}, std::pair{2, 2},
                                      std::pair{1, 1}, std::pair{33, 18}, std::pair{50, 6}}) {
    // Rows are padded to a multiple of 4 bytes: width 17 needs 51 bytes and gets a stride of 52.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bgr(static_cast<size_t>(stride) * height);
    for (auto& byte : bgr) byte = static_cast<uint8_t>(random());
    // smooth areas too, where rounding shows
    for (int x = 0; x < std::min(width, 8) * 3; ++x) bgr[x] = 200;

    AVFrame* ours = av_frame_alloc();
    AVFrame* scaler = av_frame_alloc();
    for (AVFrame* f : {ours, scaler}) {
      f->width = width;
      f->height = height;
      f->format = AV_PIX_FMT_YUV420P;
      // Alignment 0 lets the library choose, so linesize can exceed the width and every read goes
      // through linesize.
      ASSERT_GE(av_frame_get_buffer(f, 0), 0);
    }
    BgrToYuv420(bgr.data(), stride, width, height, ours->data[0], ours->linesize[0], ours->data[1], ours->linesize[1],
                ours->data[2], ours->linesize[2]);
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {bgr.data()};
    const int srcStride[4] = {stride};
    sws_scale(sws, src, srcStride, 0, height, scaler->data, scaler->linesize);
    sws_freeContext(sws);
    int worstLuma = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        worstLuma = std::max(worstLuma, std::abs(ours->data[0][y * ours->linesize[0] + x] -
                                                 scaler->data[0][y * scaler->linesize[0] + x]));
    EXPECT_LE(worstLuma, 1) << width << "x" << height;
    // chroma: compare against the exact mean of each block
    for (int y = 0; y < (height + 1) / 2; ++y)
      for (int x = 0; x < (width + 1) / 2; ++x) {
        double b = 0, g = 0, r = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            // For an odd width or height, the last block repeats the edge pixel. At width 17,
            // block x = 8 reads column 16 twice.
            const int px = std::min(2 * x + dx, width - 1), py = std::min(2 * y + dy, height - 1);
            const uint8_t* p = bgr.data() + py * stride + 3 * px;
            // Bytes are in B, G, R order, and each of the four samples weighs a quarter.
            b += p[0] / 4.0;
            g += p[1] / 4.0;
            r += p[2] / 4.0;
          }
        const double u = 128 + (-0.168736 * r - 0.331264 * g + 0.5 * b) * 224 / 255;
        const double v = 128 + (0.5 * r - 0.418688 * g - 0.081312 * b) * 224 / 255;
        ASSERT_NEAR(ours->data[1][y * ours->linesize[1] + x], u, 1.0) << width << "x" << height << " at " << x << "," << y;
        ASSERT_NEAR(ours->data[2][y * ours->linesize[2] + x], v, 1.0) << width << "x" << height << " at " << x << "," << y;
      }
    av_frame_free(&ours);
    av_frame_free(&scaler);
  }
}

// The vector code (the widest this processor has) writes the bytes of the one-pixel-at-a-
// time code, so every machine hands the encoder the same picture: whole blocks of 16, 32
// and 64 pixels, the columns after them and an odd last row.
TEST(BgrToYuv420, VectorCodeMatchesPlainCode) {
  // The stride width * 3 + 5 leaves rows unaligned, and the sizes cover exact vector blocks,
  // leftover columns and odd heights.
  std::mt19937 random(5);
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{128, 4}, std::pair{127, 5}, std::pair{65, 3},
                                      std::pair{200, 7}, std::pair{16, 2}, std::pair{1, 1}}) {
    const int stride = width * 3 + 5;
    std::vector<uint8_t> bgr(static_cast<size_t>(stride) * height);
    // the ends of the range too, where packing would clip
    for (auto& byte : bgr) byte = random() % 4 == 0 ? 255 : random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const size_t lumaSize = static_cast<size_t>(width) * height, chromaSize = static_cast<size_t>(chromaWidth) * chromaHeight;
    // Both buffers start filled with 0x5A, so a byte that one version writes and the other skips
    // shows as a difference.
    std::vector<uint8_t> ours(lumaSize + 2 * chromaSize, 0x5A), plain(ours);
    // The planes are packed tightly: luma stride width, chroma stride chromaWidth = (width + 1) /
    // 2.
    for (auto* out : {&ours, &plain}) {
      uint8_t* p = out->data();
      (out == &ours ? BgrToYuv420 : BgrToYuv420Plain)(bgr.data(), stride, width, height, p, width, p + lumaSize,
                                                        chromaWidth, p + lumaSize + chromaSize, chromaWidth);
    }
    EXPECT_EQ(ours, plain) << width << "x" << height;
  }
}

}  // namespace
}  // namespace quadrel
