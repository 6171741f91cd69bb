/*
 * Draws subtitles onto planar 4:2:0 YUV frames. PaletteToYuva first rewrites a bitmap's palette in
 * place to packed Y, U, V, A bytes, so BlendSubtitleRect needs only a lookup per pixel; it must
 * run once before blending. An alpha mask gets its single colour converted per call. Both kinds go
 * through BlendArea, which blends each luma pixel on its own and each chroma sample from the 2 x 2
 * block it covers, using the block's average alpha.
 */
#include "player/SubtitleBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quadrel {
namespace {

constexpr int kScaleBits = 10;
constexpr int kHalf = 1 << (kScaleBits - 1);
// Scales by 1024 and rounds: 0.299 * 219 / 255 ≈ 0.25679 gives 263.
int Fix(double x) { return static_cast<int>(std::lround(x * (1 << kScaleBits))); }

struct Yuva {
  uint8_t y, u, v, a;
};

// BT.601 studio range in 10-bit fixed point.
Yuva RgbToYuva(int r, int g, int b, int a) {
  // With coefficients 263, 516 and 100, white gives (879 * 255 + 512 + 16384) >> 10 = 235 and
  // black gives 16.
  const int y = (Fix(0.299 * 219 / 255) * r + Fix(0.587 * 219 / 255) * g + Fix(0.114 * 219 / 255) * b + kHalf +
                 (16 << kScaleBits)) >> kScaleBits;
  // For grey (r = g = b) the U and V coefficients sum to zero (-152 - 298 + 450, 450 - 377 - 73),
  // so both give 511 >> 10 = 0, plus 128.
  const int u = ((-Fix(0.168736 * 224 / 255) * r - Fix(0.331264 * 224 / 255) * g + Fix(0.5 * 224 / 255) * b +
                  kHalf - 1) >> kScaleBits) + 128;
  const int v = ((Fix(0.5 * 224 / 255) * r - Fix(0.418688 * 224 / 255) * g - Fix(0.081312 * 224 / 255) * b +
                  kHalf - 1) >> kScaleBits) + 128;
  return Yuva{static_cast<uint8_t>(std::clamp(y, 0, 255)), static_cast<uint8_t>(std::clamp(u, 0, 255)),
              static_cast<uint8_t>(std::clamp(v, 0, 255)), static_cast<uint8_t>(std::clamp(a, 0, 255))};
}

// Unpacks with the same shifts PaletteToYuva packed with, so the bytes line up on any byte order.
Yuva PaletteEntry(const AVSubtitleRect& rect, int index) {
  uint32_t packed;
  std::memcpy(&packed, rect.data[1] + index * 4, 4);
  return Yuva{static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16),
              static_cast<uint8_t>(packed >> 24)};
}

// ((old << s) * (255 - a) + sum * a) / (255 << s): a is the averaged alpha, sum the summed new values.
uint8_t Blend(int old, int sum, int alpha, int shift) {
  // For example, old 100, sum 200, alpha 128 and shift 0 give (12700 + 25600) / 255 = 150.
  return static_cast<uint8_t>(((old << shift) * (255 - alpha) + sum * alpha) / (255 << shift));
}

// Blends a w x h area at (x0, y0), which lies inside the picture, taking each pixel's
// colour from pixelAt(x, y) (coordinates within the area).
template <class PixelAt>
void BlendArea(AVFrame& picture, int x0, int y0, int w, int h, PixelAt pixelAt) {
  for (int y = 0; y < h; ++y) {
    // Luma is at full resolution: each area pixel is blended with its own alpha.
    uint8_t* luma = picture.data[0] + (y0 + y) * picture.linesize[0] + x0;
    for (int x = 0; x < w; ++x) {
      const Yuva c = pixelAt(x, y);
      luma[x] = Blend(luma[x], c.y, c.a, 0);
    }
  }
  // One chroma sample per 2 x 2 block: the block's averaged alpha and summed chroma.
  for (int cy = y0 / 2; cy <= (y0 + h - 1) / 2; ++cy) {
    for (int cx = x0 / 2; cx <= (x0 + w - 1) / 2; ++cx) {
      int count = 0, alphaSum = 0, uSum = 0, vSum = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int px = cx * 2 + dx - x0, py = cy * 2 + dy - y0;
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          const Yuva c = pixelAt(px, py);
          ++count;
          alphaSum += c.a;
          uSum += c.u;
          vSum += c.v;
        }
      }
      // An area covers 4, 2 (odd edge) or 1 (odd corner) pixels of a block.
      const int shift = count == 4 ? 2 : count == 2 ? 1 : 0;
      const int alpha = alphaSum >> shift;
      // A fully transparent block keeps its chroma.
      if (alpha == 0) continue;
      uint8_t* u = picture.data[1] + cy * picture.linesize[1] + cx;
      uint8_t* v = picture.data[2] + cy * picture.linesize[2] + cx;
      *u = Blend(*u, uSum, alpha, shift);
      *v = Blend(*v, vSum, alpha, shift);
    }
  }
}

}  // namespace

void PaletteToYuva(AVSubtitleRect& rect) {
  // Converts in place, so each palette must pass through only once. Rects that are not bitmaps or
  // have no palette are skipped, and at most 256 entries are read.
  if (rect.type != SUBTITLE_BITMAP || !rect.data[1]) return;
  for (int i = 0; i < rect.nb_colors && i < 256; ++i) {
    uint32_t argb;
    std::memcpy(&argb, rect.data[1] + i * 4, 4);
    // ARGB: alpha in the top byte, then red, green and blue.
    const Yuva c = RgbToYuva(static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                             static_cast<int>(argb & 0xff), static_cast<int>(argb >> 24));
    const uint32_t packed = static_cast<uint32_t>(c.y) | (static_cast<uint32_t>(c.u) << 8) |
                            (static_cast<uint32_t>(c.v) << 16) | (static_cast<uint32_t>(c.a) << 24);
    std::memcpy(rect.data[1] + i * 4, &packed, 4);
  }
}

void BlendSubtitleRect(AVFrame& picture, const AVSubtitleRect& rect) {
  if (rect.type != SUBTITLE_BITMAP || !rect.data[0] || !rect.data[1]) return;
  const int pw = picture.width, ph = picture.height;
  // A rect larger than the picture is cut to the picture's size and then moved inside: a 200-wide
  // rect at x = 700 in a 720-wide picture is drawn at x = 520.
  const int w = std::min(rect.w, pw), h = std::min(rect.h, ph);
  if (w <= 0 || h <= 0) return;
  const int x0 = std::clamp(rect.x, 0, pw - w), y0 = std::clamp(rect.y, 0, ph - h);
  BlendArea(picture, x0, y0, w, h,
            [&](int x, int y) { return PaletteEntry(rect, rect.data[0][y * rect.linesize[0] + x]); });
}

void BlendAlphaMask(AVFrame& picture, const uint8_t* mask, int stride, int w, int h, int x, int y, uint32_t rgba) {
  if (!mask || w <= 0 || h <= 0) return;
  // The parts outside the picture are cut off.
  const int left = std::max(0, -x), top = std::max(0, -y);
  const int right = std::min(w, picture.width - x), bottom = std::min(h, picture.height - y);
  if (left >= right || top >= bottom) return;
  // TT 0 gives full opacity 255; TT 255 draws nothing.
  const int opacity = 255 - static_cast<int>(rgba & 0xff);
  if (opacity == 0) return;
  const Yuva colour = RgbToYuva(static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xff),
                                static_cast<int>((rgba >> 8) & 0xff), 255);
  BlendArea(picture, x + left, y + top, right - left, bottom - top, [&](int px, int py) {
    Yuva c = colour;
    // Each pixel's alpha is the mask scaled by the opacity and rounded: mask 255 with opacity 128
    // gives (32640 + 127) / 255 = 128.
    c.a = static_cast<uint8_t>((mask[(top + py) * stride + left + px] * opacity + 127) / 255);
    return c;
  });
}

}  // namespace quadrel
