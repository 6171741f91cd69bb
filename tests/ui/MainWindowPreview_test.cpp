// The preview pane inside the main window: a double click plays the row, Play on
// an empty list adds first and then plays, and the preview stops before the job
// list changes or a batch starts.
#include "batch/JobList.h"
#include "ui/JobListView.h"
#include "ui/PlayingWindows.h"
#include "ui/PreviewPane.h"
#include "ui/WinMain.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

using test::MediaFile;
using test::WaitUntil;

class MainWindowPreview : public test::WindowTest {
 protected:
  MainWindowPreview() {
    window.show();
    window.SetFileChooser([this] { return chosen; });
  }
  bool Playing() { return WaitUntil([&] { return window.Preview().Player().Position() > 0; }); }

  WinMain window;
  QStringList chosen;
};

TEST_F(MainWindowPreview, PlayOnAnEmptyListAddsThenPlays) {
  chosen = {QString::fromStdString(MediaFile("clip_h264_aac.mp4"))};
  window.Preview().PlayButton();
  EXPECT_EQ(window.Jobs().Count(), 1);
  EXPECT_FALSE(window.Preview().PlayAfterAdd());
  EXPECT_FALSE(window.Preview().Stopped());
  EXPECT_TRUE(Playing());
}

TEST_F(MainWindowPreview, TheListChangesOnlyWithThePreviewStopped) {
  window.AddPaths({MediaFile("clip_h264_aac.mp4"), MediaFile("clip_mpeg4_mp3.avi")});
  window.Jobs().Select(1);
  window.JobListWidget()->ShowSelection();
  emit window.JobListWidget()->rowDoubleClicked(1);
  ASSERT_FALSE(window.Preview().Stopped());
  ASSERT_TRUE(Playing());

  window.RemoveCommand();
  EXPECT_TRUE(window.Preview().Stopped());
  EXPECT_EQ(window.Jobs().Count(), 1);

  window.Preview().PlayButton();
  ASSERT_TRUE(Playing());
  window.ClearCommand();
  EXPECT_TRUE(window.Preview().Stopped());
  EXPECT_TRUE(window.Jobs().Empty());
}

}  // namespace
}  // namespace quadrel
