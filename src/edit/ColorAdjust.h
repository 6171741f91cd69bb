#pragma once
// The table-driven colour routines of the frame hook and the effects preview.
// Each call builds its tables once and then makes a single pass over the pixels
// with table look-ups only; the channel order does not matter to the arithmetic.
#include <cstdint>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// Brightness 0..512 (neutral 255; 256 keeps every level), contrast -100..100
// (neutral 0; the curve pivots on level 170), saturation 0..512 (neutral 255 or
// 256; 0 gives the pixel's grey mean). Changes every pixel in place. A saturation
// outside 0..512 is taken as the nearest end of that range.
void AdjustColors(Bitmap24& bitmap, int32_t brightness, int32_t contrast, int32_t saturation);

// Exposure -255..512 (neutral 0): positive values lift the levels along
// 1 - e^(-i*X/16384), negative ones push them down; level 255 never changes.
void AdjustExposure(Bitmap24& bitmap, float exposure);

}  // namespace quadrel
