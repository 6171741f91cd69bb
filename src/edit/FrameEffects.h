#pragma once
// Draws one job's effects into its decoded frames: brightness, contrast and
// saturation, then exposure, then each layer active at the frame's second, in
// list order. One object per job conversion: an image layer's file is read at its
// first use and kept, and a file that cannot be read is reported once and its
// layer skipped for the rest of the job.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "batch/JobRecord.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

class FrameEffects {
 public:
  using LogFn = std::function<void(const std::string& message)>;

  explicit FrameEffects(LogFn log = {});

  // pts: the frame's time in microseconds; the layers are timed in whole seconds
  // of it (truncated toward zero, so -0.5 s is second 0). Reads the job, never
  // changes it. Text layers need a QGuiApplication and are skipped (reported once)
  // without one.
  void Apply(const TlvFilesRecord& job, Bitmap24& frame, int64_t pts);

 private:
  const Bitmap24* LayerImage(const std::string& fileName);
  void ReportOnce(const std::string& key, const std::string& message);

  LogFn log_;
  std::map<std::string, std::optional<Bitmap24>> images_;  // by file name; empty when unreadable
  std::map<std::string, bool> reported_;
};

// True when the layer is drawn in the frame of the given whole second.
inline bool LayerActiveAt(const TWmRec& layer, int64_t second) {
  return layer.StartTime <= second && second <= layer.EndTime;
}

}  // namespace quadrel
