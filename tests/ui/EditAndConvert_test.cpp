// From the dialogs to the output file: a job trimmed and cropped through the trim
// and crop dialogs converts to the chosen stretch and margins.
#include <QPushButton>
#include <QSpinBox>
#include <cstdlib>
#include <mutex>

#include "PlayingWindows.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "engine/FFmpegEngine.h"
#include "player/HeadlessSurface.h"
#include "probe/AVProbe.h"
#include "ui/RangeSlider.h"
#include "ui/WinCrop.h"
#include "ui/WinTrim.h"

namespace quadrel {
namespace {

struct QuietView final : BatchProgressView {
  void BatchStarted(int) override {}
  void ShowProgress(const BatchProgress&) override {}
  void JobEnded(const BatchJobResult& r) override { ended.push_back(r); }
  void BatchEnded() override {}
  bool OpenFolderAfter() const override { return false; }
  bool ShutDownAfter() const override { return false; }
  std::vector<BatchJobResult> ended;
};

// The first picture of a file, as the player's hook hands it over.
Bitmap24 FirstPicture(const std::string& file) {
  std::mutex lock;
  Bitmap24 first;
  HeadlessSurface surface(16, 16);
  TZIVuzuzu player;
  if (!player.LibrariesLoaded()) player.LoadLibraries(MediaLibraryFolder());
  player.SetDisableAudio(true);
  player.SetHook(true);
  player.SetOnHook([&](TCustomPlayer*, Bitmap24& picture, int64_t) {
    std::lock_guard<std::mutex> guard(lock);
    if (first.Empty()) first = picture;
  });
  if (!player.Open(file, &surface)) return first;
  test::WaitUntil([&] {
    std::lock_guard<std::mutex> guard(lock);
    return !first.Empty();
  });
  player.Stop(true);
  return first;
}

bool Red(const Bitmap24& b, int x, int y) {
  const uint8_t* p = b.Row(y) + 3 * x;
  return p[2] > 160 && p[1] < 90 && p[0] < 90;
}

class EditAndConvert : public test::PlayingWindowTest {};

TEST_F(EditAndConvert, TheOutputHoldsTheTrimmedStretchAndTheCroppedPicture) {
  const test::ScratchDir out;
  Settings().SetOutPutDir(out.Path().string());
  Settings().SetFormat(204, "AVI");  // MPEG-4 in AVI, size "as source", full zoom
  TFFmpegEngine engine;
  JobList jobs;
  // 3 s of a grey 320 x 240 picture in an 8 pixels wide red frame, with sound.
  const std::string source = out.File("framed.avi");
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                         "color=c=gray:s=320x240:r=25:d=3,drawbox=x=0:y=0:w=320:h=240:color=red:t=8 "
                         "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -ac 2 "
                         "-c:v mpeg4 -q:v 2 -c:a libmp3lame '" + source + "'").c_str()), 0);
  const Bitmap24 before = FirstPicture(source);
  ASSERT_FALSE(before.Empty());
  ASSERT_TRUE(Red(before, 160, 2) && Red(before, 2, 120) && Red(before, 160, 237) && Red(before, 317, 120));

  const AddFilesResult added =
      AddFiles(jobs, engine, StoredAddFilesFormat(Settings(), TIniFile(global_.FormatFile())), {source});
  ASSERT_EQ(added.Added, 1);

  {
    WinTrim trim;
    trim.Begin(jobs);
    RangeSlider& range = trim.Selection();
    range.setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(&range, Qt::Key_PageUp);  // start at 3/10
    QTest::keyClick(&range, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&range, Qt::Key_PageDown);  // end at 7/10
    trim.OkButton().click();
  }
  const TlvFilesRecord& job = jobs.Record(0);
  EXPECT_NEAR(job.TrimStart, 900000, 100000);
  EXPECT_NEAR(job.TrimDuration, 1200000, 100000);

  {
    WinCrop crop;
    crop.Begin(jobs);
    crop.MarginBox(MarginBox::Up).setValue(10);    // 10 x 240 / 251 = 9.6: 10
    crop.MarginBox(MarginBox::Left).setValue(20);  // 20 x 320 / 336 = 19.0: 18
    crop.MarginBox(MarginBox::Down).setValue(30);  // 30 x 240 / 251 = 28.7: 28
    crop.OkButton().click();
  }
  EXPECT_EQ(job.CropTop, 10);
  EXPECT_EQ(job.CropLeft, 18);
  EXPECT_EQ(job.CropBottom, 28);
  EXPECT_EQ(job.CropRight, 0);

  BatchController batch(engine, jobs, Settings(), global_.FormatFile());
  batch.SetAfterBatchActions({[](const std::string&) {}, [] {}});
  ASSERT_TRUE(batch.Start());
  QuietView view;
  batch.Begin(view);
  batch.WaitUntilEnded();
  ASSERT_EQ(view.ended.size(), 1u);
  ASSERT_TRUE(view.ended[0].Finished) << view.ended[0].Message;

  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(view.ended[0].DestFile)) << view.ended[0].DestFile;
  TFileStreamInfo file;
  ASSERT_TRUE(probe.GetFileStreamInfo(file));
  EXPECT_NEAR(file.Duration, job.TrimDuration, 120000);
  TVideoStreamInfo video;
  ASSERT_TRUE(probe.GetVideoStreamInfo(-1, video));
  // The format keeps the source's size: the part inside the margins is scaled to it.
  EXPECT_EQ(video.Width, 320);
  EXPECT_EQ(video.Height, 240);
  const Bitmap24 after = FirstPicture(view.ended[0].DestFile);
  ASSERT_EQ(after.Width(), 320);
  EXPECT_FALSE(Red(after, 160, 2));    // cut off above (10 pixels)
  EXPECT_FALSE(Red(after, 2, 120));    // on the left (18)
  EXPECT_FALSE(Red(after, 160, 237));  // below (28)
  EXPECT_TRUE(Red(after, 317, 120));   // kept on the right (no margin)
}

}  // namespace
}  // namespace quadrel
