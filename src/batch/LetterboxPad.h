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

// Zoom mode "center": the uncropped source padded with black bars, centred, to the
// target's shape; the padded picture is then scaled to the target. Sizes are even.
struct CentrePad {
  int Width = 0;  // of the padded picture
  int Height = 0;
  int X = 0;      // where the source sits in it
  int Y = 0;
  bool operator==(const CentrePad&) const = default;
};
CentrePad ComputeCentrePad(int sourceWidth, int sourceHeight, int width, int height);

}  // namespace quadrel
