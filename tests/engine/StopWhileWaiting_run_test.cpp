// Stop reaches a task wherever it waits: reading at the native rate with the
// input's timestamps moved far ahead, the task waits for the wall clock before
// its first packet, and Stop must end it at once, not when the wait is over; the
// output, which never got a packet, does not stay behind.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "common/TestMedia.h"
#include "engine/FFmpegEngine.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;

TEST(StopWhileWaiting, StopEndsANativeRateTaskWaitingForALateFirstPacket) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  test::ScratchDir dir;
  test::TerminateRecorder recorder;
  recorder.Attach(engine);
  TInputOptions input;
  input.ExtOptions = "re=1\nitsoffset=60";  // the first packet is due a minute from the start
  const int32_t task = engine.AddTask(test::MediaFile("clip_mpeg4_mp3.avi"), input);
  ASSERT_EQ(task, 0) << engine.LastErrorText();
  ASSERT_TRUE(engine.SetOutputFile(task, dir.File("late.avi"), test::QuickAviOptions())) << engine.LastErrorText();
  engine.StartTask(1);
  test::PumpUntil([] { return false; }, 700ms);  // the task is waiting by now
  ASSERT_FALSE(recorder.FinalSeen());
  const auto before = std::chrono::steady_clock::now();
  engine.Stop(true);
  // A hang check, not a speed target: waiting out the offset would take a minute.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
  ASSERT_TRUE(recorder.WaitFinal(20s));
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].Finished);
  EXPECT_FALSE(events[0].Exception) << events[0].ExceptionMsg;
  engine.ClearTasks();
  // Stopped before its first packet: the output held only its header and is gone.
  EXPECT_FALSE(std::filesystem::exists(dir.File("late.avi")));
}

}  // namespace
}  // namespace quadrel
