#include "batch/LetterboxPad.h"

#include <cmath>

namespace quadrel {

namespace {

// Nearest integer, halves to even.
long long RoundEven(double v) { return std::llrint(v); }

}  // namespace

LetterboxBars ComputeLetterboxBars(int sw, int sh, int w, int h) {
  LetterboxBars bars;
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return bars;
  const double rw = static_cast<double>(sw) / w;
  const double rh = static_cast<double>(sh) / h;

  // Bars above and below: the source height at ratio r, centred in H.
  auto vertical = [&](double r) {
    const long long n = RoundEven(sh / r) / 2;
    bars.Top = bars.Bottom = static_cast<int>(((h - 2 * n) / 4) * 2);
  };
  // Bars left and right: the source width at ratio r, centred in W.
  auto horizontal = [&](double r) {
    const long long n = RoundEven(sw / r) / 2;
    bars.Left = bars.Right = static_cast<int>(((w - 2 * n) / 4) * 2);
  };
  auto onlyVertical = [&](double r) {
    bars = {};
    vertical(r);
  };
  auto onlyHorizontal = [&](double r) {
    bars = {};
    horizontal(r);
  };

  // Each case that applies replaces the bars of an earlier one.
  if (w <= sw && h >= sh) onlyVertical(rw);
  if (w >= sw && h <= sh) onlyHorizontal(rh);
  if (w >= sw && h >= sh) {
    if (rw > rh) {
      onlyVertical(rw);
    } else if (rw < rh) {
      onlyHorizontal(rh);
    } else {
      bars = {};
      vertical(rw);
      horizontal(rh);
    }
  }
  if (w <= sw && h <= sh) {
    if (rw > rh) {
      onlyVertical(rw);
    } else {
      onlyHorizontal(rh);
    }
  }
  if (w == sw && h == sh) bars = {};
  return bars;
}

CentrePad ComputeCentrePad(int sw, int sh, int w, int h) {
  CentrePad pad{sw, sh, 0, 0};
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return pad;
  const long long lhs = 1LL * sw * h;
  const long long rhs = 1LL * sh * w;
  if (lhs > rhs)  // wider than the target: bars above and below
    pad.Height = static_cast<int>(std::llround(1.0 * sw * h / w));
  else if (lhs < rhs)  // narrower: bars left and right
    pad.Width = static_cast<int>(std::llround(1.0 * sh * w / h));
  pad.Width += pad.Width % 2;
  pad.Height += pad.Height % 2;
  pad.X = (pad.Width - sw) / 2 / 2 * 2;
  pad.Y = (pad.Height - sh) / 2 / 2 * 2;
  return pad;
}

}  // namespace quadrel
