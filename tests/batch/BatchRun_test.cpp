// The job list's Add and the batch controller over the real engine, on short clips.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BatchFixture.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "batch/FormatSections.h"
#include "engine/FFmpegEngine.h"

namespace quadrel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A progress window that remembers what it was shown.
struct RecordingView final : BatchProgressView {
  // Each override stores what it receives so the test can read it after WaitUntilEnded; started
  // stays -1 and closed stays 0 if the batch never began or never ended.
  void BatchStarted(int count) override { started = count; }
  void ShowProgress(const BatchProgress& p) override { progress.push_back(p); }
  void JobEnded(const BatchJobResult& r) override { ended.push_back(r); }
  void BatchEnded() override { ++closed; }
  // The controller asks these two when a batch ends. openFolder defaults to true and shutDown to
  // false, so a plain run expects one folder opening and no shutdown.
  bool OpenFolderAfter() const override { return openFolder; }
  bool ShutDownAfter() const override { return shutDown; }

  int started = -1;
  int closed = 0;
  bool openFolder = true;
  bool shutDown = false;
  std::vector<BatchProgress> progress;
  std::vector<BatchJobResult> ended;
};

// Fixture over the real engine. The libraries are loaded from MediaLibraryFolder, and the
// after-batch actions are replaced by lambdas that only record, so no folder opens and nothing
// shuts down.
class BatchRun : public test::BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // An ASSERT in SetUp is fatal, so gtest skips the test body when the libraries cannot be
    // loaded.
    ASSERT_TRUE(engine_.LoadLibraries(MediaLibraryFolder()));
    controller_ = std::make_unique<BatchController>(engine_, jobs_, Settings(), Global().FormatFile());
    AfterBatchActions after;
    // Both lambdas capture this and record into opened_ and shutDowns_. The tests read these after
    // the batch to see whether the controller ran each action.
    after.OpenFolder = [this](const std::string& folder) { opened_.push_back(folder); };
    after.ShutDown = [this] { ++shutDowns_; };
    controller_->SetAfterBatchActions(after);
  }

  // Stores the format code in Settings. Add reads the stored format on each call, so this must
  // come before Add for the destination names to follow it.
  void UseFormat(int code) { Settings().SetFormat(code, "x"); }

  AddFilesResult Add(const std::vector<std::string>& paths) {
    // The format is read anew from Settings and the format file on every call, so a UseFormat in
    // between affects only later additions.
    return AddFiles(jobs_, engine_, StoredAddFilesFormat(Settings(), TIniFile(Global().FormatFile())), paths);
  }

  // Start, run to the end, return whether Start made tasks.
  bool RunBatch(RecordingView& view, int atOnce = 1) {
    // Start returns false when it makes no tasks, for example when no row is checked, and Begin is
    // then not called. After WaitUntilEnded the tests expect BatchEnded to have been reported
    // once.
    if (!controller_->Start()) return false;
    controller_->Begin(view, atOnce);
    controller_->WaitUntilEnded();
    return true;
  }

  TFFmpegEngine engine_;
  JobList jobs_;
  // Declared after engine_ and jobs_, so it is destroyed before them and never outlives the engine
  // and list it was built over.
  std::unique_ptr<BatchController> controller_;
  std::vector<std::string> opened_;
  int shutDowns_ = 0;
};

// Five paths go in: the clip, an unreadable file, the clip again, a folder and a sound-only file.
// Only the first clip and the sound file are added, so AddIndex reads 0 and 4, their places in the
// argument list.
TEST_F(BatchRun, AddProbesEachFileAndSkipsWhatItCannotUse) {
  UseFormat(203);
  const std::string clip = test::MediaFile("clip_mpeg4_mp3.avi");
  // An earlier output already has the name the first clip would get, so its destination takes the
  // _(new_1) suffix checked below.
  std::ofstream(out_.File("clip_mpeg4_mp3_(new)_ipod.mp4")) << "earlier";
  const AddFilesResult r = Add({clip, test::MediaFile("not_media.avi"), clip, out_.Path().string(),
                                test::MediaFile("audio_stereo.mp3")});
  ASSERT_TRUE(r.LibrariesLoaded);
  EXPECT_EQ(r.Added, 2);
  ASSERT_EQ(jobs_.Count(), 2);
  // Each file is opened by a probing task during Add, and none of these tasks may remain in the
  // engine once Add returns.
  EXPECT_EQ(engine_.TaskCount(), 0);  // the probing tasks are gone again
  EXPECT_EQ(jobs_.Selected(), 0);

  EXPECT_EQ(jobs_.CellText(0, colSource), clip);
  // Lengths show whole seconds. Both length columns read 3 for the 3-second clip, and the trimmed
  // one equals the full one because no trim is set.
  EXPECT_EQ(jobs_.CellText(0, colLength), "3");
  EXPECT_EQ(jobs_.CellText(0, colTrimmedLength), "3");
  EXPECT_EQ(jobs_.CellText(0, colDestination), "clip_mpeg4_mp3_(new_1)_ipod.mp4");
  // The sound-only file still gets the format's _ipod.mp4 name. No earlier output has that name,
  // so it keeps the plain _(new) suffix.
  EXPECT_EQ(jobs_.CellText(1, colDestination), "audio_stereo_(new)_ipod.mp4");
  EXPECT_EQ(jobs_.Record(0).AddIndex, 0);
  EXPECT_EQ(jobs_.Record(1).AddIndex, 4);
  EXPECT_EQ(jobs_.Record(1).DurationSec, 5);
  // The zoom mode is taken from the ini entry of format 203, the format selected above.
  EXPECT_EQ(jobs_.Record(0).ZoomMode, ReadZoomMode(Settings().Ini(), 203));
  // What the batch needs of each source was learned while adding it.
  EXPECT_TRUE(jobs_.Facts(0).Known);
  EXPECT_TRUE(jobs_.Facts(0).Picture.HasVideo);
  EXPECT_GT(jobs_.Facts(0).Picture.Width, 0);
  // Integer division drops the fraction, so any duration from 3.0 s up to just under 4.0 s passes.
  EXPECT_EQ(jobs_.Facts(0).DurationUs / 1000000, 3);
  EXPECT_FALSE(jobs_.Facts(1).Picture.HasVideo);
  EXPECT_TRUE(jobs_.Facts(1).HasAudio);

  // The duplicate and the folder are skipped without a reason text. Only the unreadable file
  // carries one.
  ASSERT_EQ(r.Skipped.size(), 3u);
  EXPECT_EQ(r.Skipped[0].Path, test::MediaFile("not_media.avi"));
  EXPECT_FALSE(r.Skipped[0].Reason.empty());
  EXPECT_TRUE(r.Skipped[1].Reason.empty());  // named twice
  EXPECT_TRUE(r.Skipped[2].Reason.empty());  // a folder

  // Adding the same file again later adds nothing.
  EXPECT_EQ(Add({clip}).Added, 0);
}

// Three one-second clips are added, and the middle row is unchecked while still showing progress
// text from before. The batch must neither run that row nor clear its text.
TEST_F(BatchRun, CheckedRowsBecomeTasksAndTheirProgressReachesTheirRows) {
  UseFormat(204);
  Add({test::ShortClip("a.avi", 1), test::ShortClip("b.avi", 1), test::ShortClip("c.avi", 1)});
  ASSERT_EQ(jobs_.Count(), 3);
  jobs_.SetChecked(1, false);
  jobs_.SetProgress(1, "37%");  // left by an earlier batch

  RecordingView view;
  ASSERT_TRUE(RunBatch(view));
  // TaskRows maps task index to list row: task 0 is row 0 and task 1 is row 2. The progress loop
  // below relies on the same mapping.
  EXPECT_THAT(controller_->TaskRows(), ElementsAre(0, 2));
  EXPECT_EQ(view.started, 2);
  EXPECT_EQ(view.closed, 1);
  EXPECT_FALSE(controller_->Running());
  EXPECT_EQ(engine_.TaskCount(), 0);  // emptied by the final event

  EXPECT_EQ(jobs_.CellText(0, colProgress), "100%");
  EXPECT_EQ(jobs_.CellText(1, colProgress), "37%");
  EXPECT_EQ(jobs_.CellText(2, colProgress), "100%");
  for (const BatchProgress& p : view.progress) {
    EXPECT_EQ(p.Row, p.TaskIndex == 0 ? 0 : 2);
    // ProgressText counts tasks from one over the task total, so task index 1 shows [2/2].
    EXPECT_EQ(p.ProgressText, "[" + std::to_string(p.TaskIndex + 1) + "/2]");
  }
  ASSERT_EQ(view.ended.size(), 2u);
  for (const BatchJobResult& r : view.ended) {
    EXPECT_TRUE(r.Finished) << r.Message;
    // Format 204 writes .avi files here, and each output must open in the probe.
    EXPECT_EQ(std::filesystem::path(r.DestFile).extension(), ".avi");
    EXPECT_TRUE(test::ProbeOutput(r.DestFile).opened);
  }
  // The name is the source stem plus _(new), placed in the output folder, so a.avi becomes
  // a_(new).avi.
  EXPECT_EQ(view.ended[0].DestFile, OutDir() + "/a_(new).avi");
  // The view left openFolder true and the last job finished, so the folder is opened once.
  // shutDown was false, so no shutdown is counted.
  EXPECT_THAT(opened_, ElementsAre(OutDir()));
  EXPECT_EQ(shutDowns_, 0);
}

// With its only row unchecked, Start refuses, shows exactly one warning box and creates no engine
// task.
TEST_F(BatchRun, NoCheckedRowIsRefusedWithTheWarning) {
  Add({test::ShortClip("a.avi", 1)});
  jobs_.UncheckAll();
  EXPECT_FALSE(controller_->Start());
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].text, "Please select a file by clicking the check box!");
  EXPECT_EQ(messages_.Shown()[0].caption, "Warning");
  EXPECT_EQ(engine_.TaskCount(), 0);
}

// The stored priority is applied on every Start, even here where the list is empty and Start makes
// no tasks.
TEST_F(BatchRun, PriorityValueSetsTheWorkerPriority) {
  const struct {
    int stored;
    TThreadPriority expected;
  } cases[] = {{0, TThreadPriority::tpIdle},
               {1, TThreadPriority::tpNormal},
               {2, TThreadPriority::tpLower},
               {3, TThreadPriority::tpLowest},
               {5, TThreadPriority::tpLowest}};  // unchanged from the case before
  // Values 0 to 3 each pick a priority. The value 5 matches none, so the engine keeps what was set
  // before, which is tpLowest from value 3.
  for (const auto& c : cases) {
    Settings().SetPriority(c.stored);
    controller_->Start();  // nothing checked: only the priority is applied
    EXPECT_EQ(engine_.ThreadPriority(), c.expected) << c.stored;
  }
  // A fresh engine shows what an unmatched value leaves behind: with nothing set before, 5 leaves
  // it at tpNormal.
  TFFmpegEngine fresh;
  BatchController other(fresh, jobs_, Settings(), Global().FormatFile());
  Settings().SetPriority(5);
  other.Start();
  EXPECT_EQ(fresh.ThreadPriority(), TThreadPriority::tpNormal);
}

// Row 1's crop is larger than the picture, so the second and last job fails. The view asks for
// both folder opening and shutdown, yet neither runs, because only a finished last job triggers
// them.
TEST_F(BatchRun, AfterBatchActionsFollowOnlyALastJobThatFinished) {
  UseFormat(204);
  Add({test::ShortClip("a.avi", 1), test::ShortClip("b.avi", 1)});
  ASSERT_EQ(jobs_.Count(), 2);
  jobs_.Record(1).CropTop = 1000;  // more than the picture: the job fails
  RecordingView view;
  view.shutDown = true;
  ASSERT_TRUE(RunBatch(view));
  ASSERT_EQ(view.ended.size(), 2u);
  EXPECT_TRUE(view.ended[0].Finished);
  EXPECT_FALSE(view.ended[1].Finished);
  EXPECT_TRUE(view.ended[1].Failed);
  EXPECT_FALSE(view.ended[1].Message.empty());
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(shutDowns_, 0);

  // Unchecking the failed row makes the finished row the last job. The same view settings then
  // give one folder opening and one shutdown.
  jobs_.SetChecked(1, false);
  RecordingView again;
  again.shutDown = true;
  ASSERT_TRUE(RunBatch(again));
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(shutDowns_, 1);
}

// The 30-second clip keeps the first task busy long enough for the batch to be stopped while it
// runs.
TEST_F(BatchRun, CancelStopsTheEngineAndEndsTheBatchWithoutActions) {
  UseFormat(204);
  Add({test::ShortClip("long.avi", 30), test::ShortClip("a.avi", 1)});
  RecordingView view;
  ASSERT_TRUE(controller_->Start());
  controller_->Begin(view, 1);
  // This overload waits with a condition that holds once any progress has been reported. The
  // checks below expect the batch to have ended there, with no job finished, no folder opened and
  // row 0 short of 100%.
  controller_->WaitUntilEnded([&] { return !view.progress.empty(); });
  EXPECT_FALSE(controller_->Running());
  EXPECT_EQ(view.closed, 1);
  EXPECT_EQ(engine_.TaskCount(), 0);
  ASSERT_EQ(view.ended.size(), 2u);
  // Both jobs report an end, including the one that never started.
  for (const BatchJobResult& r : view.ended) EXPECT_FALSE(r.Finished);
  EXPECT_TRUE(opened_.empty());
  EXPECT_NE(jobs_.CellText(0, colProgress), "100%");
}

TEST_F(BatchRun, CancelBeforeAnythingIsWrittenLeavesNoEmptyOutputs) {
  // Every task's output is created when the batch starts; a task stopped before
  // its first picture, or never started, leaves a file that holds nothing.
  UseFormat(204);
  Add({test::ShortClip("long.avi", 30), test::ShortClip("a.avi", 1)});
  RecordingView view;
  ASSERT_TRUE(controller_->Start());
  // Results, read right after Start, lists each planned job, and every output file exists before
  // Begin is called.
  const std::vector<BatchJobResult> planned = controller_->Results();
  ASSERT_EQ(planned.size(), 2u);
  for (const BatchJobResult& r : planned) EXPECT_TRUE(std::filesystem::exists(r.DestFile)) << r.DestFile;
  controller_->Begin(view, 1);
  // Cancelling straight after Begin stops the long first task early and the second task before it
  // starts.
  controller_->Cancel();
  controller_->WaitUntilEnded();
  ASSERT_EQ(view.ended.size(), 2u);
  for (const BatchJobResult& r : view.ended) {
    EXPECT_EQ(r.Verdict.Outcome, JobOutcome::Stopped) << r.DestFile;
    // What a stopped task wrote stays; an output without a picture goes.
    if (std::filesystem::exists(r.DestFile)) EXPECT_GT(test::ProbeOutput(r.DestFile).seconds, 0) << r.DestFile;
  }
  // The second output was created by Start but never written, so it is removed when the batch
  // ends.
  EXPECT_FALSE(std::filesystem::exists(planned[1].DestFile)) << "the job that never started";
}

// TrimStart and TrimDuration are in microseconds here: the job starts at 1 s and converts 1.5 s of
// the 3-second clip.
TEST_F(BatchRun, TrimmedJobConvertsItsStretchAndProgressRunsAgainstIt) {
  UseFormat(204);
  Add({test::ShortClip("three.avi", 3)});
  jobs_.Record(0).TrimStart = 1'000'000;
  jobs_.Record(0).TrimDuration = 1'500'000;
  RecordingView view;
  ASSERT_TRUE(RunBatch(view));
  ASSERT_EQ(view.ended.size(), 1u);
  ASSERT_TRUE(view.ended[0].Finished) << view.ended[0].Message;
  const test::OutputFacts facts = test::ProbeOutput(view.ended[0].DestFile);
  EXPECT_NEAR(facts.seconds, 1.5, 0.2);
  // Progress is measured against the trimmed length, 1,500,000, not the clip's 3 seconds.
  for (const BatchProgress& p : view.progress) EXPECT_EQ(p.TotalDuration, 1'500'000);
}

// A source whose length is unknown is still added, with its length shown as 0.
TEST_F(BatchRun, SourceWithoutDurationStillConverts) {
  UseFormat(204);
  ASSERT_EQ(Add({test::ClipWithoutDuration()}).Added, 1);
  EXPECT_EQ(jobs_.CellText(0, colLength), "0");
  RecordingView view;
  ASSERT_TRUE(RunBatch(view));
  ASSERT_EQ(view.ended.size(), 1u);
  EXPECT_TRUE(view.ended[0].Finished) << view.ended[0].Message;
  for (const BatchProgress& p : view.progress) {
    // Without a total no percentage can be computed, so any report without a positive
    // TotalDuration must carry -1.
    if (p.TotalDuration <= 0) EXPECT_EQ(p.Percent, -1);
  }
  // Done, with the warning that the source has no sound.
  EXPECT_EQ(jobs_.CellText(0, colProgress), "100% !");
  EXPECT_GT(test::ProbeOutput(view.ended[0].DestFile).videoStreams, 0);
}

// Two sources named same.avi come from different folders, and an earlier same_(new).avi already
// sits in the output folder. The jobs take _(new_1) and _(new_2) in list order, and the earlier
// file keeps its text.
TEST_F(BatchRun, SourcesWithTheSameNameAndEarlierOutputsAreNeverOverwritten) {
  UseFormat(204);
  test::ScratchDir other;
  const std::string first = test::ShortClip("same.avi", 1);
  const std::string second = other.File("same.avi");
  std::filesystem::copy_file(first, second);
  std::ofstream(out_.File("same_(new).avi")) << "keep me";
  Add({first, second});
  ASSERT_EQ(jobs_.Count(), 2);
  RecordingView view;
  ASSERT_TRUE(RunBatch(view));
  ASSERT_EQ(view.ended.size(), 2u);
  EXPECT_EQ(view.ended[0].DestFile, OutDir() + "/same_(new_1).avi");
  EXPECT_EQ(view.ended[1].DestFile, OutDir() + "/same_(new_2).avi");
  for (const BatchJobResult& r : view.ended) EXPECT_TRUE(r.Finished) << r.Message;
  std::ifstream kept(out_.File("same_(new).avi"));
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
}

// Only row 1 sets an effect, Brightness 300, so only frames of that job may reach the hook.
TEST_F(BatchRun, OnlyJobsWithEffectsGoThroughTheFrameHook) {
  UseFormat(204);
  Add({test::ShortClip("a.avi", 1), test::ShortClip("b.avi", 1)});
  jobs_.Record(1).Brightness = 300;
  std::mutex lock;
  std::set<std::string> hooked;
  int frames = 0;
  // The mutex guards the set and the counter, which the hook updates from wherever the engine
  // calls it. An ASSERT inside the lambda only returns from the lambda, but the failure is still
  // recorded.
  controller_->SetHookHandler([&](const TlvFilesRecord& job, THookInfo& info) {
    std::lock_guard<std::mutex> guard(lock);
    hooked.insert(job.SourceFile);
    ++frames;
    ASSERT_NE(info.Bitmap, nullptr);
  });
  RecordingView view;
  ASSERT_TRUE(RunBatch(view));
  EXPECT_THAT(hooked, ElementsAre(jobs_.Caption(1)));
  // A one-second clip gives at least 20 calls, which shows the hook runs per frame rather than
  // once per job.
  EXPECT_GE(frames, 20);
}

// Format 300 runs with two tasks at once, so tasks may end in any order. Each result is matched to
// its row through TaskRows, and no output may have a video stream.
TEST_F(BatchRun, SeveralTasksAtOnceKeepTheirRows) {
  UseFormat(300);
  Add({test::ShortClip("a.avi", 1), test::ShortClip("b.avi", 1), test::ShortClip("c.avi", 1)});
  RecordingView view;
  ASSERT_TRUE(RunBatch(view, 2));
  ASSERT_EQ(view.ended.size(), 3u);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(jobs_.CellText(row, colProgress), "100%");
  for (const BatchJobResult& r : view.ended) {
    EXPECT_TRUE(r.Finished) << r.Message;
    EXPECT_EQ(r.Row, controller_->TaskRows()[r.TaskIndex]);
    EXPECT_EQ(test::ProbeOutput(r.DestFile).videoStreams, 0);
  }
}

}  // namespace
}  // namespace quadrel
