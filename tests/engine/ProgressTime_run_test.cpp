// The output time a run reports goes only forward, also while an encoder with a
// look-ahead has written no picture yet and the sound is already written.
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "common/TestMedia.h"
#include "engine/FFmpegEngine.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;

TEST(ProgressTime, NeverGoesBackDuringARun) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  test::ScratchDir dir;
  std::vector<int64_t> times;  // main thread only
  engine.OnProgress = [&](TCustomFFmpegEngine&, PProgressInfo info) { times.push_back(info->CurrentDuration); };
  // Paces the run so that several reports fall within the encoder's look-ahead.
  engine.OnCustomHook = [](TCustomFFmpegEngine&, PHookInfo) { std::this_thread::sleep_for(25ms); };
  test::TerminateRecorder recorder;
  recorder.Attach(engine);
  TOutputOptions options;
  options.VideoCodec = "libx264";
  options.AudioCodec = "aac";
  options.CustomHook = true;
  ASSERT_EQ(test::AddConversion(engine, test::MediaFile("clip_h264_aac.mp4"), dir.File("out.mp4"), options), 0);
  engine.StartTask(1);
  ASSERT_TRUE(recorder.WaitFinal());
  ASSERT_EQ(recorder.Events().size(), 2u);
  EXPECT_TRUE(recorder.Events()[0].Finished);

  ASSERT_GE(times.size(), 3u);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i], times[i - 1]) << "report " << i;
  EXPECT_NEAR(static_cast<double>(times.back()), 3e6, 0.2e6);
}

}  // namespace
}  // namespace quadrel
