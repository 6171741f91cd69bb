#pragma once
// The conversion preview: at most one picture per 100 ms, as a bitmap event and/or in
// the task's preview window.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/support/AVHandles.h"
#include "engine/support/FrameBitmap.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

class TPreviewer;

// One task's preview: its flags (set from any thread) and what the running thread
// needs to show pictures. The lock is the task's own and is never held while a
// previewer is made, shown to or freed, since a previewer with a window waits for
// the main thread.
class PreviewStage {
 public:
  // The task's preview bitmap event: the picture, its time in microseconds and its number.
  using BitmapSink = std::function<void(Bitmap24& bitmap, int64_t pts, int frameNumber)>;

  void SetFlags(int flags);
  int Flags() const;
  // Frees the previewer (at the end of the run).
  void Close();

  // Offers an encoded picture (time in microseconds) to the preview; running thread.
  // sink: the task's bitmap event, empty when the task has none.
  void Offer(const AVFrame& picture, int64_t pts, int frameNumber, const BitmapSink& sink);

 private:
  void ClearFlag(int flag);

  mutable std::mutex lock_;
  int flags_ = 0;                          // guarded by lock_
  std::shared_ptr<TPreviewer> previewer_;  // guarded by lock_; Offer holds a copy while showing
  // running thread only
  std::chrono::steady_clock::time_point lastShown_{};
  bool shown_ = false;
  FrameBitmapConverter converter_;
  Bitmap24 bitmap_;
};

}  // namespace quadrel
