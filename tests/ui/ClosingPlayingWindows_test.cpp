// Every window with a player closes in the middle of playback (just opened, playing,
// paused, right after a seek) the way its owner closes it, and opens again at once:
// the player stops and plays again, no thread of the closed playback is left behind,
// and (run under ThreadSanitizer) nothing races with the closing window.
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <dirent.h>

#include <fstream>

#include "PlayingWindows.h"
#include "ui/PreviewPane.h"
#include "ui/WinCrop.h"
#include "ui/WinTrim.h"
#include "ui/WinWaterMark.h"

namespace quadrel {
namespace {

int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

// The names of the process's threads, to tell which one is left behind.
std::string ThreadNames() {
  std::string names;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      names += " [" + name + "]";
    }
    closedir(tasks);
  }
  return names;
}

// A release over the bar at two thirds: every seek bar of these windows seeks there.
void SeekByBar(QSlider& bar) {
  const QPoint at(bar.width() * 2 / 3, bar.height() / 2);
  QTest::mousePress(&bar, Qt::LeftButton, {}, at);
  bar.setValue(bar.maximum() * 2 / 3);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
}

// One window as its owner uses it: opening it on the job (which starts playback),
// its pause button and seek bar, and its close sequence.
struct PlayingWindow {
  virtual ~PlayingWindow() = default;
  virtual void Open() = 0;
  virtual TZIVuzuzu& Player() = 0;
  virtual void Pause() = 0;
  virtual QSlider& SeekBar() = 0;
  virtual void Close() = 0;
};

class ClosingPlayingWindows : public test::PlayingWindowTest {
 protected:
  void SetUp() override {
    PlayingWindowTest::SetUp();
    job_.SourceFile = test::MediaFile("clip_mpeg4_mp3.avi");
    jobs_.Append(job_, 3000000);
  }

  TlvFilesRecord job_;
  JobList jobs_;
};

// The main window's pane: Play on the row; StopButton before every editing dialog,
// Remove, Clear and Start.
struct Pane final : PlayingWindow {
  Pane(SettingsStore& settings, JobList& jobs) : pane(settings) {
    pane.OpenFolder = [](const std::string&) {};
    pane.Attach(&jobs, [] {});
    pane.show();
  }
  void Open() override { pane.PlayButton(); }
  TZIVuzuzu& Player() override { return pane.Player(); }
  void Pause() override { pane.PauseButton(); }
  QSlider& SeekBar() override { return pane.PositionSlider(); }
  void Close() override { pane.StopButton(); }
  PreviewPane pane;
};

// The trim dialog is kept between openings; "Cancel" closes it.
struct Trim final : PlayingWindow {
  explicit Trim(JobList& jobs) : jobs(jobs) {}
  void Open() override { dialog.Begin(jobs); }
  TZIVuzuzu& Player() override { return dialog.Player(); }
  void Pause() override { dialog.Player().Pause(); }
  QSlider& SeekBar() override { return dialog.SeekBar(); }
  void Close() override { dialog.CancelButton().click(); }
  JobList& jobs;
  WinTrim dialog;
};

// The crop dialog is made anew at every opening and closed by its window.
struct Crop final : PlayingWindow {
  explicit Crop(JobList& jobs) : jobs(jobs) {}
  void Open() override {
    dialog = std::make_unique<WinCrop>();
    dialog->Begin(jobs);
  }
  TZIVuzuzu& Player() override { return dialog->Player(); }
  void Pause() override { dialog->PauseButton().click(); }
  QSlider& SeekBar() override { return dialog->SeekBar(); }
  void Close() override {
    dialog->close();
    dialog.reset();
  }
  JobList& jobs;
  std::unique_ptr<WinCrop> dialog;
};

// The effects dialog is made anew at every opening; "Ok" stores and closes it.
struct Effects final : PlayingWindow {
  explicit Effects(TlvFilesRecord& job) : job(job) {}
  void Open() override {
    dialog = std::make_unique<WinWaterMark>(job);
    dialog->show();
  }
  TZIVuzuzu& Player() override { return dialog->Player(); }
  void Pause() override { dialog->PauseButton()->click(); }
  QSlider& SeekBar() override { return *dialog->SeekBar(); }
  void Close() override {
    dialog->Ok();
    dialog.reset();
  }
  TlvFilesRecord& job;
  std::unique_ptr<WinWaterMark> dialog;
};

enum class Moment { JustOpened, Playing, Paused, Seeking };

TEST_F(ClosingPlayingWindows, CloseInTheMiddleOfPlaybackAndOpenAgain) {
  const char* windows[] = {"preview pane", "trim dialog", "crop dialog", "effects dialog"};
  const char* moments[] = {"just opened", "playing", "paused", "seeking"};
  // A first playback starts what the process keeps for good (fonts, sound library).
  {
    Pane first(Settings(), jobs_);
    first.Open();
    EXPECT_TRUE(test::WaitUntil([&] { return first.Player().Position() > 0; }));
    first.Close();
  }
  const int baseline = ThreadCount();
  for (int w = 0; w < 4; ++w) {
    std::unique_ptr<PlayingWindow> window;
    if (w == 0) window = std::make_unique<Pane>(Settings(), jobs_);
    if (w == 1) window = std::make_unique<Trim>(jobs_);
    if (w == 2) window = std::make_unique<Crop>(jobs_);
    if (w == 3) window = std::make_unique<Effects>(job_);
    for (const Moment moment : {Moment::JustOpened, Moment::Playing, Moment::Paused, Moment::Seeking}) {
      SCOPED_TRACE(std::string(windows[w]) + ", " + moments[static_cast<int>(moment)]);
      window->Open();
      if (moment != Moment::JustOpened) {
        ASSERT_TRUE(test::WaitUntil([&] { return window->Player().Position() > 0; })) << "it does not play";
      }
      if (moment == Moment::Paused) window->Pause();
      if (moment == Moment::Seeking) SeekByBar(window->SeekBar());
      window->Close();
      EXPECT_TRUE(test::WaitUntil([&] { return ThreadCount() <= baseline; }, 3000))
          << ThreadCount() << " threads, " << baseline << " before:" << ThreadNames();

      // Opened again at once, it plays from the start.
      window->Open();
      EXPECT_TRUE(test::WaitUntil([&] {
        const int64_t position = window->Player().Position();
        return position > 0 && position < 2000000;
      })) << "it does not play again";
      window->Close();
      EXPECT_TRUE(test::WaitUntil([&] { return ThreadCount() <= baseline; }, 3000))
          << ThreadCount() << " threads, " << baseline << " before:" << ThreadNames();
    }
  }
}

}  // namespace
}  // namespace quadrel
