#pragma once
// Subtitles over a planar YUV 4:2:0 picture: palette bitmaps and one-colour alpha masks.
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace quadrel {

// Rewrites a bitmap subtitle's palette from ARGB to packed Y, U, V, A bytes
// (BT.601 studio range) so blending works in the picture's own colours.
void PaletteToYuva(AVSubtitleRect& rect);

// Blends one bitmap rectangle (palette already Y, U, V, A) into the picture,
// clipped and moved so that it fits inside.
void BlendSubtitleRect(AVFrame& picture, const AVSubtitleRect& rect);

// Blends a w x h alpha mask at (x, y) in one colour, 0xRRGGBBTT with TT its
// transparency (0 opaque); the parts outside the picture are cut off.
void BlendAlphaMask(AVFrame& picture, const uint8_t* mask, int stride, int w, int h, int x, int y, uint32_t rgba);

}  // namespace quadrel
