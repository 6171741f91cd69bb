#pragma once
// Bitmap subtitles over a planar YUV 4:2:0 picture.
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

}  // namespace quadrel
