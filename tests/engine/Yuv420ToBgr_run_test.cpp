// The hook's own 4:2:0 to BGR conversion: the vector code gives the bytes of the
// one-pixel-at-a-time code, within one level of the exact values.
#include <cstdint>
extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/AVHandles.h"
#include "engine/support/Bitmap24.h"
#include "engine/support/Yuv420ToBgr.h"

namespace quadrel {
namespace {

TEST(Yuv420ToBgr, VectorCodeMatchesPlainCodeWithinOneLevelOfExactValues) {
  std::mt19937 random(11);
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{161, 121}, std::pair{63, 5}, std::pair{32, 2},
                                      std::pair{33, 18}, std::pair{2, 2}, std::pair{1, 1}}) {
    FramePtr frame = MakeFrame();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int p = 0; p < 3; ++p) {
      const int rows = p ? (height + 1) / 2 : height;
      for (int i = 0; i < frame->linesize[p] * rows; ++i) frame->data[p][i] = static_cast<uint8_t>(random());
    }
    // the ends of the ranges, where clipping and rounding show
    for (int x = 0; x < std::min(width, 4); ++x) frame->data[0][x] = x % 2 ? 255 : 0;
    frame->data[1][0] = 0;
    frame->data[2][0] = 255;

    Bitmap24 ours(width, height), plain(width, height);
    for (Bitmap24* b : {&ours, &plain}) std::fill(b->Bits(), b->Bits() + b->ByteSize(), uint8_t{0x5A});
    Yuv420ToBgr(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], frame->data[2],
                frame->linesize[2], width, height, ours.Bits(), ours.Stride());
    Yuv420ToBgrPlain(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], frame->data[2],
                     frame->linesize[2], width, height, plain.Bits(), plain.Stride());
    // every byte of the bitmap, the row padding included (written by neither)
    EXPECT_TRUE(std::equal(ours.Bits(), ours.Bits() + ours.ByteSize(), plain.Bits())) << width << "x" << height;
    for (int y = 0; y < height; ++y)
      for (int x = width * 3; x < ours.Stride(); ++x) ASSERT_EQ(ours.Row(y)[x], 0x5A) << "padding";
    // within one level of the exact BT.601 values, each chroma sample serving its 2x2 block
    const auto level = [](double value) { return std::clamp(value, 0.0, 255.0); };
    double worstExact = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double l = 1.164383 * (frame->data[0][y * frame->linesize[0] + x] - 16);
        const double u = frame->data[1][y / 2 * frame->linesize[1] + x / 2] - 128.0;
        const double v = frame->data[2][y / 2 * frame->linesize[2] + x / 2] - 128.0;
        const double exact[3] = {level(l + 2.017232 * u), level(l - 0.391762 * u - 0.812968 * v), level(l + 1.596027 * v)};
        for (int c = 0; c < 3; ++c) worstExact = std::max(worstExact, std::abs(ours.Row(y)[3 * x + c] - exact[c]));
      }
    EXPECT_LT(worstExact, 1.0) << width << "x" << height;
    // The library's scaler rounds less closely: within 3 levels of ours. (At other widths it
    // leaves the last pixels of a row unwritten, or writes past the end of a small bitmap.)
    if (width % 16 == 0) {
      Bitmap24 scaler(width, height);
      SwsPtr sws(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR24, SWS_BICUBIC,
                                nullptr, nullptr, nullptr));
      ASSERT_TRUE(sws);
      uint8_t* dst[4] = {scaler.Bits()};
      const int dstStride[4] = {scaler.Stride()};
      sws_scale(sws.get(), frame->data, frame->linesize, 0, height, dst, dstStride);
      int worst = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) worst = std::max(worst, std::abs(ours.Row(y)[x] - scaler.Row(y)[x]));
      EXPECT_LE(worst, 3) << width << "x" << height;
    }
  }
}

}  // namespace
}  // namespace quadrel
