#pragma once
// Turning a decoded picture into a 24-bit BGR bitmap and back (the frame hook and the
// preview). The scalers are cached and rebuilt only when a size or format changes;
// the bitmap keeps its buffer, so a steady stream of frames allocates nothing.
#include "engine/support/AVHandles.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

class FrameBitmapConverter {
 public:
  // Fills bitmap (resized to the frame) with the frame's picture. A BGR24 frame with
  // even sizes whose line size equals the bitmap's stride is copied row by row; 4:2:0
  // goes through our own conversion where the processor has AVX2 (Yuv420ToBgr.h);
  // anything else through a bicubic scaler of equal size. False when no scaler could
  // be made.
  bool ToBitmap(const AVFrame& frame, Bitmap24& bitmap);
  // Writes the bitmap (of the frame's size) back into the frame's own planes (4:2:0 by
  // our own conversion where the processor has SSSE3, BgrToYuv420.h); the frame must
  // be writable. False when no scaler could be made.
  bool FromBitmap(const Bitmap24& bitmap, AVFrame& frame);

 private:
  // A BGR24 picture with rows padded for the scaler, for pictures narrower than its blocks.
  AVFrame* Padded(int width, int height);

  SwsPtr toRgb_;    // frame format -> BGR24
  SwsPtr fromRgb_;  // BGR24 -> frame format
  FramePtr padded_;
};

}  // namespace quadrel
