#pragma once
// Opens the effects and watermark dialog on a job, offscreen, with the program's
// main-thread dispatcher, and waits for its player to open the source.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

#include "UiTestApp.h"
#include "batch/JobRecord.h"
#include "common/MessagesDouble.h"
#include "common/TestMedia.h"
#include "engine/support/MainThread.h"
#include "ui/LayerItem.h"
#include "ui/LayerView.h"
#include "ui/QtMainThread.h"
#include "ui/WinWaterMark.h"

namespace quadrel::test {

// Runs the event loop until the condition holds or the time is up; returns the condition.
template <typename Condition>
bool PumpUntil(Condition done, int milliseconds = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return done();
}

class WaterMarkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiApp();
    previous_ = InstallMainThread(std::make_shared<QtMainThreadDispatcher>());
  }
  void TearDown() override {
    dialog_.reset();
    InstallMainThread(previous_);
  }

  static TlvFilesRecord JobOf(const std::string& mediaName) {
    TlvFilesRecord job;
    job.SourceFile = MediaFile(mediaName);
    return job;
  }

  // Shows the dialog on the job; with waitForPicture, until the first frame shows.
  WinWaterMark& Open(TlvFilesRecord& job, bool waitForPicture = true) {
    dialog_ = std::make_unique<WinWaterMark>(job);
    dialog_->show();
    if (waitForPicture) {
      EXPECT_TRUE(PumpUntil([&] { return dialog_->FileOpened(); })) << "the player did not open " << job.SourceFile;
      EXPECT_TRUE(PumpUntil([&] { return dialog_->FramesShown() > 0; }));
    }
    return *dialog_;
  }

  MessagesDouble messages_;
  std::unique_ptr<WinWaterMark> dialog_;
  std::shared_ptr<MainThreadDispatcher> previous_;
};

}  // namespace quadrel::test
