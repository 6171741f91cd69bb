/*
 * Runs on each decoded frame: it saves a raw copy under copyLock_, lists each entry's visibility
 * from timings taken under the busy flag, then draws the crop outline and applies the colour
 * values. The main thread sets those timings, values and view flag.
 */
#include "edit/WaterMarkFramePass.h"

#include "edit/CropOutline.h"
#include "edit/PreviewColors.h"

namespace quadrel {

WaterMarkFramePass::WaterMarkFramePass(const TlvFilesRecord& job)
    : cropLeft_(job.CropLeft), cropTop_(job.CropTop), cropRight_(job.CropRight), cropBottom_(job.CropBottom) {}

WaterMarkFramePass::Visibility WaterMarkFramePass::Run(Bitmap24& frame, int64_t pts) {
  {
    std::lock_guard<std::mutex> guard(copyLock_);
    // The copy is taken before any drawing, so the still preview gets the decoded pixels.
    frameCopy_ = frame;
    hasCopy_ = true;
  }
  Visibility shown;
  if (viewVisible_) {
    // Whole seconds, truncated; an entry shows from its start second through its end second
    // inclusive.
    const int64_t second = pts / 1000000;
    BusyHold hold(busy_);
    shown.reserve(timings_.size());
    for (const Timing& t : timings_) shown.emplace_back(t.id, t.start <= second && second <= t.end);
  }
  // The outline is drawn before the colour pass, so the colour values change it too.
  DrawCropOutline(frame, cropLeft_, cropTop_, cropRight_, cropBottom_);
  const EffectValues values = Effects();
  AdjustPreviewColors(frame, values.Brightness, values.Contrast, values.Saturation, values.Exposure);
  return shown;
}

void WaterMarkFramePass::SetTimings(const WaterMarkEntries& entries) {
  std::vector<Timing> timings;
  timings.reserve(entries.Items().size());
  for (const TWmItemRec& e : entries.Items()) timings.push_back({e.Id, e.StartTime, e.EndTime});
  // The vector is built outside the hold, so the decoding thread waits only for the move.
  BusyHold hold(busy_, mainWait_);
  timings_ = std::move(timings);
}

void WaterMarkFramePass::SetEffects(const EffectValues& values) {
  brightness_ = values.Brightness;
  contrast_ = values.Contrast;
  saturation_ = values.Saturation;
  exposure_ = values.Exposure;
}

EffectValues WaterMarkFramePass::Effects() const {
  return {brightness_.load(), contrast_.load(), saturation_.load(), exposure_.load()};
}

bool WaterMarkFramePass::CopyLastFrame(Bitmap24& out) const {
  std::lock_guard<std::mutex> guard(copyLock_);
  if (!hasCopy_) return false;
  out = frameCopy_;
  return true;
}

void WaterMarkFramePass::DiscardFrameCopy() {
  std::lock_guard<std::mutex> guard(copyLock_);
  hasCopy_ = false;
}

}  // namespace quadrel
