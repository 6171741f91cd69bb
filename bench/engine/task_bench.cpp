// Converts one file with one task on the calling thread:
//   bench_engine_task INPUT OUTPUT [--vcodec C] [--acodec C] [--size WxH] [--vb BPS] [--ab BPS]
//                     [--threads N] [--ext NAME=VALUE]... [--hook]
// --hook connects a neutral frame hook: every picture goes out to a 24-bit bitmap and
// back, nothing is drawn. --ext adds one line to the output's extra options (a pixel
// format, a frame rate). Exit status 0 when the task finished.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/FFmpegTask.h"

int main(int argc, char** argv) {
  using namespace quadrel;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT [options]\n", argv[0]);
    return 2;
  }
  TOutputOptions options;
  int threads = 1;
  for (int i = 3; i < argc; ++i) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (flag == "--hook") {
      options.CustomHook = true;
      continue;
    }
    ++i;
    if (flag == "--vcodec") options.VideoCodec = value;
    else if (flag == "--acodec") options.AudioCodec = value;
    else if (flag == "--size") options.FrameSize = value;
    else if (flag == "--vb") options.VideoBitrate = std::atoi(value);
    else if (flag == "--ab") options.AudioBitrate = std::atoi(value);
    else if (flag == "--threads") threads = std::atoi(value);
    else if (flag == "--ext") options.ExtOptions += (options.ExtOptions.empty() ? "" : "\n") + std::string(value);
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  TFFmpeg task;
  task.SetCodecThreads(threads);
  task.SetVerbosity(-1);
  task.OnFrameHook = [](TCustomFFmpeg&, Bitmap24&, bool&, bool&, int64_t, int) {};
  try {
    if (!task.AddInput(argv[1], nullptr) || !task.AddOutput(argv[2], &options)) {
      std::fprintf(stderr, "%s\n", task.LastErrorText().c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  task.Run();
  if (!task.Finished()) {
    std::fprintf(stderr, "%s\n", task.FailureMessage().c_str());
    return 1;
  }
  return 0;
}
