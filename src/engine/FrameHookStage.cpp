#include "engine/FrameHookStage.h"

#include <exception>

#include "engine/FFmpegTask.h"
#include "engine/TaskLog.h"
#include "engine/TaskState.h"
#include "engine/support/VideoHook.h"

namespace quadrel {
namespace {

// The writable picture the hook's result goes into: same size and format as the
// decoded one; its buffer is reused unless an encoder still holds it.
AVFrame* HookPicture(TaskState& state, const AVFrame& decoded) {
  if (!state.hookFrame) state.hookFrame = MakeFrame();
  AVFrame* picture = state.hookFrame.get();
  if (picture->width != decoded.width || picture->height != decoded.height || picture->format != decoded.format) {
    av_frame_unref(picture);
    picture->width = decoded.width;
    picture->height = decoded.height;
    picture->format = decoded.format;
    if (av_frame_get_buffer(picture, 0) < 0) {
      TaskLog(TaskLogLevel::Error, "hook buf malloc error.");
      av_frame_unref(picture);
      return nullptr;
    }
  } else if (av_frame_make_writable(picture) < 0) {
    TaskLog(TaskLogLevel::Error, "hook buf malloc error.");
    return nullptr;
  }
  av_frame_copy_props(picture, &decoded);
  return picture;
}

void Disconnect(TCustomFFmpeg& task) {
  task.ConnectHook(false);
  task.State().settings.videoHooks.clear();
}

AVFrame* RunFrameHook(TCustomFFmpeg& task, AVFrame* decoded, int64_t pts) {
  TaskState& state = task.State();
  if (!state.hookConverter.ToBitmap(*decoded, state.hookBitmap)) {
    TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
    Disconnect(task);
    return decoded;
  }
  bool stopHook = false;
  bool update = true;
  if (task.OnFrameHook) {
    try {
      task.OnFrameHook(task, state.hookBitmap, stopHook, update, pts, state.figures.hookFrameCounter);
    } catch (const std::exception& e) {
      TaskLog(TaskLogLevel::Error, std::string("Error occurs OnCustomHook: ") + e.what());
      update = false;
    } catch (...) {
      TaskLog(TaskLogLevel::Error, "Error occurs OnCustomHook: unknown exception");
      update = false;
    }
  }
  AVFrame* result = decoded;
  if (update) {
    AVFrame* picture = HookPicture(state, *decoded);
    if (picture) {
      if (state.hookConverter.FromBitmap(state.hookBitmap, *picture)) {
        result = picture;
      } else {
        TaskLog(TaskLogLevel::Error, "Cannot initialize the fromRGB conversion context");
        stopHook = true;
      }
    }
  }
  if (stopHook) Disconnect(task);
  return result;
}

}  // namespace

AVFrame* PreprocessPicture(TCustomFFmpeg& task, AVFrame* decoded, int64_t pts) {
  TaskState& state = task.State();
  ++state.figures.hookFrameCounter;
  if (task.HookConnected()) return RunFrameHook(task, decoded, pts);
  if (!state.settings.videoHooks.empty()) {
    AVFrame* picture = HookPicture(state, *decoded);
    if (!picture) return decoded;
    av_frame_copy(picture, decoded);
    for (const auto& hook : state.settings.videoHooks)
      hook->Process(picture, picture->format, picture->width, picture->height, pts);
    return picture;
  }
  return decoded;
}

}  // namespace quadrel
