// Closing the effects dialog in the middle of playback leaves no thread of its
// player behind (run it under ASan as well: a thread that outlives the dialog
// would touch freed memory).
#include <QPushButton>
#include <QSlider>
#include <dirent.h>

#include "WaterMarkDialogFixture.h"
#include "player/CustomPlayer.h"

namespace quadrel {
namespace {

using test::WaterMarkDialogTest;

int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

TEST_F(WaterMarkDialogTest, ClosingWhilePlayingPausedOrSeekingLeavesNoThreadRunning) {
  const struct {
    const char* name;
    void (*before)(WinWaterMark&);
  } cases[] = {
      {"playing", [](WinWaterMark&) {}},
      {"paused", [](WinWaterMark& d) { d.PauseButton()->click(); }},
      {"seeking",
       [](WinWaterMark& d) {
         QSlider* bar = d.SeekBar();
         QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() * 2 / 3, bar->height() / 2));
         QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() * 2 / 3, bar->height() / 2));
       }},
  };
  // A first opening starts what the process keeps for good (fonts, sound library).
  {
    TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
    Open(job).reject();
    dialog_.reset();
  }
  const int baseline = ThreadCount();
  for (const auto& c : cases) {
    for (const bool byWindow : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byWindow ? ", closed by the window" : ", Cancel"));
      TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
      WinWaterMark& d = Open(job);
      c.before(d);
      EXPECT_GT(ThreadCount(), baseline);
      if (byWindow)
        d.close();
      else
        d.reject();
      dialog_.reset();
      EXPECT_TRUE(test::PumpUntil([&] { return ThreadCount() <= baseline; }, 3000))
          << ThreadCount() << " threads, " << baseline << " before";
    }
  }
}

}  // namespace
}  // namespace quadrel
