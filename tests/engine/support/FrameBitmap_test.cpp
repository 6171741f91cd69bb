// Pictures of many widths to a bitmap and back: narrow ones too, which the library's
// scaler converts in blocks wider than the bitmap's rows, and 4:2:0 at any width
// where our own conversion runs.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/support/FrameBitmap.h"
#include "engine/support/Yuv420ToBgr.h"

namespace quadrel {
namespace {

FramePtr Picture(AVPixelFormat format, int width, int height, uint8_t value) {
  FramePtr frame = MakeFrame();
  frame->format = format;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 64) < 0) return nullptr;
  for (int p = 0; p < 4 && frame->data[p]; ++p)
    std::fill(frame->data[p], frame->data[p] + frame->linesize[p] * ((height + 1) & ~1), value);
  return frame;
}

TEST(FrameBitmap, NarrowPicturesAndAny420WidthFillTheWholeBitmapAndComeBack) {
  for (const AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_NV12}) {
    const bool ours = format == AV_PIX_FMT_YUV420P && FastYuv420ToBgrAvailable();
    for (int width = 1; width <= (ours ? 40 : 16); ++width) {
      for (const int height : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(format) << " " << width << "x" << height);
        FramePtr source = Picture(format, width, height, 128);
        FramePtr back = Picture(format, width, height, 0);
        ASSERT_TRUE(source && back);
        // mid grey: Y 128 is 130 in full range
        FrameBitmapConverter converter;
        Bitmap24 bitmap(width, height);
        std::fill(bitmap.Bits(), bitmap.Bits() + bitmap.ByteSize(), uint8_t{7});
        ASSERT_TRUE(converter.ToBitmap(*source, bitmap));
        ASSERT_EQ(bitmap.Width(), width);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width * 3; ++x) ASSERT_NEAR(bitmap.Row(y)[x], 130, 2) << "at byte " << x << ", row " << y;
        ASSERT_TRUE(converter.FromBitmap(bitmap, *back));
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) ASSERT_NEAR(back->data[0][y * back->linesize[0] + x], 128, 1);
      }
    }
  }
}

}  // namespace
}  // namespace quadrel
