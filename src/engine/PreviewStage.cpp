#include "engine/PreviewStage.h"

#include "engine/FFmpegTask.h"
#include "engine/Previewer.h"
#include "engine/TaskLog.h"
#include "engine/TaskState.h"

namespace quadrel {
namespace {

void ClearFlag(TaskState& state, int flag) {
  std::lock_guard<std::mutex> lock(PreviewLock());
  state.previewFlags &= ~flag;
  if (flag == kPreviewWindowFlag) state.previewer.reset();
}

}  // namespace

// The preview lock guards the flags and the previewer, not the handlers: a handler
// that waits for the main thread must not hold it while the main thread changes flags.
void RunPreview(TCustomFFmpeg& task, const AVFrame& picture, int64_t pts) {
  TaskState& state = task.State();
  int flags;
  std::shared_ptr<TPreviewer> previewer;
  {
    std::lock_guard<std::mutex> lock(PreviewLock());
    flags = state.previewFlags;
    if (flags == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (state.figures.previewShown && now - state.figures.lastPreview <= std::chrono::milliseconds(100)) return;
    state.figures.lastPreview = now;
    state.figures.previewShown = true;
    if (!(flags & kPreviewBitmapFlag && task.OnPreviewBitmap) && (flags & kPreviewWindowFlag)) {
      if (!state.previewer) state.previewer = CreatePreviewer();
      previewer = state.previewer;
    }
  }
  const int frameNumber = state.figures.hookFrameCounter;
  if ((flags & kPreviewBitmapFlag) && task.OnPreviewBitmap) {
    if (!state.previewConverter.ToBitmap(picture, state.previewBitmap)) {
      TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
      ClearFlag(state, kPreviewBitmapFlag);
      return;
    }
    task.OnPreviewBitmap(task, state.previewBitmap, pts, frameNumber);
  } else if (previewer) {
    const bool converted = state.previewConverter.ToBitmap(picture, state.previewBitmap);
    if (!converted) TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
    if (!converted || !previewer->ShowPicture(state.previewBitmap, frameNumber, pts))
      ClearFlag(state, kPreviewWindowFlag);
  }
}

}  // namespace quadrel
