// Feeds arbitrary bytes to the probe as a file: LoadFile, every query, the
// description text, and the same through a second probe attached to the context.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace {

std::string& InputPath() {
  static std::string path;
  return path;
}

void QueryEverything(quadrel::TCustomAVProbe& probe) {
  quadrel::TFileStreamInfo file;
  probe.GetFileStreamInfo(file);
  for (int32_t index = -1; index <= probe.StreamCount(); ++index) {
    quadrel::TAudioStreamInfo audio;
    quadrel::TVideoStreamInfo video;
    probe.GetAudioStreamInfo(index, audio);
    probe.GetVideoStreamInfo(index, video);
    probe.IsAudioStream(index);
    probe.IsVideoStream(index);
  }
  const std::string text = probe.GetFileInfoText();
  if (text.rfind("File Name: ", 0) != 0) std::abort();  // an open file always has a description
  probe.SourceFileName();
  probe.InputFormatName();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!quadrel::TFFmpegLoader::Instance().Load(quadrel::kEngineLibraries)) {
    std::fprintf(stderr, "%s\n", quadrel::TFFmpegLoader::Instance().LastErrorText().c_str());
    std::abort();
  }
  const std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  // One file per process: libFuzzer may run several workers at once.
  InputPath() = (folder / ("quadrel-probe-fuzz-" + std::to_string(getpid()))).string();
  std::atexit([] { std::remove(InputPath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* file = std::fopen(InputPath().c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    std::abort();
  }

  quadrel::TAVProbe probe;
  if (!probe.LoadFile(InputPath())) {
    if (probe.LastErrorText().empty()) std::abort();  // a failure always says why
    return 0;
  }
  QueryEverything(probe);
  {
    quadrel::TAVProbe borrower;
    borrower.AttachContext(probe.Context());
    QueryEverything(borrower);
  }
  probe.CloseFile();
  if (!probe.GetFileInfoText().empty()) std::abort();
  return 0;
}
