#pragma once
// The effects dialog's still and playing preview of the four colour values.
#include <cstdint>

#include "engine/support/Bitmap24.h"

namespace quadrel {

// When any value differs from its neutral one (brightness 255, contrast 0,
// saturation 255, exposure 0), runs AdjustColors with all three colour values and
// then AdjustExposure, both always; otherwise leaves the picture alone. So with
// only the exposure changed the preview also passes through the brightness table
// at 255 (one level darker above level 1), which the conversion does not.
void AdjustPreviewColors(Bitmap24& picture, int32_t brightness, int32_t contrast, int32_t saturation,
                         int32_t exposure);

}  // namespace quadrel
