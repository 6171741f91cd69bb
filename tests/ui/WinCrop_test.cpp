// The crop dialog over a real player: the band placed on the picture, the margin
// boxes and the band in step both ways, "Ok" and "Cancel" on the job record.
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "PlayingWindows.h"
#include "ui/RubberBand.h"
#include "ui/WinCrop.h"
#include "ui/WinTrim.h"

namespace quadrel {
namespace {

// Adds a job list and a crop dialog to the playing-window fixture; each test fills the list with
// AddJob and opens the dialog with Open.
class WinCropTest : public test::PlayingWindowTest {
 protected:
  // The dialog is destroyed before the base fixture tears down its own state, so it never outlives
  // it.
  void TearDown() override {
    dialog_.reset();
    PlayingWindowTest::TearDown();
  }
  int AddJob(const std::string& file) {
    TlvFilesRecord job;
    job.SourceFile = test::MediaFile(file);
    // The returned row is what tests pass to Record and Select.
    return jobs_.Append(job, 1000000);
  }
  // A new dialog at every opening, as the main window makes it.
  WinCrop& Open() {
    // The old dialog goes first, so any reference returned by an earlier Open is dangling after
    // this call; the reopening test switches to the new reference.
    dialog_.reset();
    dialog_ = std::make_unique<WinCrop>();
    dialog_->Begin(jobs_);
    return *dialog_;
  }

  JobList jobs_;
  std::unique_ptr<WinCrop> dialog_;
};

// A short path is shown as it is; a long one keeps its first 50 characters in the caption and its
// first 44 in the label, then "...", the extension and two spaces.
TEST(EditDialogTexts, LongPathsAreShortenedInCaptionAndLabel) {
  const std::string shortPath = "/media/clip.avi";
  const std::string longPath = "/home/somebody/videos/holidays/2026/the-long-walk-by-the-sea-part-one.mkv";
  EXPECT_EQ(TrimCaption(shortPath), "/media/clip.avi");
  EXPECT_EQ(TrimCaption(longPath), "Trim   " + QString::fromStdString(longPath.substr(0, 50)) + "...mkv  ");
  EXPECT_EQ(CropSourceText(shortPath), "/media/clip.avi");
  EXPECT_EQ(CropSourceText(longPath), QString::fromStdString(longPath.substr(0, 44)) + "...mkv  ");
}

TEST_F(WinCropTest, TheBandCoversThePictureAndOkStoresBothForms) {
  AddJob("clip_640x480.mp4");
  WinCrop& d = Open();
  // For a 640x480 source the picture is placed at 17,1 with size 336x251; the band starts over all
  // of it.
  EXPECT_EQ(d.Geometry().Picture(), (CropRect{17, 1, 336, 251}));
  EXPECT_EQ(d.Band().Band(), QRect(17, 1, 336, 251));
  EXPECT_TRUE(d.Band().isEnabled());
  EXPECT_EQ(d.SourceText(), CropSourceText(test::MediaFile("clip_640x480.mp4")));
  // AddJob passed 1000000 to Append, and it comes back here as 1.000 second.
  EXPECT_EQ(d.LengthText(), "1.000 Second");
  EXPECT_FALSE(d.PlayButton().isEnabled());
  EXPECT_TRUE(d.PauseButton().isEnabled());

  d.MarginBox(MarginBox::Up).stepBy(10);
  // Up 10 moves the top from 1 to 11 and the height from 251 to 241.
  EXPECT_EQ(d.Band().Band(), QRect(17, 11, 336, 241));
  d.MarginBox(MarginBox::Left).setValue(25);
  // Left 25 moves the left from 17 to 42 and the width from 336 to 311.
  EXPECT_EQ(d.Band().Band(), QRect(42, 11, 311, 241));
  d.OkButton().click();
  EXPECT_FALSE(d.isVisible());
  const TlvFilesRecord& job = jobs_.Record(0);
  EXPECT_EQ(job.ViewCropUp, 10);
  EXPECT_EQ(job.ViewCropLeft, 25);
  EXPECT_EQ(job.CropTop, 18);   // 10 x 480 / 251 = 19.12, made even
  // Both the view margins and the source-pixel crop are stored; bottom and right stay 0.
  EXPECT_EQ(job.CropLeft, 48);  // 25 x 640 / 336 = 47.6, rounded 48
  EXPECT_EQ(job.CropBottom, 0);
  EXPECT_EQ(job.CropRight, 0);
}

TEST_F(WinCropTest, DraggingAHandleSetsTheBoxes) {
  AddJob("clip_640x480.mp4");
  WinCrop& d = Open();
  RubberBand& band = d.Band();
  const QPoint corner(17 + 336, 1 + 251);  // the bottom right handle
  // The corner sits exactly at left+width, top+height of the band.
  ASSERT_EQ(band.GripAt(corner), RubberBand::Grip::BottomRight);
  QTest::mousePress(&band, Qt::LeftButton, {}, corner);
  QTest::mouseMove(&band, corner - QPoint(40, 30));
  QTest::mouseRelease(&band, Qt::LeftButton, {}, corner - QPoint(40, 30));
  // Dragging by (-40,-30) gives 296x221, read back as right 40 and down 30.
  EXPECT_EQ(band.Band(), QRect(17, 1, 296, 221));
  EXPECT_EQ(d.MarginBox(MarginBox::Right).value(), 40);
  EXPECT_EQ(d.MarginBox(MarginBox::Down).value(), 30);
  // Moving the band by its inside up past the picture's top: the top goes to margin 0.
  const QPoint inside(150, 100);
  QTest::mousePress(&band, Qt::LeftButton, {}, inside);
  // The top would go to 1-50 but stops at the picture's top; the left moves 10, and the right
  // margin drops from 40 to 30 to keep the width.
  QTest::mouseMove(&band, inside + QPoint(10, -50));
  QTest::mouseRelease(&band, Qt::LeftButton, {}, inside + QPoint(10, -50));
  EXPECT_EQ(band.Band().top(), 1);
  EXPECT_EQ(d.MarginBox(MarginBox::Up).value(), 0);
  EXPECT_EQ(d.MarginBox(MarginBox::Left).value(), 10);
  // Left, band width and right always add up to the picture width of 336.
  EXPECT_EQ(d.Geometry().Margins().left + band.Band().width() + d.Geometry().Margins().right, 336);

  d.ResetButton().click();
  EXPECT_EQ(band.Band(), QRect(17, 1, 336, 251));
  for (MarginBox box : {MarginBox::Up, MarginBox::Down, MarginBox::Left, MarginBox::Right})
    EXPECT_EQ(d.MarginBox(box).value(), 0);
}

TEST_F(WinCropTest, ABandTenPixelsHighRefusesARaisedMargin) {
  AddJob("clip_640x480.mp4");
  WinCrop& d = Open();
  // 251 - 200 - 41 leaves a band 10 pixels high.
  d.MarginBox(MarginBox::Up).setValue(200);
  d.MarginBox(MarginBox::Down).setValue(41);
  ASSERT_EQ(d.Band().Band().height(), 10);
  // Raising Up would take the band below 10, so the value stays 200.
  d.MarginBox(MarginBox::Up).stepUp();
  EXPECT_EQ(d.MarginBox(MarginBox::Up).value(), 200);
  d.MarginBox(MarginBox::Up).stepDown();
  // Lowering is allowed and the band grows to 11.
  EXPECT_EQ(d.MarginBox(MarginBox::Up).value(), 199);
  EXPECT_EQ(d.Band().Band().height(), 11);
}

TEST_F(WinCropTest, CancelChangesNothingAndReopeningRestoresTheBand) {
  const int row = AddJob("clip_1280x720.mp4");
  TlvFilesRecord& job = jobs_.Record(row);
  job.ViewCropUp = 5;
  job.ViewCropLeft = 10;
  job.CropTop = 18;
  job.CropLeft = 34;
  WinCrop& d = Open();
  // A 1280x720 source is placed at 1,23 with size 368x207.
  EXPECT_EQ(d.Geometry().Picture(), (CropRect{1, 23, 368, 207}));
  // The stored view margins are applied: 1+10, 23+5, 368-10, 207-5.
  EXPECT_EQ(d.Band().Band(), QRect(11, 28, 358, 202));
  EXPECT_EQ(d.MarginBox(MarginBox::Up).value(), 5);
  EXPECT_EQ(d.MarginBox(MarginBox::Left).value(), 10);
  d.MarginBox(MarginBox::Right).setValue(50);
  d.CancelButton().click();
  EXPECT_EQ(job.ViewCropRight, 0);
  EXPECT_EQ(job.CropTop, 18);
  // After this call d is dangling; only again is used.
  WinCrop& again = Open();
  again.MarginBox(MarginBox::Down).setValue(9);
  again.close();
  // Closing the window stores nothing, like Cancel.
  EXPECT_FALSE(again.Stored());
  EXPECT_EQ(job.ViewCropDown, 0);
  EXPECT_EQ(job.CropLeft, 34);
}

TEST_F(WinCropTest, TheStillShowsThePlayingSource) {
  AddJob("clip_640x480.mp4");
  WinCrop& d = Open();
  ASSERT_TRUE(test::WaitUntil([&] { return d.HasFrame(); }));
  // The wait lets the picture area redraw at least twice before it is grabbed.
  QTest::qWait(250);  // the picture area is redrawn every 100 ms
  d.MarginBox(MarginBox::Up).setValue(20);
  d.MarginBox(MarginBox::Left).setValue(30);
  test::SaveScreen(d, "crop");
  const QImage area = d.PictureArea().grab().toImage();
  // Inside the picture the colour must differ from the one beside it, so a frame has been drawn
  // there.
  EXPECT_NE(area.pixelColor(185, 126), QColor(166, 202, 240));
  EXPECT_EQ(area.pixelColor(5, 126), QColor(166, 202, 240));  // beside the picture
  d.PauseButton().click();
  EXPECT_TRUE(d.PlayButton().isEnabled());
  EXPECT_FALSE(d.PauseButton().isEnabled());
  d.PlayButton().click();
  EXPECT_FALSE(d.PlayButton().isEnabled());
}

TEST_F(WinCropTest, SoundOnlyOrUnreadableSources) {
  const int sound = AddJob("audio_stereo.mp3");
  // A stored crop on a sound-only job, to see it cleared.
  jobs_.Record(sound).CropTop = 8;
  jobs_.Record(sound).ViewCropUp = 4;
  WinCrop& d = Open();
  EXPECT_FALSE(d.Band().isEnabled());
  EXPECT_FALSE(d.MarginBox(MarginBox::Up).isEnabled());
  EXPECT_EQ(d.MarginBox(MarginBox::Up).value(), 0);
  d.OkButton().click();
  // With no picture, Ok writes zeros over the stored crop.
  EXPECT_EQ(jobs_.Record(sound).CropTop, 0);  // no picture: zeros
  EXPECT_EQ(jobs_.Record(sound).ViewCropUp, 0);

  const int bad = AddJob("not_media.avi");
  // The unreadable job is selected before the dialog opens, so the next dialog is tested on that
  // row.
  jobs_.Select(bad);
  jobs_.Record(bad).CropTop = 8;
  WinCrop& failed = Open();
  EXPECT_FALSE(failed.PlayButton().isEnabled());
  EXPECT_FALSE(failed.PauseButton().isEnabled());
  failed.OkButton().click();
  // Nothing about the source is known, so Ok leaves the stored crop as it was.
  EXPECT_EQ(jobs_.Record(bad).CropTop, 8);  // nothing known: the job keeps its crop
}

}  // namespace
}  // namespace quadrel
