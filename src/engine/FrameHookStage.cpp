#include "engine/FrameHookStage.h"

#include <exception>

#include "engine/Deinterlace.h"
#include "engine/FFmpegTask.h"
#include "engine/TaskLog.h"
#include "engine/TaskState.h"
#include "engine/support/VideoHook.h"

namespace quadrel {
namespace {

// A writable picture for the hook's result, of the decoded picture's size and format.
// Encoders may still hold earlier ones, so a few are kept and one nobody holds is
// reused: no allocation and no copy per frame once the run has settled.
AVFrame* HookPicture(TaskState& state, const AVFrame& decoded) {
  constexpr std::size_t kMostPictures = 8;
  AVFrame* picture = nullptr;
  for (FramePtr& frame : state.hookFrames) {
    const bool sameShape =
        frame->width == decoded.width && frame->height == decoded.height && frame->format == decoded.format;
    if (sameShape && frame.get() != &decoded && av_frame_is_writable(frame.get())) {  // never the picture itself
      picture = frame.get();
      break;
    }
  }
  if (!picture) {
    if (state.hookFrames.size() >= kMostPictures) state.hookFrames.erase(state.hookFrames.begin());
    state.hookFrames.push_back(MakeFrame());
    picture = state.hookFrames.back().get();
    picture->width = decoded.width;
    picture->height = decoded.height;
    picture->format = decoded.format;
    if (av_frame_get_buffer(picture, 0) < 0) {
      TaskLog(TaskLogLevel::Error, "hook buf malloc error.");
      state.hookFrames.pop_back();
      return nullptr;
    }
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

AVFrame* PreprocessPicture(TCustomFFmpeg& task, AVFrame* decoded, int64_t pts, bool deinterlace) {
  TaskState& state = task.State();
  ++state.figures.hookFrameCounter;
  bool ownPicture = false;
  if (deinterlace) {
    // Before the hooks, so that what they draw is not deinterlaced.
    if (AVFrame* picture = HookPicture(state, *decoded)) {
      if (DeinterlacePicture(*decoded, *picture)) {
        decoded = picture;
        ownPicture = true;
      } else {
        TaskLog(TaskLogLevel::Error, "Deinterlacing failed.");
      }
    }
  }
  if (task.HookConnected()) return RunFrameHook(task, decoded, pts);
  if (!state.settings.videoHooks.empty()) {
    AVFrame* picture = ownPicture ? decoded : HookPicture(state, *decoded);
    if (!picture) return decoded;
    if (!ownPicture) av_frame_copy(picture, decoded);
    for (const auto& hook : state.settings.videoHooks)
      hook->Process(picture, picture->format, picture->width, picture->height, pts);
    return picture;
  }
  return decoded;
}

}  // namespace quadrel
