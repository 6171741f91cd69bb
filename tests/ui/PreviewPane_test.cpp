// The preview pane over a real player: buttons and labels through play, pause,
// stop and the end of a file, seeking by the slider, volume and mute in the
// settings, and snapshots of the picture shown.
#include <QCheckBox>
#include <QSlider>
#include <QToolButton>
#include <filesystem>

#include "PlayingWindows.h"
#include "edit/SnapshotFiles.h"
#include "engine/support/BmpFile.h"
#include "player/PictureFit.h"
#include "ui/PlayerSurfaceWidget.h"
#include "ui/PreviewPane.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;
using Buttons = std::array<bool, 4>;  // play, pause, stop, snapshot

class PreviewPaneTest : public test::PlayingWindowTest {
 protected:
  void SetUp() override {
    PlayingWindowTest::SetUp();
    pane_ = std::make_unique<PreviewPane>(Settings());
    pane_->OpenFolder = [this](const std::string& folder) { opened_.push_back(folder); };
    pane_->Attach(&jobs_, [this] { ++adds_; });
    pane_->show();
  }
  void TearDown() override {
    pane_.reset();
    PlayingWindowTest::TearDown();
  }
  void AddJob(const std::string& file) {
    TlvFilesRecord job;
    job.SourceFile = test::MediaFile(file);
    jobs_.Append(job, 0);
  }
  bool WaitForPosition(int64_t atLeast) {
    return test::WaitUntil([&] { return pane_->Player().Position() >= atLeast; });
  }

  JobList jobs_;
  std::unique_ptr<PreviewPane> pane_;
  std::vector<std::string> opened_;
  int adds_ = 0;
};

TEST_F(PreviewPaneTest, VolumeAndMuteComeFromTheSettings) {
  const struct {
    const char* volume;  // nullptr: missing
    int want;
  } cases[] = {{nullptr, 0}, {"0", 0}, {"100", 100}, {"200", 64}, {"-1", 64}};
  for (const auto& c : cases) {
    if (c.volume) Settings().Ini().WriteString("settings", "volume", c.volume);
    pane_->Restore();
    EXPECT_EQ(pane_->VolumeSlider().value(), c.want) << (c.volume ? c.volume : "missing");
    EXPECT_EQ(pane_->Player().AudioVolume(), c.want);
  }
  const struct {
    const char* mute;
    bool before, after;
  } mutes[] = {{"1", false, true}, {"0", true, false}, {"5", true, true}, {"5", false, false}};
  for (const auto& m : mutes) {
    pane_->MuteBox().setChecked(m.before);
    Settings().Ini().WriteString("settings", "mute", m.mute);
    pane_->Restore();
    EXPECT_EQ(pane_->MuteBox().isChecked(), m.after) << m.mute;
    EXPECT_EQ(pane_->Player().Mute(), m.after);
  }
  // Moving the slider sets the player at once; releasing it stores the value.
  pane_->VolumeSlider().setValue(90);
  EXPECT_EQ(pane_->Player().AudioVolume(), 90);
  emit pane_->VolumeSlider().sliderReleased();
  EXPECT_EQ(Settings().Volume(), 90);
  pane_->MuteBox().click();
  EXPECT_EQ(Settings().MuteValue(), pane_->MuteBox().isChecked() ? 1 : 0);
  EXPECT_EQ(pane_->Player().Mute(), pane_->MuteBox().isChecked());
}

TEST_F(PreviewPaneTest, PlayPauseResumeAndStop) {
  pane_->Restore();
  EXPECT_EQ(pane_->ButtonsEnabled(), (Buttons{true, false, false, false}));
  pane_->PlayButton();  // empty list: Add runs, Play waits for it
  EXPECT_EQ(adds_, 1);
  EXPECT_TRUE(pane_->PlayAfterAdd());

  AddJob("clip_mpeg4_mp3.avi");
  AddJob("clip_h264_aac.mp4");
  std::vector<std::string> log;
  pane_->OnLog = [&](const std::string& line) { log.push_back(line); };
  pane_->PlayButton();  // no row selected: the first row plays
  ASSERT_EQ(log.size(), 2u);  // the file's description, then its duration and size
  EXPECT_NE(log[0].find("clip_mpeg4_mp3.avi"), std::string::npos) << log[0];
  EXPECT_EQ(log[1].rfind("duration: 3.0", 0), 0u) << log[1];
  EXPECT_NE(log[1].find(", frame size: 320x240"), std::string::npos) << log[1];
  EXPECT_EQ(jobs_.Selected(), 0);
  EXPECT_EQ(pane_->ButtonsEnabled(), (Buttons{false, true, true, true}));
  EXPECT_EQ(pane_->DurationText(), "0:00:03");
  ASSERT_TRUE(WaitForPosition(300000));
  EXPECT_TRUE(test::WaitUntil([&] { return pane_->TimeText().startsWith("00:00:00."); }));

  pane_->PauseButton();
  EXPECT_EQ(pane_->ButtonsEnabled(), (Buttons{true, false, true, true}));
  EXPECT_TRUE(pane_->Paused());
  jobs_.Select(1);
  pane_->PlayButton();  // resumes the paused file; it does not open the other row
  EXPECT_FALSE(pane_->Paused());
  EXPECT_EQ(pane_->DurationText(), "0:00:03");
  EXPECT_EQ(pane_->Player().Probe().VideoStreamCount(), 1);
  TVideoStreamInfo video;
  ASSERT_TRUE(pane_->Player().Probe().GetVideoStreamInfo(-1, video));
  EXPECT_EQ(video.Width, 320);

  pane_->StopButton();
  EXPECT_EQ(pane_->ButtonsEnabled(), (Buttons{true, false, false, false}));
  EXPECT_EQ(pane_->TimeText(), "00:00:00");
  EXPECT_EQ(pane_->DurationText(), "00:00:00");
  EXPECT_FALSE(pane_->PositionSlider().isEnabled());
  EXPECT_TRUE(pane_->Stopped());
}

TEST_F(PreviewPaneTest, TheEndOfAFileLeavesOnlyPlay) {
  AddJob("clip_bgr24_320x240.avi");  // 0.16 s
  pane_->PlayButton();
  ASSERT_TRUE(test::WaitUntil([&] { return pane_->Stopped(); }));
  EXPECT_EQ(pane_->ButtonsEnabled(), (Buttons{true, false, false, false}));
  EXPECT_EQ(pane_->TimeText(), "00:00:00");
  EXPECT_EQ(pane_->DurationText(), "00:00:00");
  EXPECT_FALSE(pane_->PositionSlider().isEnabled());
  EXPECT_TRUE(pane_->Player().Paused());  // open and paused at its start
}

TEST_F(PreviewPaneTest, OnlyALeftButtonReleaseOverTheSliderSeeks) {
  AddJob("clip_mpeg4_mp3.avi");
  pane_->PlayButton();
  ASSERT_TRUE(WaitForPosition(100000));
  QSlider& slider = pane_->PositionSlider();
  ASSERT_TRUE(slider.isEnabled());
  slider.setFocus();
  QTest::keyClick(&slider, Qt::Key_End);  // the keyboard moves the slider but does not seek
  EXPECT_EQ(slider.value(), slider.maximum());
  QTest::qWait(200);
  EXPECT_LT(pane_->Player().Position(), 1500000);

  slider.setValue(slider.maximum() * 9 / 10);
  const int64_t before = pane_->Player().Position();
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() / 2, slider.height() / 2));
  // Far sooner than playing on would get there.
  EXPECT_TRUE(test::WaitUntil([&] { return pane_->Player().Position() >= 2500000; }, 1200)) << before;
  EXPECT_LT(before, 1300000);
}

TEST_F(PreviewPaneTest, SnapshotHoldsThePictureShown) {
  Settings().SetSnapOutPutDir(homeDir_.File("snaps"));  // no trailing separator
  AddJob("clip_mpeg4_mp3.avi");
  pane_->PlayButton();
  ASSERT_TRUE(WaitForPosition(500000));
  pane_->PauseButton();
  QTest::qWait(200);
  test::SaveScreen(*pane_, "preview");
  pane_->SnapshotButtonWidget().click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], homeDir_.File("snaps") + "/");
  for (const char* name : {"Snapshot_full.bmp", "Snapshot_small.bmp", "Snapshot_full.jpg", "Snapshot_small.jpg"})
    EXPECT_TRUE(fs::exists(homeDir_.File("snaps/") + name)) << name;

  Bitmap24 full, small;
  ASSERT_TRUE(LoadBmp24(homeDir_.File("snaps/Snapshot_full.bmp"), full));
  ASSERT_TRUE(LoadBmp24(homeDir_.File("snaps/Snapshot_small.bmp"), small));
  EXPECT_EQ(full.Width(), 320);
  EXPECT_EQ(full.Height(), 240);
  EXPECT_EQ(small.Width(), 256);
  EXPECT_EQ(small.Height(), 183);
  // The full picture, brought to where the pane draws it, is the picture on screen.
  const Bitmap24 shown = pane_->Surface().Picture();
  ASSERT_EQ(shown.Width(), 256);
  const PictureRect at = FitPicture(0, 1, 1, 320, 240, shown.Width(), shown.Height());
  const Bitmap24 scaled = StretchPicture(full, at.width, at.height);
  int64_t sum = 0;
  for (int y = 0; y < at.height; ++y)
    for (int x = 0; x < 3 * at.width; ++x) sum += std::abs(scaled.Row(y)[x] - shown.Row(at.y + y)[3 * at.x + x]);
  EXPECT_LT(static_cast<double>(sum) / (3.0 * at.width * at.height), 12.0);

  pane_->SnapshotButton();  // a second snapshot overwrites the same four files
  EXPECT_EQ(std::distance(fs::directory_iterator(homeDir_.File("snaps")), fs::directory_iterator()), 4);
}

TEST_F(PreviewPaneTest, SnapshotOfSoundOnlyDoesNothing) {
  Settings().SetSnapOutPutDir(homeDir_.File("snaps"));
  AddJob("audio_stereo.mp3");
  pane_->PlayButton();
  ASSERT_TRUE(WaitForPosition(200000));
  pane_->SnapshotButton();
  EXPECT_TRUE(opened_.empty());
  EXPECT_FALSE(fs::exists(homeDir_.File("snaps")));
}

}  // namespace
}  // namespace quadrel
