#include "edit/ColorAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "edit/ByteTable.h"

namespace quadrel {
namespace {

using LevelTable = ByteTable;

uint8_t ClampLevel(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// Rounds to the nearest integer, halves to even (the default floating-point rounding mode).
int64_t RoundHalfEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

LevelTable ContrastTable(int32_t contrast) {
  if (contrast == 100) contrast = 99;
  // The two branches use different constants on purpose: the flattening side keeps
  // the rounded 0.015708, so contrast -100 gives a factor of about -0.0000037.
  const double k = contrast > 0 ? 1.0 / std::cos(contrast * 0.015707963267948966)
                                 : std::cos(contrast * 0.015708);
  LevelTable table{};
  for (int i = 0; i < 256; ++i) table[i] = ClampLevel(RoundHalfEven((i - 170) * k + 170));
  return table;
}

// The brightness gain followed by the contrast curve, as one table.
LevelTable LevelTableFor(int32_t brightness, int32_t contrast) {
  const LevelTable contrastTable = ContrastTable(contrast);
  LevelTable table{};
  for (int j = 0; j < 256; ++j) {
    const int64_t u = static_cast<int64_t>(j - 1) * brightness + 256;
    table[j] = contrastTable[ClampLevel(u / 256)];
  }
  return table;
}

// One pass over the whole pixel buffer; the padding bytes at the row ends carry
// no picture, so mapping them too costs nothing and keeps the loop flat.
void ApplyLevelTable(Bitmap24& bitmap, const LevelTable& table) { MapBytes(bitmap.Bits(), bitmap.ByteSize(), table); }

// The saturation step moves a channel v of a pixel whose channels sum to n to
// x = G[n] + W[v], clamped to 0..255, and the level table then maps x. With the
// saturation limited to 0..512, W lies in 0..512 and G in -257..255, so x lies in
// -257..767; the clamp is folded into a level table widened to that range.
constexpr int kLowest = -257;
constexpr int kWideSize = 767 - kLowest + 1;

struct SaturationTables {
  std::array<uint16_t, 256> weight{};   // W[i] = ((i + 1) * S) div 256
  std::array<int16_t, 768> greyOffset{};  // G[n] = (n div 3) - W[n div 3], shifted by -kLowest
  bool identity = true;                 // W[i] = i and G = 0: the channel stays as it is
};

SaturationTables SaturationTablesFor(int32_t saturation) {
  SaturationTables t;
  for (int i = 0; i < 256; ++i) {
    t.weight[i] = static_cast<uint16_t>(((i + 1) * saturation) / 256);
    if (t.weight[i] != i) t.identity = false;
  }
  for (int n = 0; n < 768; ++n) t.greyOffset[n] = static_cast<int16_t>((n / 3) - t.weight[n / 3] - kLowest);
  return t;
}

}  // namespace

void AdjustColors(Bitmap24& bitmap, int32_t brightness, int32_t contrast, int32_t saturation) {
  const LevelTable levels = LevelTableFor(brightness, contrast);
  const SaturationTables sat = SaturationTablesFor(std::clamp(saturation, 0, 512));
  if (sat.identity) {  // saturation 255 or 256: x = v, so only the level table is left
    ApplyLevelTable(bitmap, levels);
    return;
  }
  std::array<uint8_t, kWideSize> wide{};
  for (int x = 0; x < kWideSize; ++x) wide[x] = levels[std::clamp(x + kLowest, 0, 255)];

  const int width = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* p = bitmap.Row(y);
    for (int i = 0; i < width; ++i, p += 3) {
      const uint8_t b = p[0], g = p[1], r = p[2];
      const int grey = sat.greyOffset[b + g + r];
      p[0] = wide[grey + sat.weight[b]];
      p[1] = wide[grey + sat.weight[g]];
      p[2] = wide[grey + sat.weight[r]];
    }
  }
}

void AdjustExposure(Bitmap24& bitmap, float exposure) {
  if (!std::isfinite(exposure)) return;
  LevelTable table{};
  for (int i = 0; i < 256; ++i) {
    const double p = (i / -128.0) * (exposure / 128.0);
    const int64_t r = RoundHalfEven((1.0 - std::exp(p)) * 256.0);
    const int64_t rest = 255 - i;
    const int64_t level = exposure >= 0 ? i + (r * rest) / 256 : i - ((-r) * rest) / 256;
    table[i] = ClampLevel(level);
  }
  ApplyLevelTable(bitmap, table);
}

}  // namespace quadrel
