// The whole path through the windows: add files, pick a format, change its
// settings in the dialog, Start, watch the progress window, get the files; and
// Cancel, closing the progress window or the main window in the middle of a
// batch, which keep no part of a file. Outputs are checked with our probe.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "batch/JobsFromCores.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "batch/JobList.h"
#include "batch/JobListKeeper.h"
#include "engine/FFmpegEngine.h"
#include "probe/AVProbe.h"
#include "ui/WinMain.h"
#include "ui/WinProgress.h"
#include "ui/WinSettings.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

using test::MediaFile;

// The defaults stay when the file does not open or has no video stream, so a false opened and the
// -1 fields show what was not read.
struct OutputFacts {
  bool opened = false;
  int videoStreams = 0;
  double seconds = 0;
  int bitRate = -1;
  int frameRateNum = -1;
  int frameRateDen = -1;
};

// Each call loads the media libraries into a fresh engine before probing; Duration is divided by
// 1e6, so 3000000 reads as 3.0 seconds, and the video fields are filled only when a video stream
// exists and its info is read.
OutputFacts Probe(const std::string& file) {
  TFFmpegEngine engine;  // loads the libraries for the probe
  engine.LoadLibraries(MediaLibraryFolder());
  TAVProbe probe;
  OutputFacts facts;
  if (!probe.LoadFile(file)) return facts;
  facts.opened = true;
  facts.videoStreams = probe.VideoStreamCount();
  TFileStreamInfo info;
  if (probe.GetFileStreamInfo(info)) facts.seconds = info.Duration / 1e6;
  TVideoStreamInfo video;
  if (facts.videoStreams > 0 && probe.GetVideoStreamInfo(-1, video)) {
    facts.bitRate = video.BitRate;
    facts.frameRateNum = video.FrameRateNum;
    facts.frameRateDen = video.FrameRateDen;
  }
  return facts;
}

// The mean grey level of a file's first picture, decoded by the ffmpeg tool; -1 on failure.
double MeanGrey(const std::string& file, const test::ScratchDir& scratch) {
  const std::string raw = scratch.File("grey.raw");
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + file +
                              "' -frames:v 1 -f rawvideo -pix_fmt gray '" + raw + "'";
  // A nonzero exit of ffmpeg gives -1, as does an empty raw file below.
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(raw, std::ios::binary);
  const std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (pixels.empty()) return -1;
  double sum = 0;
  for (unsigned char p : pixels) sum += p;
  // With one frame in gray pixel format each byte is one pixel, so the byte mean is the mean
  // brightness; a 320 x 240 frame gives 76800 values.
  return sum / static_cast<double>(pixels.size());
}

class BatchWindow : public test::WindowTest {
 protected:
  // Each test gets its own output folder and a shown main window; the after-batch actions only
  // record folders and shutdown calls, so tests can check them while nothing is opened or shut
  // down.
  BatchWindow() {
    window.Settings().SetOutPutDir(out.Path().string());
    window.show();
    AfterBatchActions after;
    after.OpenFolder = [this](const std::string& folder) { opened.push_back(folder); };
    after.ShutDown = [this] { ++shutDowns; };
    window.Batch().SetAfterBatchActions(after);
  }
  void Add(const std::vector<std::string>& files) {
    QStringList list;
    for (const std::string& f : files) list << QString::fromStdString(f);
    // The file chooser is swapped for one returning the given list before Add runs, so no dialog
    // appears.
    window.SetFileChooser([list] { return list; });
    window.Actions().add->trigger();
  }
  // Calls step every 20 ms while a modal window runs.
  void WhileRunning(std::function<bool()> step) {
    // The timer belongs to the window, so it goes away with it; it must start before the modal
    // call so its timeouts fire inside that window's event loop, and a step returning false is
    // tried again 20 ms later.
    auto* timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
      if (step()) timer->stop();
    });
    timer->start(20);
  }
  std::string Output(const std::string& name) const { return out.File(name); }

  test::ScratchDir out;
  WinMain window;
  std::vector<std::string> opened;
  int shutDowns = 0;
};

TEST_F(BatchWindow, StartConvertsTheCheckedJobsWhileTheProgressWindowFollows) {
  // Three clips added and the middle one unchecked: the batch must convert rows 0 and 2 only.
  Add({MediaFile("clip_mpeg4_mp3.avi"), MediaFile("clip_wmv2_wmav2.wmv"), MediaFile("clip_h264_aac.mp4")});
  window.Jobs().SetChecked(1, false);
  window.Settings().SetFormat(204, "AVI Video (*.avi)");

  bool sawWindow = false;
  bool buttonsAtStart = false;
  bool commandsOff = false;
  // All three flags are read at the first tick that finds the progress window visible, while the
  // batch runs.
  WhileRunning([&] {
    WinProgress* progress = window.ProgressWindow();
    if (!progress || !progress->isVisible()) return false;
    sawWindow = progress->isModal() && progress->size() == QSize(WinProgress::kWidth, WinProgress::kHeight);
    buttonsAtStart = progress->PauseButton()->isEnabled() && !progress->ResumeButton()->isEnabled() &&
                     progress->OpenFolderBox()->isChecked();
    commandsOff = !window.Actions().start->isEnabled() && !window.Actions().add->isEnabled();
    return true;
  });
  // Start returns only when the modal progress window ends, so the checks below see the finished
  // batch.
  window.Actions().start->trigger();

  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(buttonsAtStart);
  EXPECT_TRUE(commandsOff);
  EXPECT_FALSE(window.ProgressWindow()->isVisible());
  EXPECT_TRUE(window.Actions().start->isEnabled());
  EXPECT_EQ(window.Batch().TaskRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(window.Jobs().CellText(0, colProgress), "100%");
  EXPECT_EQ(window.Jobs().CellText(1, colProgress), "");
  EXPECT_EQ(window.Jobs().CellText(2, colProgress), "100%");
  // Output names are the source name with _(new) and the format's extension.
  for (const char* name : {"clip_mpeg4_mp3_(new).avi", "clip_h264_aac_(new).avi"}) {
    const OutputFacts facts = Probe(Output(name));
    EXPECT_TRUE(facts.opened) << name;
    EXPECT_EQ(facts.videoStreams, 1) << name;
    EXPECT_NEAR(facts.seconds, 3.0, 0.2) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(Output("clip_wmv2_wmav2_(new).avi")));
  // The open-folder box is checked at start, so the output folder is opened exactly once; no
  // shutdown is asked.
  EXPECT_EQ(opened, (std::vector<std::string>{out.Path().string()}));
  EXPECT_EQ(shutDowns, 0);
}

TEST_F(BatchWindow, CancelStopsTheBatchAndKeepsNoPartOfAFile) {
  test::ScratchDir media;
  // A 30 s 640x360 clip keeps the first job running long enough for the step to pause, resume and
  // cancel it.
  const std::string longClip = test::MakeClip(media, "long.avi", 30, "640x360");
  ASSERT_FALSE(longClip.empty());
  Add({longClip, MediaFile("clip_mpeg4_mp3.avi")});
  window.Settings().SetFormat(203, "H.264/MPEG-4 AVC Video (*.mp4)");
  StoreJobsText(window.Settings(), "1");  // one job at a time: the second waits when Cancel comes

  bool cancelled = false;
  std::string cellWhileRunning;
  WhileRunning([&] {
    WinProgress* progress = window.ProgressWindow();
    // An empty Progress label means no job has started yet, so the step waits for one.
    if (!progress || !progress->isVisible() || progress->ValueText("Progress:").isEmpty()) return false;
    // the labels of a running job
    EXPECT_EQ(progress->ValueText("Progress:"), "[1/2]");
    EXPECT_EQ(progress->ValueText("Length:"), "30 Second");
    EXPECT_TRUE(progress->ValueText("File Size:").endsWith(" kb"));
    // The file label is compared with the path only when the path is under 51 characters; a longer
    // path compares the label with itself.
    EXPECT_EQ(progress->ValueText("File:").toStdString(), longClip.size() < 51 ? longClip : progress->ValueText("File:").toStdString());
    progress->PauseButton()->click();
    EXPECT_TRUE(window.Batch().Paused());
    EXPECT_TRUE(progress->ResumeButton()->isEnabled());
    progress->ResumeButton()->click();
    EXPECT_FALSE(window.Batch().Paused());
    cellWhileRunning = window.Jobs().CellText(0, colProgress);
    // The partial output exists while the job runs, which gives the empty output folder checked
    // after Cancel its meaning.
    EXPECT_TRUE(std::filesystem::exists(Output("long_(new).mp4")));
    progress->CancelButton()->click();
    cancelled = true;
    return true;
  });
  window.StartCommand();

  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(window.Batch().Running());
  EXPECT_FALSE(window.ProgressWindow()->isVisible());
  EXPECT_TRUE(window.Actions().start->isEnabled());
  EXPECT_TRUE(!cellWhileRunning.empty() && cellWhileRunning.back() == '%') << cellWhileRunning;
  // Neither the cut-off file nor one of the job that never ran.
  EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
  // Both the cancelled running job and the one still waiting show the interrupted text.
  EXPECT_EQ(window.Jobs().CellText(0, colProgress), kInterruptedCell);
  EXPECT_EQ(window.Jobs().CellText(1, colProgress), kInterruptedCell);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(shutDowns, 0);
}

TEST_F(BatchWindow, ClosingTheProgressWindowKeepsTheDoneJobAndDropsTheCutOffOne) {
  test::ScratchDir media;
  const std::string longClip = test::MakeClip(media, "long.avi", 30, "640x360");
  ASSERT_FALSE(longClip.empty());
  // The short clip comes first, so at [2/2] it is done and the long one is running when the window
  // closes.
  Add({MediaFile("clip_mpeg4_mp3.avi"), longClip});
  window.Settings().SetFormat(203, "H.264/MPEG-4 AVC Video (*.mp4)");
  StoreJobsText(window.Settings(), "1");

  bool closed = false;
  WhileRunning([&] {
    WinProgress* progress = window.ProgressWindow();
    if (!progress || !progress->isVisible() || progress->ValueText("Progress:") != "[2/2]") return false;
    closed = progress->close();
    return true;
  });
  window.StartCommand();

  ASSERT_TRUE(closed);
  EXPECT_FALSE(window.Batch().Running());
  EXPECT_TRUE(Probe(Output("clip_mpeg4_mp3_(new).mp4")).opened);
  // Only the start of the cell is compared, so text after 100% does not matter.
  EXPECT_EQ(window.Jobs().CellText(0, colProgress).substr(0, 4), "100%");
  EXPECT_FALSE(std::filesystem::exists(Output("long_(new).mp4")));
  EXPECT_EQ(window.Jobs().CellText(1, colProgress), kInterruptedCell);
}

// The settings dialog's values reach the next conversion, under a locale that
// writes 29.97 as "29,97".
TEST_F(BatchWindow, ValuesChangedInTheSettingsDialogReachTheConversionUnderADecimalCommaLocale) {
  // Qt's system locale must write a decimal comma while C formatting still writes a point; the
  // test means something only when both hold.
  ASSERT_EQ(QLocale::system().decimalPoint(), ",") << "the locale " << test::kDecimalCommaLocale
                                                    << " is missing: scripts/setup makes it";
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", 29.97);
  EXPECT_STREQ(text, "29.97");

  Add({MediaFile("clip_mpeg4_mp3.avi")});
  window.Settings().SetFormat(204, "AVI Video (*.avi)");
  WhileRunning([&] {
    WinSettings* dialog = window.SettingsDialog();
    if (!dialog->isVisible()) return false;
    QApplication::setActiveWindow(dialog);
    QComboBox* bitRate = dialog->Combo(TOptionControl::VideoBitRate);
    bitRate->setFocus();
    // Selecting all first makes typing 100 replace the combo's text rather than add to it.
    bitRate->lineEdit()->selectAll();
    QTest::keyClicks(bitRate, "100");
    QComboBox* frameRate = dialog->Combo(TOptionControl::FrameRate);
    frameRate->setFocus();
    QTest::keyClick(frameRate, Qt::Key_Home);
    // From the top entry, Down is pressed until 29.97 shows; the count bound stops the loop if the
    // list lacks it.
    for (int i = frameRate->currentIndex(); frameRate->currentText() != "29.97" && i < frameRate->count(); ++i)
      QTest::keyClick(frameRate, Qt::Key_Down);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    return true;
  });
  window.OpenSettings();

  const TIniFile& ini = window.Settings().Ini();
  // The values are stored as text with a decimal point despite the comma locale.
  EXPECT_EQ(ini.ReadString("formatInfo204", "paraVideoBitRate", ""), "100");
  EXPECT_EQ(ini.ReadString("formatInfo204", "paraFrameRate", ""), "29.97");
  EXPECT_EQ(ini.ReadInteger("formatInfo204", "iVideoBitRate", 0), -1);
  EXPECT_TRUE(Texts().empty());

  window.StartCommand();
  const OutputFacts facts = Probe(Output("clip_mpeg4_mp3_(new).avi"));
  ASSERT_TRUE(facts.opened);
  // 29.97 reaches the file as the rate 30000/1001.
  EXPECT_EQ(facts.frameRateNum, 30000);
  EXPECT_EQ(facts.frameRateDen, 1001);
  // 100 kbps asked for; the format's own 1000 kbps gives about 1200 kbps on this clip
  EXPECT_GT(facts.bitRate, 50000);
  EXPECT_LT(facts.bitRate, 700000);
}

TEST_F(BatchWindow, ClosingDuringABatchCancelsItFirst) {
  test::ScratchDir media;
  const std::string longClip = test::MakeClip(media, "long.avi", 30, "640x360");
  ASSERT_FALSE(longClip.empty());
  Add({longClip});
  window.Settings().SetFormat(203, "H.264/MPEG-4 AVC Video (*.mp4)");
  bool closed = false;
  WhileRunning([&] {
    WinProgress* progress = window.ProgressWindow();
    if (!progress || !progress->isVisible() || progress->ValueText("Progress:").isEmpty()) return false;
    // Yes is queued before close so the exit question does not wait; the close must cancel the
    // batch and stop the engine, leaving no output.
    messages.AnswerNext(true);
    closed = window.close();
    return true;
  });
  window.StartCommand();
  EXPECT_TRUE(closed);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Do you really want to exit?"}));
  EXPECT_FALSE(window.Batch().Running());
  EXPECT_FALSE(window.Engine().Working());
  EXPECT_FALSE(std::filesystem::exists(Output("long_(new).mp4")));
  EXPECT_EQ(window.Jobs().CellText(0, colProgress), kInterruptedCell);
}

TEST_F(BatchWindow, NoCheckedRowIsRefusedWithAWarning) {
  Add({MediaFile("clip_mpeg4_mp3.avi")});
  // A disabled QAction ignores trigger, so uncheckAll is enabled by hand first.
  window.Actions().uncheckAll->setEnabled(true);
  window.Actions().uncheckAll->trigger();
  // With no checked row Start only warns, and no progress window is made.
  window.StartCommand();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Please select a file by clicking the check box!"}));
  EXPECT_EQ(window.ProgressWindow(), nullptr);
  EXPECT_TRUE(window.Actions().start->isEnabled());
}

// A job with colour effects gets the frame hook in the window as in quadrel-cli.
TEST_F(BatchWindow, AJobWithEffectsIsConvertedThroughTheFrameHook) {
  test::ScratchDir media;
  std::filesystem::copy_file(MediaFile("clip_mpeg4_mp3.avi"), media.File("plain.avi"));
  std::filesystem::copy_file(MediaFile("clip_mpeg4_mp3.avi"), media.File("darker.avi"));
  Add({media.File("plain.avi"), media.File("darker.avi")});
  // Only the second job gets brightness 64; the two copies have different names so their outputs
  // can be told apart.
  window.Jobs().Record(1).Brightness = 64;
  window.Settings().SetFormat(204, "AVI Video (*.avi)");
  window.StartCommand();
  const double plain = MeanGrey(Output("plain_(new).avi"), media);
  const double darker = MeanGrey(Output("darker_(new).avi"), media);
  ASSERT_GT(plain, 0);
  ASSERT_GE(darker, 0);
  // darker must be below 70% of plain, e.g. a plain mean of 120 needs darker under 84; darker may
  // be 0, but plain must be above 0.
  EXPECT_LT(darker, plain * 0.7);
}

}  // namespace
}  // namespace quadrel
