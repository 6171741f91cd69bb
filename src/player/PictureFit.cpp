/*
 * Works out where a picture sits on a surface. It picks a display aspect from the setting, the
 * sample aspect or the surface, fits the picture and centres it.
 */
#include "player/PictureFit.h"

#include <cmath>

namespace quadrel {

PictureRect FitPicture(float aspectSetting, int sarNum, int sarDen, int pictureWidth, int pictureHeight,
                       int surfaceWidth, int surfaceHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return {};
  double aspect;
  if (aspectSetting < 0) {
    aspect = static_cast<double>(surfaceWidth) / surfaceHeight;
  } else if (aspectSetting > 0) {
    aspect = aspectSetting;
  } else {
    const double sar = (sarNum > 0 && sarDen > 0) ? static_cast<double>(sarNum) / sarDen : 1.0;
    aspect = sar * pictureWidth / pictureHeight;
  }
  int height = surfaceHeight;
  // Fits by height first, then by width, and & ~1 keeps both sizes even. E.g. an 800x600 surface
  // at aspect 16/9 gives 1066 > 800, so the picture is 800 wide and lrint(450) = 450 high, at (0,
  // 75).
  int width = static_cast<int>(std::lrint(height * aspect)) & ~1;
  if (width > surfaceWidth) {
    width = surfaceWidth;
    height = static_cast<int>(std::lrint(width / aspect)) & ~1;
  }
  return PictureRect{(surfaceWidth - width) / 2, (surfaceHeight - height) / 2, width, height};
}

}  // namespace quadrel
