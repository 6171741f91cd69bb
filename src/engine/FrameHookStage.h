#pragma once
// What every decoded picture goes through before the outputs: the frame counter,
// deinterlacing, the application's frame hook (the picture as a 24-bit bitmap, handed over and taken
// back) and the task's video hook plug-ins.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/support/AVHandles.h"
#include "engine/support/Bitmap24.h"
#include "engine/support/FrameBitmap.h"

namespace quadrel {

class VideoHook;

class FrameHookStage {
 public:
  // The application's frame hook: the picture as a bitmap at the decoded size; set
  // update false to keep the picture, stopHook true to disconnect the hook. pts in
  // microseconds; frameNumber counts the decoded pictures from 1.
  using Hook = std::function<void(Bitmap24& bitmap, bool& stopHook, bool& update, int64_t pts, int frameNumber)>;

  // Returns the picture the outputs get: decoded itself, or one of the stage's
  // pictures holding what the hooks drew. pts in microseconds. With deinterlace,
  // the hooks get the deinterlaced picture. hook: the application's frame hook while
  // it is connected, else null; plugins: the task's video hook plug-ins. Sets
  // disconnect when the hook failed or asked to stop: the caller then drops the
  // hook and the plug-ins.
  AVFrame* Process(AVFrame* decoded, int64_t pts, bool deinterlace, const Hook* hook,
                   const std::vector<std::shared_ptr<VideoHook>>& plugins, bool& disconnect);

  // The decoded pictures seen so far: the frame number of the last one.
  int PictureCount() const { return pictureCount_; }

 private:
  AVFrame* Picture(const AVFrame& decoded);
  AVFrame* RunHook(const Hook& hook, AVFrame* decoded, int64_t pts, bool& disconnect);

  int pictureCount_ = 0;
  FrameBitmapConverter converter_;
  Bitmap24 bitmap_;
  std::vector<FramePtr> pictures_;  // pictures the hooks wrote (reused once no encoder holds them)
};

}  // namespace quadrel
