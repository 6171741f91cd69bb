/*
 * Outlines a job's crop by filling four green strips, 2 pixels wide, along the inside of the kept
 * rectangle; FillGreen clips each strip to the bitmap.
 */
#include "edit/CropOutline.h"

#include <algorithm>
#include <cstdint>

namespace quadrel {
namespace {

constexpr int kLineWidth = 2;

// Fills columns [x0, x1) of rows [y0, y1) with green (red 0, green 128, blue 0), cut to the picture.
void FillGreen(Bitmap24& picture, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // Strips that start left of or above the bitmap, or reach past it, are cut to fit it.
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, picture.Width());
  y1 = std::min<int64_t>(y1, picture.Height());
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* p = picture.Row(static_cast<int>(y)) + x0 * 3;
    for (int64_t x = x0; x < x1; ++x, p += 3) {
      p[0] = 0;
      p[1] = 128;
      p[2] = 0;
    }
  }
}

}  // namespace

void DrawCropOutline(Bitmap24& picture, int32_t cropLeft, int32_t cropTop, int32_t cropRight, int32_t cropBottom) {
  if (picture.Empty()) return;
  const int64_t left = cropLeft;
  const int64_t top = cropTop;
  // Right and bottom are exclusive edges computed in 64 bits: a width of 640 with right 40 gives
  // an edge at 600.
  const int64_t right = int64_t{picture.Width()} - cropRight;
  const int64_t bottom = int64_t{picture.Height()} - cropBottom;
  // Margins that meet or cross leave no rectangle, so nothing is drawn.
  if (right <= left || bottom <= top) return;
  FillGreen(picture, left, top, right, top + kLineWidth);
  FillGreen(picture, left, bottom - kLineWidth, right, bottom);
  FillGreen(picture, left, top, left + kLineWidth, bottom);
  FillGreen(picture, right - kLineWidth, top, right, bottom);
}

}  // namespace quadrel
