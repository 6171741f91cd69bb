#pragma once
// Between a job record and the effects dialog's layer list: the entries a job's
// layers open as, and what Ok writes back into the job.
#include <cstdint>
#include <string>
#include <vector>

#include "batch/JobRecord.h"
#include "edit/WaterMarkEntries.h"

namespace quadrel {

// The four colour values of the "Effect" page.
struct EffectValues {
  int32_t Brightness = kNeutralBrightness;
  int32_t Contrast = kNeutralContrast;
  int32_t Saturation = kNeutralSaturation;
  int32_t Exposure = kNeutralExposure;
  bool Neutral() const {
    return Brightness == kNeutralBrightness && Contrast == kNeutralContrast && Saturation == kNeutralSaturation &&
           Exposure == kNeutralExposure;
  }
  bool operator==(const EffectValues&) const = default;
};

// Rounds to the nearest whole number, halves to even (2.5 gives 2, 3.5 gives 4),
// kept inside the 32-bit range.
int32_t RoundHalfEven(double value);

// The entry a stored layer opens as, and where its on-screen layer goes: a text
// layer at its stored rectangle, an image layer at its stored place and size.
TWmItemRec EntryOfLayer(const TWmRec& layer);
LayerPlacement PlacementOfLayer(const TWmRec& layer);

// What Ok writes: the job's layer list made as long as the entry list (records
// already there are reused, so a field the entry's kind does not set keeps its
// value; records beyond the list are dropped), each filled from its entry and its
// on-screen layer (rounded halves to even), then the colour values and the two
// process flags. placements[i] belongs to entries[i].
void StoreWaterMark(const std::vector<TWmItemRec>& entries, const std::vector<LayerPlacement>& placements,
                    const EffectValues& effects, bool processText, bool processImage, TlvFilesRecord& job);

}  // namespace quadrel
