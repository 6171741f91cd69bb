/*
 * Deinterlaces one picture from source into target without any neighbouring frame. The pixel
 * format is first checked: one grey plane or three planar YUV planes, all 8-bit, one byte per
 * sample. RGB, palette, bitstream, hardware and big-endian formats are refused, and so are formats
 * with an alpha plane. Each plane is then filtered at its own size. Even lines are copied, and odd
 * lines are rebuilt from the five lines centred on them.
 */
#include "engine/Deinterlace.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quadrel {
namespace {

bool Handled(const AVPixFmtDescriptor* desc) {
  if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                               AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BE)))
    return false;
  if (desc->nb_components != 1 && desc->nb_components != 3) return false;  // no alpha plane
  if (desc->nb_components == 3 && !(desc->flags & AV_PIX_FMT_FLAG_PLANAR)) return false;
  for (int c = 0; c < desc->nb_components; ++c)
    if (desc->comp[c].depth != 8 || desc->comp[c].step != 1 || desc->comp[c].shift != 0) return false;
  return true;
}

// One plane: the first field's lines are kept; each line of the second field is
// (-1, 4, 2, 4, -1) / 8 over the lines from two above to two below (the nearest
// line inside the picture standing in for one outside it).
void DeinterlacePlane(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int width, int height) {
  // Clamping repeats edge lines: for y = 1, rows -1 and -2 both read row 0, and past the bottom
  // the last row is read.
  auto row = [&](int y) { return src + static_cast<std::ptrdiff_t>(std::clamp(y, 0, height - 1)) * srcStride; };
  for (int y = 0; y < height; ++y) {
    uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
    // Even lines belong to the kept field; a plane of fewer than 3 lines is copied unchanged.
    if (y % 2 == 0 || height < 3) {
      std::memcpy(out, row(y), static_cast<std::size_t>(width));
      continue;
    }
    const uint8_t* a = row(y - 2);
    const uint8_t* b = row(y - 1);
    const uint8_t* c = row(y);
    const uint8_t* d = row(y + 1);
    const uint8_t* e = row(y + 2);
    for (int x = 0; x < width; ++x) {
      // The weights sum to 8 and +4 rounds the shift to nearest. With all five lines at 100:
      // -100+400+200+400-100+4 = 804, and 804>>3 = 100. With a = e = 255 and the others 0, the sum
      // is -506, which shifts to -64 and is clamped to 0.
      const int sum = -a[x] + 4 * b[x] + 2 * c[x] + 4 * d[x] - e[x] + 4;
      out[x] = static_cast<uint8_t>(std::clamp(sum >> 3, 0, 255));
    }
  }
}

}  // namespace

bool DeinterlacePicture(const AVFrame& source, AVFrame& target) {
  const auto* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source.format));
  if (!Handled(desc) || source.width <= 0 || source.height <= 0 || target.format != source.format ||
      target.width != source.width || target.height != source.height)
    return false;
  for (int plane = 0; plane < desc->nb_components; ++plane) {
    const bool chroma = plane > 0;
    // Chroma sizes round up. For example, width 721 with log2_chroma_w 1 gives 361.
    const int width = chroma ? AV_CEIL_RSHIFT(source.width, desc->log2_chroma_w) : source.width;
    const int height = chroma ? AV_CEIL_RSHIFT(source.height, desc->log2_chroma_h) : source.height;
    // Planes before this one may already be written when it returns false.
    if (!source.data[plane] || !target.data[plane]) return false;
    DeinterlacePlane(source.data[plane], source.linesize[plane], target.data[plane], target.linesize[plane], width,
                     height);
  }
  return true;
}

}  // namespace quadrel
