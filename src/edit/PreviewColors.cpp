/*
 * Applies the effects dialog's four colour values to a preview picture, and skips both passes when
 * all four are neutral.
 */
#include "edit/PreviewColors.h"

#include "batch/JobRecord.h"
#include "edit/ColorAdjust.h"

namespace quadrel {

void AdjustPreviewColors(Bitmap24& picture, int32_t brightness, int32_t contrast, int32_t saturation,
                         int32_t exposure) {
  if (brightness == kNeutralBrightness && contrast == kNeutralContrast && saturation == kNeutralSaturation &&
      exposure == kNeutralExposure)
    return;
  AdjustColors(picture, brightness, contrast, saturation);
  // Exposure runs second, on pixels the colour table has already changed.
  AdjustExposure(picture, static_cast<float>(exposure));
}

}  // namespace quadrel
