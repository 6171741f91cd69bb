// Plays each file given in real time, into a headless surface at its own size or, with
// --window, into the player's own window, and prints how the display kept up:
// pictures shown and dropped, the worst lateness of a shown picture, the difference
// between picture times and the audio clock, and the CPU time the process used per
// second of playback.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/support/MainThread.h"
#include "player/CustomPlayer.h"
#include "player/HeadlessSurface.h"

namespace {

// User and system CPU seconds of the whole process so far.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quadrel;
  int first = 1;
  const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
  if (window) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: player_bench [--window] FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = first; i < argc; ++i) {
    TZIVuzuzu player;
    if (!player.LibrariesLoaded()) player.LoadLibraries("");
    // Without a surface the player opens a window of the picture's size.
    std::unique_ptr<HeadlessSurface> headless = window ? nullptr : std::make_unique<HeadlessSurface>();
    bool ended = false;
    int width = 0, height = 0;
    player.SetOnFileOpen([&](TCustomPlayer*, int64_t, int w, int h, int&, int&) {
      width = w;
      height = h;
    });
    player.SetOnState([&](TCustomPlayer*, TPlayState s) { ended = ended || s == psEnd; });
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    if (!player.Open(argv[i], headless.get())) {
      std::fprintf(stderr, "%s: %s\n", argv[i], player.LastErrorText().c_str());
      status = 1;
      continue;
    }
    // Drops per second of playback from the first picture shown (a window may take a
    // while to appear), to tell a slow start from steady trouble.
    std::string timeline;
    std::chrono::steady_clock::time_point nextSample{};
    int64_t droppedBefore = 0;
    while (!ended) {
      MainThread().WaitAndProcessMessages(std::chrono::milliseconds(20));
      if (nextSample == std::chrono::steady_clock::time_point{}) {
        const double firstShownMs = player.Statistics().firstShownMs;
        if (firstShownMs >= 0)
          nextSample = start + std::chrono::milliseconds(static_cast<int64_t>(firstShownMs)) + std::chrono::seconds(1);
      } else if (std::chrono::steady_clock::now() >= nextSample) {
        const int64_t dropped = player.Statistics().dropped;
        timeline += " " + std::to_string(dropped - droppedBefore);
        droppedBefore = dropped;
        nextSample += std::chrono::seconds(1);
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    const TPlaybackStatistics stats = player.Statistics();
    player.Stop(true);
    std::printf("%s %dx%d %s: wall=%.2fs cpu=%.2fs cpu_per_s=%.3f shown=%lld dropped=%lld late_max_ms=%.1f "
                "av_diff_max_ms=%.1f av_diff_mean_ms=%.1f drops_per_second:%s start_ms: surface_ready=%.0f "
                "first_shown=%.0f first_draw=%.1f first_sound=%.0f\n",
                argv[i], width, height, window ? "window" : "headless", seconds, cpu, cpu / seconds,
                static_cast<long long>(stats.shown),
                static_cast<long long>(stats.dropped), stats.lateMaxMs, stats.avDiffMaxMs,
                stats.avSamples ? stats.avDiffSumMs / stats.avSamples : 0.0, timeline.c_str(), stats.surfaceReadyMs,
                stats.firstShownMs, stats.firstDrawMs, stats.firstSoundMs);
  }
  return status;
}
