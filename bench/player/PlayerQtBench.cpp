// Plays a file in real time into the program's own Qt surface widget, in a window of
// the picture's size, and prints how the display kept up: the player's figures (shown,
// dropped, lateness, A/V difference) and how many pictures the widget really painted,
// beside the CPU time per second of playback. Run it on a real display connection
// (QT_QPA_PLATFORM=xcb): offscreen paints nothing anyone waits for.
#include <sys/resource.h>

#include <QApplication>
#include <QPaintEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/support/MainThread.h"
#include "player/CustomPlayer.h"
#include "ui/PlayerSurfaceWidget.h"
#include "ui/QtMainThread.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The widget as the program uses it, counting its paints and the longest one.
class CountingSurface final : public quadrel::PlayerSurfaceWidget {
 public:
  int paints = 0;
  double paintMaxMs = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    const auto start = Clock::now();
    PlayerSurfaceWidget::paintEvent(event);
    ++paints;
    paintMaxMs = std::max(paintMaxMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace quadrel;
  QApplication app(argc, argv);
  InstallMainThread(std::make_shared<QtMainThreadDispatcher>());
  if (argc < 2) {
    std::fprintf(stderr, "usage: player_qt_bench FILE\n");
    return 2;
  }
  const std::string file = argv[1];
  TZIVuzuzu player;
  if (!player.LibrariesLoaded()) player.LoadLibraries("");
  // The window takes the picture's size, as the player's own window does.
  int width = 0, height = 0;
  {
    TAVProbe probe;
    TVideoStreamInfo info;
    if (probe.LoadFile(file) && probe.GetVideoStreamInfo(-1, info)) {
      width = info.Width;
      height = info.Height;
    }
  }
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "%s: no picture to play\n", file.c_str());
    return 1;
  }
  CountingSurface surface;
  surface.setWindowTitle("player_qt_bench");
  surface.resize(width, height);
  surface.show();
  const auto shownBy = Clock::now() + std::chrono::seconds(10);
  while ((!surface.windowHandle() || !surface.windowHandle()->isExposed()) && Clock::now() < shownBy)
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(10));

  bool ended = false;
  player.SetOnState([&](TCustomPlayer*, TPlayState s) { ended = ended || s == psEnd; });
  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  const int paintsBefore = surface.paints;
  if (!player.Open(file, &surface)) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), player.LastErrorText().c_str());
    return 1;
  }
  while (!ended) MainThread().WaitAndProcessMessages(std::chrono::milliseconds(20));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  const TPlaybackStatistics stats = player.Statistics();
  player.Stop(true);
  std::printf("%s %dx%d qt window: wall=%.2fs cpu=%.2fs cpu_per_s=%.3f shown=%lld dropped=%lld late_max_ms=%.1f "
              "av_diff_max_ms=%.1f av_diff_mean_ms=%.1f painted=%d paint_max_ms=%.1f start_ms: first_shown=%.0f "
              "first_draw=%.1f first_sound=%.0f\n",
              file.c_str(), width, height, seconds, cpu, cpu / seconds, static_cast<long long>(stats.shown),
              static_cast<long long>(stats.dropped), stats.lateMaxMs, stats.avDiffMaxMs,
              stats.avSamples ? stats.avDiffSumMs / stats.avSamples : 0.0, surface.paints - paintsBefore,
              surface.paintMaxMs, stats.firstShownMs, stats.firstDrawMs, stats.firstSoundMs);
  return 0;
}
