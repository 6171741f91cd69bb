// Two-pass H.264: each task's statistics go to the log its "passlogfile" names, so
// two tasks running at once never share one, and nothing lands in the current folder.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "MediaCheck.h"
#include "common/TestMedia.h"
#include "engine/FFmpegEngine.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TOutputOptions PassOptions(int pass, const std::string& prefix) {
  TOutputOptions options;
  options.VideoCodec = "libx264";
  options.DisableAudio = true;
  options.ExtOptions = "pass=" + std::to_string(pass) + "\npasslogfile=" + prefix + "\nb=300k";
  return options;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TwoPass, ParallelH264TasksKeepTheirOwnLogs) {
  test::ScratchDir work;  // the current folder of the run
  test::ScratchDir dir;
  struct Back {
    fs::path old = fs::current_path();
    ~Back() { fs::current_path(old); }
  } back;
  fs::current_path(work.Path());
  const std::string sources[] = {test::MediaFile("clip_640x480.mp4"), test::MediaFile("clip_mpeg4_mp3.avi")};
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    TFFmpegEngine engine;
    ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
    test::TerminateRecorder recorder;
    recorder.Attach(engine);
    for (int t = 0; t < 2; ++t)
      ASSERT_EQ(test::AddConversion(engine, sources[t], dir.File("out" + std::to_string(t) + ".mp4"),
                                    PassOptions(pass, dir.File("task" + std::to_string(t)))),
                t);
    engine.StartTask(2);
    ASSERT_TRUE(recorder.WaitFinal(300s));
    for (const TTerminateInfo& info : recorder.Events())
      EXPECT_FALSE(info.Exception) << info.TaskIndex << ": " << info.ExceptionMsg;
    for (int t = 0; t < 2; ++t) {
      const std::string log = FileText(dir.File("task" + std::to_string(t) + "-0.log"));
      EXPECT_NE(log.find("#options:"), std::string::npos) << "task " << t << " has no statistics of its own";
      // Each log describes its own source's picture size.
      EXPECT_NE(log.find(t == 0 ? "640x480" : "320x240"), std::string::npos) << log.substr(0, 200);
    }
    EXPECT_TRUE(fs::is_empty(work.Path())) << "a log was written into the current folder";
  }
  for (int t = 0; t < 2; ++t) EXPECT_GT(test::ReadMediaFacts(dir.File("out" + std::to_string(t) + ".mp4")).video.packets, 10);
}

}  // namespace
}  // namespace quadrel
