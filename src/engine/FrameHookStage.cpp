/*
 * Turns each decoded picture into the one the outputs get. It counts the picture and may
 * deinterlace it into a pooled picture. Then it either hands the picture as a bitmap to the
 * application's hook and converts the result back, or copies it into a pooled picture that the
 * plug-ins draw on in turn. Both paths share the pool of writable pictures in pictures_. A
 * connected hook returns before the plug-ins, so they do not run while it is connected.
 */
#include "engine/FrameHookStage.h"

#include <exception>

#include "engine/Deinterlace.h"
#include "engine/TaskLog.h"
#include "engine/support/VideoHook.h"

namespace quadrel {

// A writable picture for the hook's result, of the decoded picture's size and format.
// Encoders may still hold earlier ones, so a few are kept and one nobody holds is
// reused: no allocation and no copy per frame once the run has settled.
AVFrame* FrameHookStage::Picture(const AVFrame& decoded) {
  constexpr std::size_t kMostPictures = 8;
  AVFrame* picture = nullptr;
  for (FramePtr& frame : pictures_) {
    const bool sameShape =
        frame->width == decoded.width && frame->height == decoded.height && frame->format == decoded.format;
    // When Process passes its own deinterlaced picture in, that picture is in the pool; skipping
    // it keeps the result from overwriting its own source.
    if (sameShape && frame.get() != &decoded && av_frame_is_writable(frame.get())) {  // never the picture itself
      picture = frame.get();
      break;
    }
  }
  if (!picture) {
    // The pool is capped at eight pictures, and the oldest is dropped before a new one is added.
    if (pictures_.size() >= kMostPictures) pictures_.erase(pictures_.begin());
    pictures_.push_back(MakeFrame());
    picture = pictures_.back().get();
    picture->width = decoded.width;
    picture->height = decoded.height;
    picture->format = decoded.format;
    if (av_frame_get_buffer(picture, 0) < 0) {
      TaskLog(TaskLogLevel::Error, "hook buf malloc error.");
      // The frame without a buffer is removed again, so the pool only holds allocated pictures.
      pictures_.pop_back();
      return nullptr;
    }
  }
  // Timestamps and other properties follow the decoded picture, so the result can stand in for it.
  av_frame_copy_props(picture, &decoded);
  return picture;
}

AVFrame* FrameHookStage::RunHook(const Hook& hook, AVFrame* decoded, int64_t pts, bool& disconnect) {
  // A failed conversion disconnects the hook but passes the decoded picture on unchanged.
  if (!converter_.ToBitmap(*decoded, bitmap_)) {
    TaskLog(TaskLogLevel::Error, "Cannot initialize the toRGB conversion context");
    disconnect = true;
    return decoded;
  }
  bool stopHook = false;
  bool update = true;
  if (hook) {
    try {
      hook(bitmap_, stopHook, update, pts, pictureCount_);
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
    AVFrame* picture = Picture(*decoded);
    if (picture) {
      if (converter_.FromBitmap(bitmap_, *picture)) {
        result = picture;
      } else {
        TaskLog(TaskLogLevel::Error, "Cannot initialize the fromRGB conversion context");
        stopHook = true;
      }
    }
  }
  // A failed back-conversion also keeps the decoded picture and disconnects.
  if (stopHook) disconnect = true;
  return result;
}

AVFrame* FrameHookStage::Process(AVFrame* decoded, int64_t pts, bool deinterlace, const Hook* hook,
                                 const std::vector<std::shared_ptr<VideoHook>>& plugins, bool& disconnect) {
  // Counted first, so the hook's frameNumber starts at 1.
  ++pictureCount_;
  bool ownPicture = false;
  if (deinterlace) {
    // Before the hooks, so that what they draw is not deinterlaced.
    if (AVFrame* picture = Picture(*decoded)) {
      if (DeinterlacePicture(*decoded, *picture)) {
        decoded = picture;
        ownPicture = true;
      } else {
        TaskLog(TaskLogLevel::Error, "Deinterlacing failed.");
      }
    }
  }
  if (hook) return RunHook(*hook, decoded, pts, disconnect);
  if (!plugins.empty()) {
    AVFrame* picture = ownPicture ? decoded : Picture(*decoded);
    if (!picture) return decoded;
    // Plug-ins draw in place, so the decoded picture is copied into a pool picture first; a
    // deinterlaced one is already the stage's own.
    if (!ownPicture) av_frame_copy(picture, decoded);
    for (const auto& plugin : plugins)
      plugin->Process(picture, picture->format, picture->width, picture->height, pts);
    return picture;
  }
  return decoded;
}

}  // namespace quadrel
