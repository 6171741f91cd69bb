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

// The scaler's vector code converts 16 pixels at a time: a narrower picture would have
// it read and write past the end of the bitmap's last row, so it goes through a padded
// picture of the converter's own. (From 16 pixels on, the scaler stays inside each row.)
constexpr int kScalerBlock = 16;

void CopyRows(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int height, std::size_t rowBytes) {
  for (int y = 0; y < height; ++y)
    std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride, from + static_cast<std::ptrdiff_t>(y) * fromStride,
                rowBytes);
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
  if (frame.width < kScalerBlock) {
    AVFrame* padded = Padded(frame.width, frame.height);
    if (!padded || sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, padded->data, padded->linesize) <= 0)
      return false;
    CopyRows(padded->data[0], padded->linesize[0], bitmap.Bits(), bitmap.Stride(), frame.height, rowBytes);
    return true;
  }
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
  if (frame.width < kScalerBlock) {
    AVFrame* padded = Padded(frame.width, frame.height);
    if (!padded) return false;
    CopyRows(bitmap.Bits(), bitmap.Stride(), padded->data[0], padded->linesize[0], frame.height, rowBytes);
    src[0] = padded->data[0];
    srcStride[0] = padded->linesize[0];
  }
  return sws_scale(scaler, src, srcStride, 0, frame.height, frame.data, frame.linesize) > 0;
}

AVFrame* FrameBitmapConverter::Padded(int width, int height) {
  if (padded_ && padded_->width == width && padded_->height == height) return padded_.get();
  padded_ = MakeFrame();
  padded_->format = AV_PIX_FMT_BGR24;
  padded_->width = width;
  padded_->height = height;
  if (av_frame_get_buffer(padded_.get(), 64) < 0) {  // rows of 64 bytes at least: one block of the scaler
    padded_.reset();
    return nullptr;
  }
  return padded_.get();
}

}  // namespace quadrel
