#include "engine/PreviewStage.h"

#include "engine/FFmpegTask.h"
#include "engine/Previewer.h"
#include "engine/TaskLog.h"
#include "engine/TaskState.h"

namespace quadrel {

void RunPreview(TCustomFFmpeg& task, const AVFrame& picture, int64_t pts) {
  TaskState& state = task.State();
  std::lock_guard<std::mutex> lock(PreviewLock());
  int& flags = state.previewFlags;
  if (flags == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (state.figures.previewShown && now - state.figures.lastPreview <= std::chrono::milliseconds(100)) return;
  state.figures.lastPreview = now;
  state.figures.previewShown = true;
  const int frameNumber = state.figures.hookFrameCounter;
  if ((flags & kPreviewBitmapFlag) && task.OnPreviewBitmap) {
    if (!state.previewConverter.ToBitmap(picture, state.previewBitmap)) {
      TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
      flags &= ~kPreviewBitmapFlag;
      return;
    }
    task.OnPreviewBitmap(task, state.previewBitmap, pts, frameNumber);
  } else if (flags & kPreviewWindowFlag) {
    if (!state.previewer) state.previewer = CreatePreviewer();
    const bool converted = state.previewConverter.ToBitmap(picture, state.previewBitmap);
    if (!converted || !state.previewer->ShowPicture(state.previewBitmap, frameNumber, pts)) {
      if (!converted) TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
      flags &= ~kPreviewWindowFlag;
      state.previewer.reset();
    }
  }
}

}  // namespace quadrel
