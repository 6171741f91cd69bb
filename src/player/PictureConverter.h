#pragma once
// Decoded pictures scaled onto a 24-bit canvas for the display, with a cached scaler.
// The frame hook and snapshots convert with FrameBitmapConverter; a 4:2:0 picture shown
// at its own size goes through the same conversion, so both show the same pixels.
#include "engine/support/Bitmap24.h"
#include "engine/support/AVHandles.h"
#include "player/PictureFit.h"

namespace quadrel {

class PictureConverter {
 public:
  // The picture scaled into a rectangle of the canvas; the rest of the canvas is untouched.
  bool ScaleInto(const AVFrame& picture, Bitmap24& canvas, const PictureRect& rect);
  // Makes the scaler and its memory for pictures of this size and format ahead of the first one.
  bool Prepare(int width, int height, int format, const PictureRect& rect);

 private:
  SwsPtr scaler_;
  FramePtr scratch_;  // padded BGR24 output of the scaler
};

}  // namespace quadrel
