#pragma once
// What the effects dialog does to each frame its player decodes (on the player's
// decoding thread): keeps a raw copy of it for the still preview, works out which
// layers show at the frame's second, outlines the job's crop and applies the
// preview colours. Widgets are not touched here; the dialog hands the result to
// its main thread.
#include <atomic>
#include <functional>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "batch/JobRecord.h"
#include "edit/BusyFlag.h"
#include "edit/WaterMarkStore.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

class WaterMarkFramePass {
 public:
  // The entry ids and whether each one's layer shows in the frame.
  using Visibility = std::vector<std::pair<int, bool>>;

  explicit WaterMarkFramePass(const TlvFilesRecord& job);

  // Decoding thread. pts: the frame's time in microseconds.
  Visibility Run(Bitmap24& frame, int64_t pts);

  // Main thread. The start and end seconds of every entry, taken while holding Busy.
  void SetTimings(const WaterMarkEntries& entries);
  void SetEffects(const EffectValues& values);
  EffectValues Effects() const;
  // Whether the layer view shows (the layer pass runs only then).
  void SetViewVisible(bool visible) { viewVisible_ = visible; }

  // The raw copy of the last frame: false when there is none.
  bool CopyLastFrame(Bitmap24& out) const;
  void DiscardFrameCopy();

  BusyFlag& Busy() { return busy_; }
  // How the main thread waits for Busy (by default it only sleeps).
  void SetMainThreadWait(std::function<void()> wait) { mainWait_ = std::move(wait); }

 private:
  struct Timing {
    int id;
    int32_t start, end;
  };

  const int32_t cropLeft_, cropTop_, cropRight_, cropBottom_;
  std::atomic<int32_t> brightness_{kNeutralBrightness}, contrast_{kNeutralContrast},
      saturation_{kNeutralSaturation}, exposure_{kNeutralExposure};
  std::atomic<bool> viewVisible_{true};
  BusyFlag busy_;
  std::function<void()> mainWait_;  // main thread only
  std::vector<Timing> timings_;     // guarded by busy_
  mutable std::mutex copyLock_;     // guards frameCopy_, hasCopy_
  Bitmap24 frameCopy_;
  bool hasCopy_ = false;
};

}  // namespace quadrel
