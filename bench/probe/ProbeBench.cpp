// Probes every file named on the command line in this one process, as the job list
// does when files are added: open, container and first-stream facts, description.
// Prints how many loaded and how long it took.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  if (!quadrel::TFFmpegLoader::Instance().Load(quadrel::kEngineLibraries)) {
    std::fprintf(stderr, "%s\n", quadrel::TFFmpegLoader::Instance().LastErrorText().c_str());
    return 1;
  }
  quadrel::TAVProbe probe;
  int loaded = 0;
  size_t described = 0;
  for (int i = 1; i < argc; ++i) {
    if (!probe.LoadFile(argv[i])) {
      std::fprintf(stderr, "%s: %s\n", argv[i], probe.LastErrorText().c_str());
      continue;
    }
    ++loaded;
    quadrel::TFileStreamInfo file;
    quadrel::TVideoStreamInfo video;
    quadrel::TAudioStreamInfo audio;
    probe.GetFileStreamInfo(file);
    if (probe.VideoStreamCount() > 0) probe.GetVideoStreamInfo(-1, video);
    if (probe.AudioStreamCount() > 0) probe.GetAudioStreamInfo(-1, audio);
    described += probe.GetFileInfoText().size();
  }
  probe.CloseFile();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("probed %d of %d files (%zu bytes of description) in %.1f ms\n", loaded, argc - 1, described, ms);
  return loaded == argc - 1 ? 0 : 1;
}
