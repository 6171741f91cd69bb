#pragma once
// Blends one 24-bit bitmap onto another: used for every watermark layer.
#include <cstdint>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// Blends source onto dest with the source's top-left corner at (x, y) of dest:
// each channel becomes ((256 - opacity) * d + opacity * s) div 256, so opacity 0
// leaves dest as it is and a pixel blended onto itself keeps its value. Opacity 255
// is not a copy (255 over 0 gives 254). The source is cut at all four edges of
// dest: a layer partly outside draws its visible part, one wholly outside draws
// nothing. An opacity outside 0..255 is taken as the nearest end of that range.
void BlendBitmap(Bitmap24& dest, const Bitmap24& source, int32_t x, int32_t y, int32_t opacity);

}  // namespace quadrel
