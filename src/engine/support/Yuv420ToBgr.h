#pragma once
// A fast conversion of 4:2:0 planar YUV (BT.601, limited range) into 24-bit BGR rows,
// for handing the usual decoded picture format to the frame hook. Each chroma sample
// covers its 2x2 block of pixels, as in the scaler's conversion at equal size.
#include <cstdint>

namespace quadrel {

// True when this processor runs the vector conversion (AVX2, or AVX-512 with its byte
// permutations); without it the same arithmetic runs one pixel at a time, with the same
// result but many times slower than the library's scaler.
bool FastYuv420ToBgrAvailable();

// Converts width x height pixels from the three planes into BGR rows of bgrStride bytes;
// only the first 3 * width bytes of a row are written.
void Yuv420ToBgr(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                 int width, int height, uint8_t* bgr, int bgrStride);

// The same one pixel at a time, whatever the processor (the vector code must agree with it).
void Yuv420ToBgrPlain(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                      int width, int height, uint8_t* bgr, int bgrStride);

}  // namespace quadrel
