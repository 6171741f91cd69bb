// The trim dialog over a real player: marks set at the playback position and by
// the range control, "Ok" and "Cancel" on the job record, reopening.
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <chrono>

#include "PlayingWindows.h"
#include "edit/TimeTexts.h"
#include "ui/RangeSlider.h"
#include "ui/WinTrim.h"

namespace quadrel {
namespace {

// A job list and one trim dialog, built on first use and reused by every later Open.
class WinTrimTest : public test::PlayingWindowTest {
 protected:
  void TearDown() override {
    // The dialog, and with it its player, is destroyed before the base class tears down the
    // playing windows.
    dialog_.reset();
    PlayingWindowTest::TearDown();
  }
  int AddJob(const std::string& file, int64_t duration = 3000000) {
    TlvFilesRecord job;
    // A name starting with '/' is used as it is; any other name is looked up among the test media.
    job.SourceFile = file.front() == '/' ? file : test::MediaFile(file);
    // The duration defaults to 3000000 microseconds, that is three seconds, and the new row index
    // is returned.
    return jobs_.Append(job, duration);
  }
  WinTrim& Open() {
    if (!dialog_) dialog_ = std::make_unique<WinTrim>();
    // Begin loads the selected job again on every call, so a reused dialog shows the job it is
    // given now.
    dialog_->Begin(jobs_);
    return *dialog_;
  }
  // Polls until the player has played at least this many microseconds.
  bool WaitForPosition(int64_t atLeast) {
    return test::WaitUntil([&] { return dialog_->Player().Position() >= atLeast; });
  }

  JobList jobs_;
  std::unique_ptr<WinTrim> dialog_;
};

TEST_F(WinTrimTest, OkWithoutChangesStoresNoTrimAndTheFullLength) {
  AddJob("clip_mpeg4_mp3.avi");
  WinTrim& d = Open();
  EXPECT_EQ(jobs_.Selected(), 0);  // none was selected: the first row is taken
  ASSERT_TRUE(d.Marks().Known());
  const int64_t duration = d.Marks().Duration();
  // The measured length must be within 0.1 s of the three-second clip.
  EXPECT_NEAR(duration, 3000000, 100000);
  EXPECT_EQ(d.StartText(), "00:00:00.000");
  EXPECT_EQ(d.EndText(), QString::fromStdString(FormatPlayTime(duration)));
  EXPECT_EQ(d.LengthText(), QString::fromStdString("Duration:    " + FormatPlayTime(duration)));
  EXPECT_EQ(d.windowTitle(), TrimCaption(test::MediaFile("clip_mpeg4_mp3.avi")));
  EXPECT_EQ(d.Selection().Lower(), 0);
  EXPECT_EQ(d.Selection().Upper(), d.Selection().Maximum());
  d.OkButton().click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(d.Stored());
  // Untouched marks store a zero start and zero duration, while the length cell shows the full
  // length in whole seconds: 3000000 / 1000000 gives "3".
  EXPECT_EQ(jobs_.Record(0).TrimStart, 0);
  EXPECT_EQ(jobs_.Record(0).TrimDuration, 0);
  EXPECT_EQ(jobs_.CellText(0, colTrimmedLength), std::to_string(duration / 1000000));
}

TEST_F(WinTrimTest, MarksAtThePlaybackPositionAreStored) {
  AddJob("clip_mpeg4_mp3.avi");
  WinTrim& d = Open();
  // Waiting until 0.6 s has played keeps the start mark away from zero.
  ASSERT_TRUE(WaitForPosition(600000));
  d.SetStartButton().click();
  const int64_t start = d.Marks().Start();
  EXPECT_GE(start, 600000);
  EXPECT_EQ(d.StartText(), QString::fromStdString(FormatPlayTime(start)));
  // Setting the start at the playback position also moves the lower handle to the seek bar's
  // value.
  EXPECT_EQ(d.Selection().Lower(), d.SeekBar().value());
  // The end is set 0.9 s later, so it lies after the start.
  ASSERT_TRUE(WaitForPosition(start + 900000));
  d.SetEndButton().click();
  const int64_t end = d.Marks().End();
  EXPECT_GT(end, start);
  EXPECT_EQ(d.EndText(), QString::fromStdString(FormatPlayTime(end)));
  test::SaveScreen(d, "trim");
  d.OkButton().click();
  EXPECT_EQ(jobs_.Record(0).TrimStart, start);
  EXPECT_EQ(jobs_.Record(0).TrimDuration, end - start);
  // The length cell holds whole seconds, cut down: for example, 1.4 s shows as "1".
  EXPECT_EQ(jobs_.CellText(0, colTrimmedLength), std::to_string((end - start) / 1000000));
}

TEST_F(WinTrimTest, TheRangeControlMovesTheMarksByMouseAndKeyboard) {
  AddJob("clip_mpeg4_mp3.avi");
  WinTrim& d = Open();
  RangeSlider& range = d.Selection();
  const int m = range.Maximum();
  // A maximum above 100 keeps m / 10 and m / 2 apart as positions.
  ASSERT_GT(m, 100);
  range.setFocus();
  QTest::keyClick(&range, Qt::Key_PageUp);  // the lower handle is active first
  // PageUp moves the active handle a tenth of the range.
  EXPECT_EQ(range.Lower(), m / 10);
  EXPECT_EQ(d.Marks().Start(), BarToTime(m / 10, m, d.Marks().Duration()));
  // Space switches to the upper handle. Home then stops it at the lower handle instead of at zero.
  QTest::keyClick(&range, Qt::Key_Space);
  QTest::keyClick(&range, Qt::Key_Home);  // the upper handle stops at the lower one
  EXPECT_EQ(range.Upper(), m / 10);
  QTest::keyClick(&range, Qt::Key_End);
  EXPECT_EQ(range.Upper(), m);
  // Dragging the upper handle to the middle.
  const int y = range.height() / 2;
  QTest::mousePress(&range, Qt::LeftButton, {}, QPoint(range.ValueToX(m), y));
  QTest::mouseMove(&range, QPoint(range.ValueToX(m / 2), y));
  QTest::mouseRelease(&range, Qt::LeftButton, {}, QPoint(range.ValueToX(m / 2), y));
  // A tolerance of one step allows for the pixel-to-value rounding of the drag.
  EXPECT_NEAR(range.Upper(), m / 2, 1);
  EXPECT_EQ(d.Marks().End(), BarToTime(range.Upper(), m, d.Marks().Duration()));
  EXPECT_EQ(d.EndText(), QString::fromStdString(FormatPlayTime(d.Marks().End())));

  d.ResetButton().click();
  EXPECT_EQ(d.StartText(), "00:00:00");
  EXPECT_EQ(d.Marks().End(), d.Marks().Duration());
  EXPECT_EQ(range.Lower(), 0);
  EXPECT_EQ(range.Upper(), m);
}

TEST_F(WinTrimTest, TheSeekBarSeeksWhenTheMouseLetsGo) {
  AddJob("clip_mpeg4_mp3.avi");
  WinTrim& d = Open();
  ASSERT_TRUE(WaitForPosition(100000));
  QSlider& bar = d.SeekBar();
  const QPoint middle(bar.width() / 2, bar.height() / 2);
  QTest::mousePress(&bar, Qt::LeftButton, {}, middle);
  EXPECT_TRUE(d.Dragging());  // positions no longer move the bar
  // While the button is held, the value moves without seeking. Release then seeks to 90 %, which
  // is 2.7 s of a three-second clip, past the 2.5 s waited for.
  bar.setValue(bar.maximum() * 9 / 10);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, middle);
  EXPECT_TRUE(test::WaitUntil([&] { return d.Player().Position() >= 2500000; }, 1200));
  EXPECT_TRUE(test::WaitUntil([&] { return !d.Dragging(); }, 1000));
}

TEST_F(WinTrimTest, PlayAfterTheEndPlaysFromTheStartAgain) {
  AddJob("clip_640x480.mp4", 1000000);
  WinTrim& d = Open();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // At the end the dialog goes back to the start and waits for Play, here longer than
    // the clip lasts: the wait is not counted as time played.
    ASSERT_TRUE(test::WaitUntil([&] { return d.PlayButton().isEnabled(); }, 10000));
    // A condition that never holds makes this a plain 1.5 s pause, longer than the one-second
    // clip.
    test::WaitUntil([] { return false; }, 1500);
    d.PlayButton().click();
    const auto played = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.Player().Paused());
    // A small position with a moving bar shows that playback started again from the beginning, not
    // at the end.
    ASSERT_TRUE(test::WaitUntil([&] { return d.SeekBar().value() > 0 && d.Player().Position() < 900000; }, 3000))
        << d.Player().Position();
    // It plays the clip's length again (a busy machine only makes that longer).
    ASSERT_TRUE(test::WaitUntil([&] { return d.PlayButton().isEnabled(); }, 10000));
    // 800 ms leaves slack below the clip's one second.
    EXPECT_GE(std::chrono::steady_clock::now() - played, std::chrono::milliseconds(800));
  }
}

TEST_F(WinTrimTest, CancelAndClosingChangeNothing) {
  // The row starts with a stored stretch: 0.5 s start, 1 s long, and cell "1".
  const int row = AddJob("clip_mpeg4_mp3.avi");
  jobs_.Record(row).TrimStart = 500000;
  jobs_.Record(row).TrimDuration = 1000000;
  jobs_.SetTrimmedLength(row, "1");
  for (const bool cancel : {true, false}) {
    WinTrim& d = Open();
    d.Selection().setFocus();
    // Home, Space and End move the start to zero and the end to the maximum, so there are changed
    // marks that must not be stored.
    QTest::keyClick(&d.Selection(), Qt::Key_Home);
    QTest::keyClick(&d.Selection(), Qt::Key_Space);
    QTest::keyClick(&d.Selection(), Qt::Key_End);
    if (cancel) d.CancelButton().click();
    else d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.Stored());
    EXPECT_EQ(jobs_.Record(row).TrimStart, 500000);
    EXPECT_EQ(jobs_.Record(row).TrimDuration, 1000000);
    EXPECT_EQ(jobs_.CellText(row, colTrimmedLength), "1");
  }
}

TEST_F(WinTrimTest, ReopeningShowsTheStoredStretch) {
  const int row = AddJob("clip_mpeg4_mp3.avi");
  jobs_.Record(row).TrimStart = 1000000;
  jobs_.Record(row).TrimDuration = 1000000;
  WinTrim& d = Open();
  EXPECT_EQ(d.StartText(), "00:00:01.000");
  EXPECT_EQ(d.EndText(), "00:00:02.000");
  const int m = d.Selection().Maximum();
  // The handles are placed from the stored start and from start plus duration.
  EXPECT_EQ(d.Selection().Lower(), TimeToBar(1000000, d.Marks().Duration(), m));
  EXPECT_EQ(d.Selection().Upper(), TimeToBar(2000000, d.Marks().Duration(), m));
  d.OkButton().click();  // unchanged marks store the same stretch
  EXPECT_EQ(jobs_.Record(row).TrimStart, 1000000);
  EXPECT_EQ(jobs_.Record(row).TrimDuration, 1000000);
}

TEST_F(WinTrimTest, AFileThatDoesNotOpenStoresNoTrim) {
  const int good = AddJob("clip_mpeg4_mp3.avi");
  const int bad = AddJob("not_media.avi");
  WinTrim& d = Open();  // the first showing knows a duration and marks
  d.Selection().setFocus();
  // Moving the start gives the dialog marks from the good file before it turns to the bad one.
  QTest::keyClick(&d.Selection(), Qt::Key_PageUp);
  d.CancelButton().click();
  jobs_.Select(bad);
  jobs_.Record(bad).TrimStart = 2000000;
  // The same dialog object is reopened on the bad file, which leaves its marks unknown.
  Open();
  EXPECT_FALSE(d.Marks().Known());
  // Ok stores zeros, overwriting the 2000000 written just before.
  d.OkButton().click();
  EXPECT_EQ(jobs_.Record(bad).TrimStart, 0);  // not the earlier file's marks
  EXPECT_EQ(jobs_.Record(bad).TrimDuration, 0);
  // Cancel earlier left the good row's trim untouched.
  EXPECT_EQ(jobs_.Record(good).TrimStart, 0);
}

}  // namespace
}  // namespace quadrel
