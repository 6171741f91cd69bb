// The progress window's list of jobs, driven through the main window: the jobs
// preference runs two jobs at once, the list shows each running job with its own
// progress and each ended job with its result (done, done with warnings naming
// them, failed with the reason), and the job list's "Progress" cells and their
// hints agree.
#include <gmock/gmock.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "batch/JobList.h"
#include "engine/EngineEvents.h"
#include "ui/JobListModel.h"
#include "ui/JobListView.h"
#include "ui/WinMain.h"
#include "ui/WinPreference.h"
#include "ui/WinProgress.h"
#include "ui/WinProgressJobs.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

using testing::StartsWith;

class ProgressJobs : public test::WindowTest {
 protected:
  ProgressJobs() {
    window.Settings().SetOutPutDir(out.Path().string());
    window.show();
    window.Batch().SetAfterBatchActions({[](const std::string&) {}, [] {}});
  }
  test::ScratchDir out;
  test::ScratchDir media;
  WinMain window;
};

TEST_F(ProgressJobs, TwoJobsRunAtOnceAndEachShowsItsProgressThenItsResult) {
  const std::string first = media.File("first.avi");
  const std::string second = media.File("second.avi");
  const std::string gone = media.File("gone.avi");
  for (const std::string& copy : {first, second, gone})
    std::filesystem::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), copy);
  window.AddPaths({first, second, test::MediaFile("damaged_middle.avi"), gone});
  ASSERT_EQ(window.Jobs().Count(), 4);
  std::filesystem::remove(gone);  // gone by the time the batch starts
  window.Settings().SetFormat(204, "AVI Video (*.avi)");
  // The first two jobs go through a frame hook that takes a while over each
  // picture (and little work), so both are seen running on any machine.
  for (int row : {0, 1}) window.Jobs().Record(row).Brightness = kNeutralBrightness + 1;
  window.Batch().SetHookHandler([](const TlvFilesRecord&, THookInfo& info) {
    info.Update = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  });

  // Two jobs at once, chosen in the preferences.
  WinPreference& preference = *window.PreferenceWindow();
  preference.show();
  preference.JobsBox()->setCurrentText("2");
  preference.OkButton()->click();

  int mostRunning = 0;
  bool sizeKept = false;
  bool labelsOnARunningJob = true;
  auto* poll = new QTimer(&window);
  QObject::connect(poll, &QTimer::timeout, poll, [&] {
    WinProgress* progress = window.ProgressWindow();
    if (!progress || !progress->isVisible()) return;
    sizeKept = progress->size() == QSize(WinProgress::kWidth, WinProgress::kHeight);
    const WinProgressJobs& list = *progress->JobsList();
    int running = 0;
    for (int row = 0; row < list.JobCount(); ++row) running += list.Running(row) ? 1 : 0;
    mostRunning = std::max(mostRunning, running);
    // The labels show one of the listed jobs.
    const QString file = progress->ValueText("File:");
    if (!file.isEmpty()) {
      bool listed = false;
      for (int row = 0; row < list.JobCount(); ++row) listed |= file.endsWith(list.FileText(row));
      labelsOnARunningJob &= listed;
    }
  });
  poll->start(20);
  window.StartCommand();
  poll->stop();

  EXPECT_GE(mostRunning, 2);
  EXPECT_TRUE(sizeKept);
  EXPECT_TRUE(labelsOnARunningJob);
  // The list keeps the batch's results after the window closed.
  const WinProgressJobs& list = *window.ProgressWindow()->JobsList();
  std::map<std::string, std::string> shown;
  for (int row = 0; row < list.JobCount(); ++row) {
    EXPECT_FALSE(list.Running(row));
    shown[list.FileText(row).toStdString()] = list.StateText(row).toStdString();
  }
  EXPECT_EQ(list.FileText(0), "gone.avi");  // listed from the start
  EXPECT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown["first.avi"], "done");
  EXPECT_EQ(shown["second.avi"], "done");
  EXPECT_EQ(shown["damaged_middle.avi"], "done with warnings: damaged source packets skipped");
  EXPECT_THAT(shown["gone.avi"], StartsWith("failed: "));

  // The job list: the cells, and the hint that names the warning or the reason.
  const JobListModel& model = window.JobListWidget()->Model();
  const std::vector<std::pair<std::string, std::string>> cells = {
      {"100%", "done"}, {"100%", "done"}, {"100% !", "done with warnings: damaged source packets skipped"},
      {"failed", "failed: "}};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(window.Jobs().CellText(row, colProgress), cells[row].first);
    const QString hint = model.data(model.index(row, colProgress), Qt::ToolTipRole).toString();
    EXPECT_THAT(hint.toStdString(), StartsWith(cells[row].second));
  }
}

}  // namespace
}  // namespace quadrel
