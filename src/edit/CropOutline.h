#pragma once
// The crop margins of a job shown on a picture: a solid green line 2 pixels wide
// along the rectangle that the crop keeps.
#include <cstdint>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// The margins are the job's crop in source pixels: the rectangle runs from (left,
// top) to (width - right, height - bottom) and the line lies inside it. Only the outline is drawn, and only the
// part on the picture.
void DrawCropOutline(Bitmap24& picture, int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace quadrel
