// Running tasks through the engine component: events and their records, the number
// of tasks at once, synchronous runs, failures, stop, pause and resume.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "MediaCheck.h"
#include "common/TestMedia.h"
#include "engine/FFmpegEngine.h"
#include "engine/FFmpegException.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"

namespace quadrel {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test::MediaFile;
using test::ScratchDir;
using test::TerminateRecorder;

// Drives whole conversions through TFFmpegEngine and checks what its handlers report and on which
// thread. Each test loads the libraries, queues conversions with test::AddConversion into a
// scratch folder, and attaches a TerminateRecorder. It then calls StartTask with a number of tasks
// at once, or Stop, Pause or Resume, and waits for the final event, the one with TaskIndex -1 that
// follows one event per task. Hooks that sleep slow the worker so that checks on timing, overlap
// and paused frame counts have room. TaskSpans gathers each task's first and last hooked frame
// under a mutex, because hooks of several workers call it at once.
TEST(FFmpegEngineRun, EventsOfAnAsynchronousRun) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  const auto mainThread = std::this_thread::get_id();
  // Turns on the bitmap previews that OnPreviewBitmap receives; the checks at the end expect at
  // least one of them, at 320x240 and on the main thread.
  engine.SetPreviewBitmap(true);

  // One progress report kept by value, with the time it arrived and whether it came on the main
  // thread, so spacing and thread can be checked after the run.
  struct Progress {
    TProgressInfo info;
    Clock::time_point at;
    bool onMain;
  };
  std::vector<Progress> progress;  // main thread only
  // The report behind the pointer is copied into the vector at once; only that copy is read after
  // the run.
  engine.OnProgress = [&](TCustomFFmpegEngine&, PProgressInfo info) {
    progress.push_back({*info, Clock::now(), std::this_thread::get_id() == mainThread});
  };
  int previews = 0;
  bool previewsOnMain = true;
  engine.OnPreviewBitmap = [&](TCustomFFmpegEngine&, const TPreviewInfo& info) {
    ++previews;
    previewsOnMain = previewsOnMain && std::this_thread::get_id() == mainThread;
    EXPECT_EQ(info.TaskIndex, 0);
    ASSERT_NE(info.Bitmap, nullptr);
    EXPECT_EQ(info.Bitmap->Width(), 320);
    EXPECT_EQ(info.Bitmap->Height(), 240);
  };
  std::vector<int32_t> hookFrames;  // worker only, read after the run
  std::vector<int64_t> hookTimes;
  // Atomic because the hook writes it on the worker while the test body reads it on the main
  // thread.
  std::atomic<bool> hookOnMain{false};
  engine.OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo info) {
    if (std::this_thread::get_id() == mainThread) hookOnMain = true;
    EXPECT_EQ(info->TaskIndex, 0);
    // A delivered hook call starts with Update set and StopHook cleared; this hook changes
    // neither, so every frame keeps coming.
    EXPECT_TRUE(info->Update);
    EXPECT_FALSE(info->StopHook);
    ASSERT_NE(info->Bitmap, nullptr);
    EXPECT_EQ(info->Bitmap->Width(), 320);
    EXPECT_EQ(info->Bitmap->Height(), 240);
    hookFrames.push_back(info->FrameNumber);
    hookTimes.push_back(info->PTS);
    std::this_thread::sleep_for(15ms);  // paces the run so that several reports fall due
  };
  // Collects every termination event with the thread it arrived on; WaitFinal blocks until the
  // final event (TaskIndex -1) or a timeout.
  TerminateRecorder recorder;
  recorder.Attach(engine);

  // The first task queued on an empty list gets index 0.
  ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_mpeg4_mp3.avi"), dir.File("out.avi"),
                                test::QuickAviOptions(true)),
            0);
  // A count of 1 runs one task at a time on a worker and returns at once, which is why the test
  // must wait for the final event.
  engine.StartTask(1);
  ASSERT_TRUE(recorder.WaitFinal());

  const auto events = recorder.Events();
  // Exactly one event for task 0 and then the final event, which also reports Finished and no
  // exception.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].TaskIndex, 0);
  EXPECT_TRUE(events[0].Finished);
  EXPECT_FALSE(events[0].Exception);
  EXPECT_EQ(events[0].ExceptionMsg, "");
  EXPECT_EQ(events[1].TaskIndex, -1);
  EXPECT_TRUE(events[1].Finished);
  EXPECT_FALSE(events[1].Exception);
  for (auto id : recorder.Threads()) EXPECT_NE(id, mainThread) << "termination arrives off the main thread";
  EXPECT_TRUE(engine.AllDone());

  // The hook ran on the worker for every frame, numbered from 1, in time order.
  EXPECT_FALSE(hookOnMain.load());
  // The hook sees each decoded picture once, so 75 calls, while the encoder writes 76 packets
  // because one picture lasts two frames.
  ASSERT_EQ(hookFrames.size(), 75u);
  for (std::size_t i = 0; i < hookFrames.size(); ++i) EXPECT_EQ(hookFrames[i], static_cast<int32_t>(i) + 1);
  EXPECT_TRUE(std::is_sorted(hookTimes.begin(), hookTimes.end()));
  // The first picture is at time 0, matching the clip's start.
  EXPECT_EQ(hookTimes.front(), 0);

  // Progress on the main thread, at least the interval apart, the final report last.
  ASSERT_GE(progress.size(), 2u);
  for (const auto& p : progress) {
    EXPECT_TRUE(p.onMain);
    EXPECT_EQ(p.info.TaskIndex, 0);
  }
  // The loop skips the gap before the last report, because the final report is sent when the task
  // ends and may follow the previous one closely; 450 ms leaves a margin under the default
  // interval of 500 ms.
  for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
    EXPECT_GE(progress[i].at - progress[i - 1].at, 450ms) << "report " << i;
  }
  const TProgressInfo& last = progress.back().info;
  // The final report carries FileIndex -1, while every earlier one carries 0, as the check below
  // requires.
  EXPECT_EQ(last.FileIndex, -1);
  EXPECT_EQ(last.FrameNumber, 76);  // 75 pictures from 0 s to 3.04 s, one of them lasting two frames
  EXPECT_GT(last.CurrentSize, 0);
  // Durations are compared to 3e6, about three seconds of the clip in microseconds, with more
  // slack on the current position than on the total.
  EXPECT_NEAR(static_cast<double>(last.TotalDuration), 3e6, 0.1e6);
  EXPECT_NEAR(static_cast<double>(last.CurrentDuration), 3e6, 0.2e6);
  EXPECT_TRUE(std::all_of(progress.begin(), progress.end() - 1, [](const Progress& p) { return p.info.FileIndex == 0; }));

  EXPECT_GT(previews, 0);
  EXPECT_TRUE(previewsOnMain);
  const auto facts = test::ReadMediaFacts(dir.File("out.avi"));
  ASSERT_TRUE(facts.opened);
  // The 76 packets read back match the FrameNumber of the final progress report.
  EXPECT_EQ(facts.video.packets, 76);
}

// Per task, the wall-clock times of its first and last hooked frame.
struct TaskSpans {
  std::mutex lock;
  std::map<int32_t, std::pair<Clock::time_point, Clock::time_point>> spans;

  // try_emplace stores now as both start and end only on a task's first frame; each later frame
  // just moves the end, so the pair runs from first to last hooked frame.
  void Frame(int32_t task) {
    std::lock_guard<std::mutex> guard(lock);
    const auto now = Clock::now();
    auto [it, fresh] = spans.try_emplace(task, now, now);
    it->second.second = now;
  }
  bool Started(int32_t task) {
    std::lock_guard<std::mutex> guard(lock);
    return spans.count(task) != 0;
  }
};

TEST(FFmpegEngineRun, StartTaskWithOneRunsTasksStrictlyInTurn) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  TaskSpans spans;
  engine.OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo info) {
    spans.Frame(info->TaskIndex);
    // The short sleep stretches each task so that its span is measurable against the next one.
    std::this_thread::sleep_for(2ms);
  };
  TerminateRecorder recorder;
  recorder.Attach(engine);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_wmv2_wmav2.wmv"), dir.File(std::to_string(i) + ".avi"),
                                  test::QuickAviOptions(true)),
              i);
  }
  engine.StartTask(1);
  ASSERT_TRUE(recorder.WaitFinal());

  const auto events = recorder.Events();
  // With one task at a time the task events come in queue order, 0, 1, 2, then the final event.
  ASSERT_EQ(events.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].TaskIndex, i);
    EXPECT_TRUE(events[i].Finished);
  }
  EXPECT_EQ(events[3].TaskIndex, -1);
  ASSERT_EQ(spans.spans.size(), 3u);
  // Each task's last hooked frame comes before the next task's first, so no two spans overlap.
  EXPECT_LT(spans.spans[0].second, spans.spans[1].first);
  EXPECT_LT(spans.spans[1].second, spans.spans[2].first);
}

TEST(FFmpegEngineRun, StartTaskWithTwoRunsTwoAtOnceAndTheThirdWhenOneEnds) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  TaskSpans spans;
  // Hooks of all tasks share one lock, so the frames of two running tasks interleave.
  engine.OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo info) {
    spans.Frame(info->TaskIndex);
    std::this_thread::sleep_for(4ms);
  };
  TerminateRecorder recorder;
  recorder.Attach(engine);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_wmv2_wmav2.wmv"), dir.File(std::to_string(i) + ".avi"),
                                  test::QuickAviOptions(true)),
              i);
  }
  // Two tasks at once: tasks 0 and 1 start together and task 2 waits for a free slot.
  engine.StartTask(2);
  ASSERT_TRUE(recorder.WaitFinal());

  ASSERT_EQ(spans.spans.size(), 3u);
  // Two spans overlap exactly when each starts before the other ends; these two checks test both
  // halves.
  EXPECT_LT(spans.spans[1].first, spans.spans[0].second) << "the first two tasks run at the same time";
  EXPECT_LT(spans.spans[0].first, spans.spans[1].second);
  // The earlier of the two end times is when the first slot frees; task 2 must begin after it.
  const auto firstEnd = std::min(spans.spans[0].second, spans.spans[1].second);
  EXPECT_GT(spans.spans[2].first, firstEnd) << "the third task starts only when one of the first two ended";
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events.back().TaskIndex, -1);
  // Completion order of the parallel tasks may vary, so only Finished is checked per position, not
  // the order.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(events[i].Finished) << i;
}

TEST(FFmpegEngineRun, SynchronousRunDeliversEverythingOnTheCallingThread) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  const auto self = std::this_thread::get_id();
  // Counts progress reports that arrive on any other thread; with StartTask(0) it must stay 0.
  std::atomic<int> progressElsewhere{0};
  engine.OnProgress = [&](TCustomFFmpegEngine&, PProgressInfo) {
    if (std::this_thread::get_id() != self) ++progressElsewhere;
  };
  std::string clearFromFinal;
  TerminateRecorder recorder;
  // The extra handler runs for each recorded event; at the final one it tries to clear the list
  // and keeps the refusal message.
  recorder.Attach(engine, [&](TCustomFFmpegEngine& sender, const TTerminateInfo& info) {
    if (info.TaskIndex != -1) return;
    try {
      sender.ClearTasks();
    } catch (const FFmpegException& e) {
      clearFromFinal = e.what();
    }
  });
  ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_wmv2_wmav2.wmv"), dir.File("a.avi")), 0);
  ASSERT_EQ(test::AddConversion(engine, MediaFile("audio_mono.wav"), dir.File("b.avi")), 1);
  // A count of 0 runs the tasks on the calling thread and returns only after every event,
  // including the final one, has been delivered.
  engine.StartTask(0);

  // Everything has been delivered when StartTask returns.
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].TaskIndex, 0);
  EXPECT_EQ(events[1].TaskIndex, 1);
  EXPECT_EQ(events[2].TaskIndex, -1);
  EXPECT_TRUE(events[0].Finished && events[1].Finished && events[2].Finished);
  // Every termination event arrived on the test's own thread.
  for (auto id : recorder.Threads()) EXPECT_EQ(id, self);
  EXPECT_EQ(progressElsewhere.load(), 0);
  // The final handler runs inside StartTask, so the list cannot be cleared there.
  EXPECT_EQ(clearFromFinal, "Cannot ClearTasks while working.");
  // The refused clear left both tasks in place; once StartTask has returned, ClearTasks succeeds.
  EXPECT_EQ(engine.TaskCount(), 2);
  engine.ClearTasks();
  EXPECT_EQ(engine.TaskCount(), 0);
}

TEST(FFmpegEngineRun, FailedTasksAreReportedAndTheNextStillRuns) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  TerminateRecorder recorder;
  recorder.Attach(engine);
  // A task without output.
  ASSERT_EQ(engine.AddTask(MediaFile("audio_mono.wav")), 0);
  // A video-only input for an audio-only output: no stream to convert.
  TOutputOptions wav;
  wav.AudioCodec = "pcm_s16le";
  // The input holds only video while the output takes audio only, so task 1 has nothing to
  // convert.
  ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_640x480.mp4"), dir.File("silent.wav"), wav), 1);
  ASSERT_EQ(test::AddConversion(engine, MediaFile("audio_mono.wav"), dir.File("good.avi")), 2);
  // Task 0 has no output file at all, so it fails before any conversion starts.
  engine.StartTask(1);
  ASSERT_TRUE(recorder.WaitFinal());

  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].TaskIndex, 0);
  // A failed task reports Finished false and Exception true, with the engine's message as text.
  EXPECT_FALSE(events[0].Finished);
  EXPECT_TRUE(events[0].Exception);
  EXPECT_EQ(events[0].ExceptionMsg, "At least one output file must be specified");
  EXPECT_EQ(events[1].TaskIndex, 1);
  EXPECT_FALSE(events[1].Finished);
  EXPECT_TRUE(events[1].Exception);
  // Only a non-empty message is required for task 1, not its exact wording.
  EXPECT_NE(events[1].ExceptionMsg, "");
  EXPECT_EQ(events[2].TaskIndex, 2);
  // The failures of tasks 0 and 1 do not stop the queue; task 2 still runs to the end.
  EXPECT_TRUE(events[2].Finished);
  EXPECT_EQ(events[3].TaskIndex, -1);
  // The final event reports Finished and no exception even though two tasks failed.
  EXPECT_TRUE(events[3].Finished);
  EXPECT_FALSE(events[3].Exception);
  // A task that wrote nothing leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("silent.wav")));
}

TEST(FFmpegEngineRun, StopBeforeAnyStartReportsEveryTaskThenTheFinalEvent) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  TerminateRecorder recorder;
  recorder.Attach(engine);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_wmv2_wmav2.wmv"), dir.File(std::to_string(i) + ".avi")), i);
  }
  // Stop with nothing running still emits one event per queued task, each with Finished and
  // Exception false, and then the final event.
  engine.Stop(true);
  ASSERT_TRUE(recorder.WaitFinal());
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].TaskIndex, i);
    EXPECT_FALSE(events[i].Finished);
    EXPECT_FALSE(events[i].Exception);
  }
  EXPECT_EQ(events[3].TaskIndex, -1);
  EXPECT_TRUE(events[3].Finished);
  engine.ClearTasks();
  // Any file left in the folder must hold data; an empty folder passes as well.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_GT(entry.file_size(), 0u) << entry.path();
}

TEST(FFmpegEngineRun, PauseHoldsTheWorkerAndResumeLetsItFinish) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  std::atomic<int> frames{0};
  engine.OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo info) {
    frames = info->FrameNumber;
    std::this_thread::sleep_for(2ms);
  };
  TerminateRecorder recorder;
  recorder.Attach(engine);
  ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_mpeg4_mp3.avi"), dir.File("p.avi"),
                                test::QuickAviOptions(true)),
            0);
  engine.StartTask(1);
  // PumpUntil returns true once the predicate holds; five frames make sure the worker is mid-task
  // before the pause.
  ASSERT_TRUE(test::PumpUntil([&] { return frames.load() >= 5; }));
  engine.Pause();
  test::PumpUntil([] { return false; }, 100ms);  // a frame in flight may still pass
  // Sampled after the grace period, so a frame that was in flight at Pause is already counted.
  const int held = frames.load();
  test::PumpUntil([] { return false; }, 400ms);
  // Across 400 ms more the frame number must not move.
  EXPECT_EQ(frames.load(), held) << "a paused task converts nothing";
  EXPECT_FALSE(recorder.FinalSeen());
  engine.Resume();
  ASSERT_TRUE(recorder.WaitFinal());
  // After Resume the task runs to its last picture, 75, the same count the hook saw in the first
  // test.
  EXPECT_EQ(frames.load(), 75);
  EXPECT_TRUE(recorder.Events().front().Finished);
}

TEST(FFmpegEngineRun, StopWakesAPausedTaskAndKeepsWhatWasWritten) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  std::atomic<int> frames{0};
  engine.OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo info) {
    frames = info->FrameNumber;
    std::this_thread::sleep_for(5ms);
  };
  TerminateRecorder recorder;
  recorder.Attach(engine);
  ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_mpeg4_mp3.avi"), dir.File("s.avi"),
                                test::QuickAviOptions(true)),
            0);
  engine.StartTask(1);
  ASSERT_TRUE(test::PumpUntil([&] { return frames.load() >= 30; }));
  // Pause first, so Stop(true) has to wake a paused worker; if it did not, WaitFinal would time
  // out.
  engine.Pause();
  engine.Stop(true);
  ASSERT_TRUE(recorder.WaitFinal());
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].Finished);
  EXPECT_FALSE(events[0].Exception);
  // Fewer than 75 frames shows the stop cut the conversion short.
  EXPECT_LT(frames.load(), 75);
  const auto facts = test::ReadMediaFacts(dir.File("s.avi"));
  ASSERT_TRUE(facts.opened) << "the stopped output is readable";
  // At least 25 packets were kept, a margin under the 30 frames hooked before the pause.
  EXPECT_GE(facts.video.packets, 25);
}

}  // namespace
}  // namespace quadrel
