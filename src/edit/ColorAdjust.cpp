#include "edit/ColorAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "edit/ByteTable.h"
#include "edit/SaturationPass.h"

namespace quadrel {
namespace {

using LevelTable = ByteTable;

uint8_t ClampLevel(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// Rounds to the nearest integer, halves to even (the default floating-point rounding
// mode). Values beyond 2^53 in size, which only absurd contrast or exposure values
// give, are held there so the conversion stays defined; every use clamps to 0..255.
int64_t RoundHalfEven(double v) {
  constexpr double kLimit = 9007199254740992.0;
  return static_cast<int64_t>(std::nearbyint(std::clamp(v, -kLimit, kLimit)));
}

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

}  // namespace

void AdjustColors(Bitmap24& bitmap, int32_t brightness, int32_t contrast, int32_t saturation) {
  const LevelTable levels = LevelTableFor(brightness, contrast);
  const SaturationPass pass(saturation, levels);
  if (pass.Identity()) {  // saturation 255 or 256: only the level table is left
    ApplyLevelTable(bitmap, levels);
    return;
  }
  for (int y = 0; y < bitmap.Height(); ++y) pass.Run(bitmap.Row(y), static_cast<std::size_t>(bitmap.Width()));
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
