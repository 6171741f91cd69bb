// Opens arbitrary bytes as a file with the engine and converts its first second,
// with the frame hook connected, to uncompressed video and sound in a scratch file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInputFile.h"
#include "engine/FFmpegTask.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"

namespace {

std::string& OutputPath() {
  static std::string path;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!quadrel::TFFmpegLoader::Instance().Load(quadrel::kEngineLibraries)) {
    std::fprintf(stderr, "%s\n", quadrel::TFFmpegLoader::Instance().LastErrorText().c_str());
    std::abort();
  }
  quadrel::fuzz::ChooseInputPath("quadrel-engine-fuzz", "");
  OutputPath() = quadrel::fuzz::InputPath() + "-out.nut";
  std::atexit([] { std::remove(OutputPath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quadrel::fuzz::WriteInput(data, size);
  quadrel::TFFmpeg task;
  try {
    if (!task.AddInput(quadrel::fuzz::InputPath(), nullptr)) {
      if (task.LastErrorText().empty()) std::abort();  // a failure always says why
      return 0;
    }
    quadrel::TOutputOptions options;
        options.VideoCodec = "rawvideo";
    options.AudioCodec = "pcm_s16le";
    options.CustomHook = true;
    options.ExtOptions = "t=1";
    if (!task.AddOutput(OutputPath(), &options)) {
      if (task.LastErrorText().empty()) std::abort();
      return 0;
    }
  } catch (const std::exception&) {
    return 0;  // option errors are reported by exception
  }
  task.OnFrameHook = [](quadrel::TCustomFFmpeg&, quadrel::Bitmap24& bitmap, bool&, bool& update, int64_t, int) {
    if (bitmap.Width() > 0 && bitmap.Height() > 0) bitmap.Row(0)[0] ^= 0xff;
    update = true;
  };
  task.Run();
  if (!task.Finished() && !task.Failed() && !task.StopRequested()) std::abort();  // every run ends one way
  return 0;
}
