#pragma once
// The black bars that fit a source picture into a target frame without
// distorting it (letterbox zoom).
namespace quadrel {

struct LetterboxBars {
  int Top = 0;
  int Bottom = 0;
  int Left = 0;
  int Right = 0;
  bool operator==(const LetterboxBars&) const = default;
};

// Source SW x SH into target W x H. Bars are even; the picture inside them is
// (W - Left - Right) x (H - Top - Bottom). Sizes of 0 or less give no bars.
LetterboxBars ComputeLetterboxBars(int sourceWidth, int sourceHeight, int width, int height);

}  // namespace quadrel
