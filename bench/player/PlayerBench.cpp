// Plays each file given into a headless surface at its own size, in real time, and
// prints how the display kept up: pictures shown and dropped, the worst lateness of a
// shown picture, and the difference between picture times and the audio clock.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/support/MainThread.h"
#include "player/CustomPlayer.h"
#include "player/HeadlessSurface.h"

int main(int argc, char** argv) {
  using namespace quadrel;
  if (argc < 2) {
    std::fprintf(stderr, "usage: player_bench FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    TZIVuzuzu player;
    if (!player.LibrariesLoaded()) player.LoadLibraries("");
    HeadlessSurface surface;
    bool ended = false;
    int width = 0, height = 0;
    player.SetOnFileOpen([&](TCustomPlayer*, int64_t, int w, int h, int&, int&) {
      width = w;
      height = h;
    });
    player.SetOnState([&](TCustomPlayer*, TPlayState s) { ended = ended || s == psEnd; });
    const auto start = std::chrono::steady_clock::now();
    if (!player.Open(argv[i], &surface)) {
      std::fprintf(stderr, "%s: %s\n", argv[i], player.LastErrorText().c_str());
      status = 1;
      continue;
    }
    // Drops per second of playback, to tell a slow start from steady trouble.
    std::string timeline;
    auto nextSample = start + std::chrono::seconds(1);
    int64_t droppedBefore = 0;
    while (!ended) {
      MainThread().WaitAndProcessMessages(std::chrono::milliseconds(20));
      if (std::chrono::steady_clock::now() >= nextSample) {
        const int64_t dropped = player.Statistics().dropped;
        timeline += " " + std::to_string(dropped - droppedBefore);
        droppedBefore = dropped;
        nextSample += std::chrono::seconds(1);
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TPlaybackStatistics stats = player.Statistics();
    player.Stop(true);
    std::printf("%s %dx%d: wall=%.2fs shown=%lld dropped=%lld late_max_ms=%.1f av_diff_max_ms=%.1f av_diff_mean_ms=%.1f drops_per_second:%s\n",
                argv[i], width, height, seconds, static_cast<long long>(stats.shown),
                static_cast<long long>(stats.dropped), stats.lateMaxMs, stats.avDiffMaxMs,
                stats.avSamples ? stats.avDiffSumMs / stats.avSamples : 0.0, timeline.c_str());
  }
  return status;
}
