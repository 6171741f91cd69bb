#pragma once
// Where a picture goes on the drawing surface: the display aspect fitted inside
// the surface and centred, the rest left as letterbox.
#include <cstdint>

namespace quadrel {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRect&) const = default;
};

// aspectSetting: > 0 forces that width / height; 0 uses the picture's own aspect
// (sample aspect sarNum:sarDen, square when not above 0); < 0 fills the surface.
PictureRect FitPicture(float aspectSetting, int sarNum, int sarDen, int pictureWidth, int pictureHeight,
                       int surfaceWidth, int surfaceHeight);

}  // namespace quadrel
