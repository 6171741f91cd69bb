#pragma once
// A fast conversion of 24-bit BGR rows into 4:2:0 planar YUV (BT.601, limited range),
// for taking the frame hook's bitmap back into the usual decoded picture format.
#include <cstdint>

namespace quadrel {

// True when this processor runs the fast conversion (SSSE3; AVX2, and AVX-512 with its
// byte permutations and 16-bit multiply-accumulate, where present, with the same result).
bool FastBgrToYuv420Available();

// Converts width x height BGR pixels (rows of bgrStride bytes) into the three planes.
// Chroma is the mean of each 2x2 block; an odd last column or row uses what exists.
void BgrToYuv420(const uint8_t* bgr, int bgrStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                 int uStride, uint8_t* v, int vStride);

// The same one pixel at a time, whatever the processor (the vector code must agree with it).
void BgrToYuv420Plain(const uint8_t* bgr, int bgrStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                      int uStride, uint8_t* v, int vStride);

}  // namespace quadrel
