#include "player/PictureConverter.h"

#include <cstring>

#include "engine/support/Yuv420ToBgr.h"

namespace quadrel {
namespace {
constexpr int kScaleFlags = SWS_BICUBIC;
}

bool PictureConverter::ScaleInto(const AVFrame& picture, Bitmap24& canvas, const PictureRect& rect) {
  if (picture.width <= 0 || picture.height <= 0 || rect.width <= 0 || rect.height <= 0) return false;
  if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > canvas.Width() || rect.y + rect.height > canvas.Height())
    return false;
  if (picture.width == rect.width && picture.height == rect.height && picture.format == AV_PIX_FMT_YUV420P &&
      FastYuv420ToBgrAvailable()) {
    // At its own size the picture looks as the frame hook and snapshots get it.
    Yuv420ToBgr(picture.data[0], picture.linesize[0], picture.data[1], picture.linesize[1], picture.data[2],
                picture.linesize[2], picture.width, picture.height, canvas.Row(rect.y) + rect.x * 3, canvas.Stride());
    return true;
  }
  if (!Prepare(picture.width, picture.height, picture.format, rect)) return false;
  sws_scale(scaler_.get(), picture.data, picture.linesize, 0, picture.height, scratch_->data, scratch_->linesize);
  for (int y = 0; y < rect.height; ++y)
    std::memcpy(canvas.Row(rect.y + y) + rect.x * 3, scratch_->data[0] + y * scratch_->linesize[0],
                static_cast<size_t>(rect.width) * 3);
  return true;
}

bool PictureConverter::Prepare(int width, int height, int format, const PictureRect& rect) {
  if (width <= 0 || height <= 0 || rect.width <= 0 || rect.height <= 0) return false;
  SwsContext* ctx = sws_getCachedContext(scaler_.release(), width, height, static_cast<AVPixelFormat>(format),
                                         rect.width, rect.height, AV_PIX_FMT_BGR24, kScaleFlags, nullptr, nullptr,
                                         nullptr);
  scaler_.reset(ctx);
  if (!ctx) return false;
  // The scaler may write whole blocks past the end of a row, so it writes into a
  // padded picture of its own and only the rectangle is copied onto the canvas.
  if (!scratch_ || scratch_->width != rect.width || scratch_->height != rect.height) {
    scratch_.reset(av_frame_alloc());
    if (!scratch_) return false;
    scratch_->format = AV_PIX_FMT_BGR24;
    scratch_->width = rect.width;
    scratch_->height = rect.height;
    if (av_frame_get_buffer(scratch_.get(), 64) < 0) {
      scratch_.reset();
      return false;
    }
    // Touched now, so the first picture does not wait for the memory.
    std::memset(scratch_->data[0], 0, static_cast<size_t>(scratch_->linesize[0]) * static_cast<size_t>(rect.height));
  }
  return true;
}

}  // namespace quadrel
