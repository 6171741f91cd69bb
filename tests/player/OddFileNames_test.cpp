// Files whose names hold ":" at several places, a leading "-", spaces, quotes and
// non-Latin letters open as files in the probe, the engine and the player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "PlayerHarness.h"
#include "common/TestMedia.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/FFmpegTask.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

// Runs the test inside a scratch folder, so that names are given as they are
// typed: relative, with nothing in front of their first ":".
class OddFileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  test::ScratchDir dir_;
  std::filesystem::path old_;
};

const char* const kNames[] = {
    "clip:1.avi", "a:b:c.avi", "clip.avi:", "-clip.avi", "my clip.avi", "it's \"the\" clip.avi", "клип:日本.avi",
};

TEST_F(OddFileNames, OpenAsFilesInProbeEngineAndPlayer) {
  ASSERT_TRUE(TFFmpegLoader::Instance().Load(kEngineLibraries));
  const std::string source = test::MediaFile("clip_mpeg4_mp3.avi");
  for (const std::string name : kNames) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(source, std::filesystem::u8path(name));

    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(name)) << probe.LastErrorText();
    EXPECT_EQ(probe.SourceFileName(), name);
    probe.CloseFile();

    const std::string output = "out:" + name + ".mkv";
    TOutputOptions options;
    options.ExtOptions = "t=0.5";
    TFFmpeg task;
    ASSERT_TRUE(task.AddInput(name, nullptr)) << task.LastErrorText();
    ASSERT_TRUE(task.AddOutput(output, &options)) << task.LastErrorText();
    task.Run();
    EXPECT_TRUE(task.Finished()) << task.FailureMessage();
    EXPECT_TRUE(probe.LoadFile(output)) << probe.LastErrorText();
    probe.CloseFile();

    test::PlayerHarness harness;
    EXPECT_TRUE(harness.Open(name));
    EXPECT_GT(harness.open.width, 0);
  }
}

}  // namespace
}  // namespace quadrel
