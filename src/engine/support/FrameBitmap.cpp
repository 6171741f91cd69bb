#include "engine/support/FrameBitmap.h"

#include <cstring>

#include "engine/support/BgrToYuv420.h"
#include "engine/support/Yuv420ToBgr.h"

namespace quadrel {
namespace {

// Rebuilds cache unless it already converts (sw x sh, sf) -> (dw x dh, df).
SwsContext* CachedScaler(SwsPtr& cache, int width, int height, AVPixelFormat from, AVPixelFormat to) {
  SwsContext* context = sws_getCachedContext(cache.release(), width, height, from, width, height, to,
                                             SWS_BICUBIC, nullptr, nullptr, nullptr);
  cache.reset(context);
  return context;
}

bool IsDirectCopy(const AVFrame& frame, const Bitmap24& bitmap) {
  return frame.format == AV_PIX_FMT_BGR24 && frame.width % 2 == 0 && frame.height % 2 == 0 &&
         frame.linesize[0] == bitmap.Stride();
}

}  // namespace

bool FrameBitmapConverter::ToBitmap(const AVFrame& frame, Bitmap24& bitmap) {
  bitmap.Resize(frame.width, frame.height);
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 3;
  if (frame.format == AV_PIX_FMT_BGR24) {
    // Whole-row copies; the direct case and an odd-sized BGR frame differ only in stride.
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(bitmap.Row(y), frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0],
                  IsDirectCopy(frame, bitmap) ? static_cast<std::size_t>(bitmap.Stride()) : rowBytes);
    return true;
  }
  if (frame.format == AV_PIX_FMT_YUV420P && FastYuv420ToBgrAvailable()) {
    // the usual decoded format has a conversion of its own, faster than the scaler's
    Yuv420ToBgr(frame.data[0], frame.linesize[0], frame.data[1], frame.linesize[1], frame.data[2], frame.linesize[2],
                frame.width, frame.height, bitmap.Bits(), bitmap.Stride());
    return true;
  }
  SwsContext* scaler = CachedScaler(toRgb_, frame.width, frame.height,
                                    static_cast<AVPixelFormat>(frame.format), AV_PIX_FMT_BGR24);
  if (!scaler) return false;
  uint8_t* dst[4] = {bitmap.Bits(), nullptr, nullptr, nullptr};
  int dstStride[4] = {bitmap.Stride(), 0, 0, 0};
  return sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, dst, dstStride) > 0;
}

bool FrameBitmapConverter::FromBitmap(const Bitmap24& bitmap, AVFrame& frame) {
  if (bitmap.Width() != frame.width || bitmap.Height() != frame.height) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 3;
  if (frame.format == AV_PIX_FMT_BGR24) {
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0], bitmap.Row(y), rowBytes);
    return true;
  }
  if (frame.format == AV_PIX_FMT_YUV420P && FastBgrToYuv420Available()) {
    // the usual decoded format has a conversion of its own, several times the scaler's speed
    BgrToYuv420(bitmap.Bits(), bitmap.Stride(), frame.width, frame.height, frame.data[0], frame.linesize[0],
                frame.data[1], frame.linesize[1], frame.data[2], frame.linesize[2]);
    return true;
  }
  SwsContext* scaler = CachedScaler(fromRgb_, frame.width, frame.height, AV_PIX_FMT_BGR24,
                                    static_cast<AVPixelFormat>(frame.format));
  if (!scaler) return false;
  const uint8_t* src[4] = {bitmap.Bits(), nullptr, nullptr, nullptr};
  int srcStride[4] = {bitmap.Stride(), 0, 0, 0};
  return sws_scale(scaler, src, srcStride, 0, frame.height, frame.data, frame.linesize) > 0;
}

}  // namespace quadrel
