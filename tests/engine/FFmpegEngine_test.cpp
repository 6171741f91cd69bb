// The engine component's properties, task list and refusals.
#include "engine/FFmpegEngine.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "common/TestMedia.h"
#include "engine/FFmpegException.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

using test::MediaFile;
using test::ScratchDir;

// Checks TFFmpegEngine without long conversions: default property values, the 100 ms floor of the
// progress interval, AddTask errors and input probing, RemoveTask renumbering, the limit of 20
// output files per task, and which calls throw FFmpegException while the engine is working. Only
// the last test runs a task, slowed by a sleeping hook so the refusals land while it runs.
TEST(FFmpegEngine, DefaultsAndProgressIntervalFloor) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  EXPECT_EQ(engine.Version(), "3.3");
  EXPECT_FALSE(engine.Preview());
  EXPECT_FALSE(engine.PreviewBitmap());
  EXPECT_EQ(engine.ProgressInterval(), 500);
  EXPECT_EQ(engine.ThreadPriority(), TThreadPriority::tpNormal);
  EXPECT_TRUE(engine.TriggerEventInMainThread());
  EXPECT_EQ(engine.CodecThreads(), 1);
  EXPECT_EQ(engine.TaskCount(), 0);

  struct Case {
    int32_t given;
    int32_t stored;
  };
  // Any value below 100, negative ones included, is stored as 100; 100 and above are kept as
  // given, so 101 stays 101.
  for (const Case c : {Case{50, 100}, Case{100, 100}, Case{-7, 100}, Case{101, 101}, Case{2000, 2000}}) {
    engine.SetProgressInterval(c.given);
    EXPECT_EQ(engine.ProgressInterval(), c.stored) << "given " << c.given;
  }
}

TEST(FFmpegEngine, AddTaskOnMissingFileNamesTheFile) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  const std::string missing = dir.File("nothing here.avi");
  // A missing input gives index -1, adds nothing, and leaves the path followed by the system's
  // error text.
  EXPECT_EQ(engine.AddTask(missing), -1);
  EXPECT_EQ(engine.LastErrorText(), missing + ": No such file or directory");
  EXPECT_EQ(engine.TaskCount(), 0);
}

TEST(FFmpegEngine, AddTaskProbesTheInputAndRemoveTaskRenumbers) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ASSERT_EQ(engine.AddTask(MediaFile("clip_mpeg4_mp3.avi")), 0) << engine.LastErrorText();
  ASSERT_EQ(engine.AddTask(MediaFile("audio_stereo.mp3")), 1) << engine.LastErrorText();
  ASSERT_EQ(engine.AddTask(MediaFile("clip_h264_aac.mp4")), 2) << engine.LastErrorText();

  // The arguments are the task index and the input index within that task.
  TAVProbe* probe = engine.InputProbe(2, 0);
  ASSERT_NE(probe, nullptr);
  TVideoStreamInfo video;
  ASSERT_TRUE(probe->GetVideoStreamInfo(-1, video)) << probe->LastErrorText();
  EXPECT_EQ(video.Width, 640);
  EXPECT_EQ(video.Height, 360);
  // There is no second input and no task 3, so both lookups give null.
  EXPECT_EQ(engine.InputProbe(2, 1), nullptr);
  EXPECT_EQ(engine.InputProbe(3, 0), nullptr);

  engine.RemoveTask(1);
  ASSERT_EQ(engine.TaskCount(), 2);
  // The former third task is now the second, and its probe moved with it.
  ASSERT_NE(engine.InputProbe(1, 0), nullptr);
  // After removing task 1, the mp4 probe answers at index 1.
  EXPECT_EQ(engine.InputProbe(1, 0)->VideoStreamCount(), 1);
  engine.RemoveTask(7);  // out of range: nothing happens
  EXPECT_EQ(engine.TaskCount(), 2);

  engine.ClearTasks();
  EXPECT_EQ(engine.TaskCount(), 0);
  // No error text is left after this sequence of successful calls.
  EXPECT_EQ(engine.LastErrorText(), "");
}

TEST(FFmpegEngine, TwentyFirstOutputIsRefused) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  const int32_t task = engine.AddTask(MediaFile("audio_mono.wav"));
  ASSERT_EQ(task, 0) << engine.LastErrorText();
  TOutputOptions options;
  options.AudioCodec = "pcm_s16le";
  // Outputs 0 to 19 are accepted; the 21st is refused with the limit in its message.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(engine.SetOutputFile(task, dir.File("out" + std::to_string(i) + ".wav"), options))
        << i << ": " << engine.LastErrorText();
  }
  EXPECT_FALSE(engine.SetOutputFile(task, dir.File("out20.wav"), options));
  EXPECT_EQ(engine.LastErrorText(), "max output files 20 reached");
  // Task 5 does not exist, so the call fails.
  EXPECT_FALSE(engine.SetOutputFile(5, dir.File("x.wav"), options));
}

TEST(FFmpegEngine, OperationsAreRefusedWhileWorking) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  ScratchDir dir;
  test::TerminateRecorder recorder;
  recorder.Attach(engine);
  // The hook keeps the task busy long enough to be refused while it runs.
  engine.OnCustomHook = [](TCustomFFmpegEngine&, PHookInfo) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  ASSERT_EQ(test::AddConversion(engine, MediaFile("clip_mpeg4_mp3.avi"), dir.File("a.avi"),
                                test::QuickAviOptions(true)),
            0);
  engine.StartTask(1);
  // Fails the test if the call returns; otherwise the exception text must equal the expected
  // message.
  auto expectRefused = [](const std::function<void()>& call, const std::string& message) {
    try {
      call();
      ADD_FAILURE() << "not refused: " << message;
    } catch (const FFmpegException& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  };
  expectRefused([&] { engine.AddTask(MediaFile("audio_mono.wav")); }, "Cannot AddTask while working.");
  expectRefused([&] { engine.SetOutputFile(0, dir.File("b.avi")); }, "Cannot SetOutputFile while working.");
  expectRefused([&] { engine.RemoveTask(0); }, "Cannot RemoveTask while working.");
  expectRefused([&] { engine.StartTask(1); }, "Cannot StartTask while working.");
  expectRefused([&] { engine.ClearTasks(); }, "Cannot ClearTasks while working.");
  engine.Stop(true);
  ASSERT_TRUE(recorder.WaitFinal());

  // Still working after the run until the list is cleared.
  expectRefused([&] { engine.AddTask(MediaFile("audio_mono.wav")); }, "Cannot AddTask while working.");
  // Clearing ends the working state, and indexing starts again at 0.
  engine.ClearTasks();
  EXPECT_FALSE(engine.Working());
  EXPECT_EQ(engine.AddTask(MediaFile("audio_mono.wav")), 0) << engine.LastErrorText();
}

}  // namespace
}  // namespace quadrel
