#pragma once
// Pixel conversions between decoded pictures and 24-bit bitmaps, with a cached scaler.
#include "engine/support/Bitmap24.h"
#include "player/FFmpegHandles.h"
#include "player/PictureFit.h"

namespace quadrel {

class PictureConverter {
 public:
  // The whole picture into the bitmap at the picture's size. False when no scaler can be made.
  bool ToBitmap(const AVFrame& picture, Bitmap24& bitmap);
  // The bitmap back into a writable picture of the same size and pixel format.
  bool FromBitmap(const Bitmap24& bitmap, AVFrame& picture);
  // The picture scaled into a rectangle of the canvas; the rest of the canvas is untouched.
  bool ScaleInto(const AVFrame& picture, Bitmap24& canvas, const PictureRect& rect);
  // Makes the scaler and its memory for pictures of this size and format ahead of the first one.
  bool Prepare(int width, int height, int format, const PictureRect& rect);

 private:
  SwsPtr scaler_;
  FramePtr scratch_;  // padded BGR24 output of the scaler
};

}  // namespace quadrel
