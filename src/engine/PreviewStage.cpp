/*
 * Holds one task's preview flags and previewer behind a lock. On the running thread it lets
 * through at most one picture per 100 ms, converts it to a bitmap, and gives it to the bitmap sink
 * or, when there is none, to the preview window. The previewer is made, shown to and released only
 * while the lock is not held: a previewer being dropped is moved into a local shared_ptr that is
 * destroyed after the guard.
 */
#include "engine/PreviewStage.h"

#include <utility>

#include "engine/FFmpegTask.h"  // the preview flag bits
#include "engine/Previewer.h"
#include "engine/TaskLog.h"

namespace quadrel {

void PreviewStage::SetFlags(int flags) {
  // Declared before the locked block so that a dropped previewer is freed after the lock is
  // released.
  std::shared_ptr<TPreviewer> dropped;
  {
    std::lock_guard<std::mutex> lock(lock_);
    flags_ = flags;
    if (!(flags & kPreviewWindowFlag)) dropped = std::move(previewer_);
  }
}

int PreviewStage::Flags() const {
  std::lock_guard<std::mutex> lock(lock_);
  return flags_;
}

void PreviewStage::Close() {
  std::shared_ptr<TPreviewer> dropped;
  std::lock_guard<std::mutex> lock(lock_);
  dropped = std::move(previewer_);
}

void PreviewStage::ClearFlag(int flag) {
  std::shared_ptr<TPreviewer> dropped;
  std::lock_guard<std::mutex> lock(lock_);
  flags_ &= ~flag;
  if (flag == kPreviewWindowFlag) dropped = std::move(previewer_);
}

void PreviewStage::Offer(const AVFrame& picture, int64_t pts, int frameNumber, const BitmapSink& sink) {
  int flags;
  std::shared_ptr<TPreviewer> previewer;
  bool windowWanted = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    flags = flags_;
    if (flags == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // At most one picture per 100 ms: a picture that comes 80 ms after the last shown one is
    // skipped and does not move the time.
    if (shown_ && now - lastShown_ <= std::chrono::milliseconds(100)) return;
    lastShown_ = now;
    shown_ = true;
    // The window is used only when the bitmap event does not take the picture.
    windowWanted = !(flags & kPreviewBitmapFlag && sink) && (flags & kPreviewWindowFlag);
    previewer = previewer_;
  }
  if (windowWanted && !previewer) {
    // Made outside the lock. If another call installed a previewer in the meantime, or the window
    // bit was cleared, the new one is dropped after the guard.
    std::shared_ptr<TPreviewer> made = CreatePreviewer();
    std::lock_guard<std::mutex> lock(lock_);
    if (flags_ & kPreviewWindowFlag) {
      if (!previewer_) previewer_ = made;
      previewer = previewer_;
    }
  }
  if ((flags & kPreviewBitmapFlag) && sink) {
    if (!converter_.ToBitmap(picture, bitmap_)) {
      TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
      // A failed conversion turns the bitmap event off for the rest of the run.
      ClearFlag(kPreviewBitmapFlag);
      return;
    }
    sink(bitmap_, pts, frameNumber);
  } else if (previewer) {
    const bool converted = converter_.ToBitmap(picture, bitmap_);
    if (!converted) TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
    // A failed conversion or a closed window clears the window bit, which also releases the
    // stage's previewer; the local copy is reset first.
    if (!converted || !previewer->ShowPicture(bitmap_, frameNumber, pts)) {
      previewer.reset();
      ClearFlag(kPreviewWindowFlag);
    }
  }
}

}  // namespace quadrel
