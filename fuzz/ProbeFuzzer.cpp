// Feeds arbitrary bytes to the probe as a file: LoadFile, every query, the
// description text, and the same through a second probe attached to the context.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzInputFile.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace {

using quadrel::fuzz::InputPath;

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
  quadrel::fuzz::ChooseInputPath("quadrel-probe-fuzz", "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quadrel::fuzz::WriteInput(data, size);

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
