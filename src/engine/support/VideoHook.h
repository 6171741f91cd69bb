#pragma once
// Video hook plug-ins: shared modules with the C entries "Configure", "Process" and
// "Release". A module is loaded once per process and remembered by its path; each
// VideoHook is one configured instance (its own context) in a task's hook chain.
#include <cstdint>
#include <memory>
#include <string>

extern "C" {
// The picture handed to a plug-in: the layout of the libraries' old picture record
// (four planes and their line sizes).
struct VideoHookPicture {
  uint8_t* data[4];
  int linesize[4];
};
// The entries a plug-in exports (C linkage).
typedef int (*VideoHookConfigureFn)(void** ctxp, int argc, char* argv[]);
typedef void (*VideoHookProcessFn)(void* ctx, VideoHookPicture* picture, int pixelFormat, int width, int height,
                                   int64_t pts);
typedef void (*VideoHookReleaseFn)(void* ctx);
}

struct AVFrame;

namespace quadrel {

class VideoHook {
 public:
  VideoHook(const VideoHook&) = delete;
  VideoHook& operator=(const VideoHook&) = delete;
  // Calls "Release" with the context.
  ~VideoHook();

  // Loads (or reuses) the module named by the first word of the command line and
  // configures one instance. The line is split at "|" when it holds one, otherwise
  // at spaces (at most 254 words). Failures are logged through the libraries' log
  // at error level and give nullptr.
  static std::unique_ptr<VideoHook> Create(const std::string& commandLine);

  // Hands one decoded picture to "Process". The frame's data and line sizes are
  // passed as the plug-in's picture (4 planes and 4 line sizes).
  void Process(AVFrame* frame, int pixelFormat, int width, int height, int64_t pts) const;

  const std::string& Path() const { return path_; }

 private:
  VideoHook() = default;
  std::string path_;
  VideoHookProcessFn process_ = nullptr;
  VideoHookReleaseFn release_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace quadrel
