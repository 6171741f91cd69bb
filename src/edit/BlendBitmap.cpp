#include "edit/BlendBitmap.h"

#include <algorithm>

namespace quadrel {

void BlendBitmap(Bitmap24& dest, const Bitmap24& source, int32_t x, int32_t y, int32_t opacity) {
  // The visible part of the source, in destination coordinates (64-bit: x + width
  // must not overflow for positions near the ends of the 32-bit range).
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + source.Width(), dest.Width());
  const int64_t bottom = std::min<int64_t>(int64_t{y} + source.Height(), dest.Height());
  if (right <= left || bottom <= top) return;

  const unsigned alpha = static_cast<unsigned>(std::clamp(opacity, 0, 255));
  if (alpha == 0) return;
  const unsigned keep = 256 - alpha;
  const int bytes = static_cast<int>(right - left) * 3;
  const int sourceColumn = static_cast<int>(left - x);
  for (int64_t row = top; row < bottom; ++row) {
    uint8_t* d = dest.Row(static_cast<int>(row)) + left * 3;
    const uint8_t* s = source.Row(static_cast<int>(row - y)) + sourceColumn * 3;
    for (int i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>((keep * d[i] + alpha * s[i]) >> 8);
  }
}

}  // namespace quadrel
