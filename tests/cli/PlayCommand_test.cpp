// quadrel-cli play --headless, in-process: one line per event, the figures last,
// exit 1 with a message when the file cannot be opened.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "common/TestMedia.h"
#include "engine/support/BmpFile.h"

namespace quadrel::cli {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

struct PlayRun {
  int status;
  std::vector<std::string> lines;
  std::string err;
};

// Runs play in this process and splits what it printed into lines; the error stream is kept whole.
PlayRun Play(const CommandArgs& args) {
  std::ostringstream out, err;
  const int status = RunPlayCommand(args, out, err);
  PlayRun run{status, {}, err.str()};
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

TEST(PlayCommand, PrintsEveryEventAndTheFiguresLast) {
  const PlayRun run = Play({test::MediaFile("clip_mpeg4_mp3.avi"), "--headless", "--volume", "40"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  ASSERT_GE(run.lines.size(), 5u);
  // 3[0-9]{6} accepts a seven-digit duration from 3000000 to 3999999, and the frame must be the
  // clip's 320x240.
  EXPECT_THAT(run.lines[0], MatchesRegex("open duration=3[0-9]{6} frame=320x240"));
  EXPECT_EQ(run.lines[1], "state psPlay");
  bool sawPosition = false, sawEnd = false;
  // Position reports and the end state may come in any number and at any place between the first
  // lines and the figures, so they are only searched for.
  for (const std::string& line : run.lines) {
    sawPosition = sawPosition || line.rfind("position ", 0) == 0;
    sawEnd = sawEnd || line == "state psEnd";
  }
  EXPECT_TRUE(sawPosition);
  EXPECT_TRUE(sawEnd);
  // The figures line holds the pictures shown (at least one), the pictures dropped, and the
  // largest lateness in milliseconds with one decimal.
  EXPECT_THAT(run.lines.back(), MatchesRegex("shown=[1-9][0-9]* dropped=[0-9]+ late_max_ms=[0-9]+\\.[0-9]"));
}

TEST(PlayCommand, QuietPrintsOnlyTheOpenLineAndTheFigures) {
  const PlayRun run = Play({test::MediaFile("clip_640x480.mp4"), "--headless", "--quiet", "--mute"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_THAT(run.lines[0], MatchesRegex("open duration=[0-9]+ frame=640x480"));
  EXPECT_THAT(run.lines[1], MatchesRegex("shown=[1-9][0-9]* dropped=[0-9]+ late_max_ms=[0-9]+\\.[0-9]"));
}

TEST(PlayCommand, PausesAtATimeAndWritesThePictureShownThen) {
  test::ScratchDir dir;
  const std::string snapshot = dir.File("shown.bmp");
  // Seeks to 1 s and pauses at 1.5 s, so the run ends paused instead of reaching psEnd, and the
  // picture shown then is written as a BMP at the clip's own size.
  const PlayRun run = Play({test::MediaFile("clip_mpeg4_mp3.avi"), "--headless", "--mute", "--seek", "1",
                            "--pause-at", "1.5", "--snapshot", snapshot});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_THAT(run.lines, testing::Contains("state psPause"));
  EXPECT_THAT(run.lines, testing::Not(testing::Contains("state psEnd")));
  Bitmap24 picture;
  ASSERT_TRUE(LoadBmp24(snapshot, picture));
  EXPECT_EQ(picture.Width(), 320);
  EXPECT_EQ(picture.Height(), 240);
}

TEST(PlayCommand, SoundOnlyFileReportsNoFrame) {
  const PlayRun run = Play({test::MediaFile("audio_mono.wav"), "--headless", "--pause-at", "0.5"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // With no video stream, both frame dimensions are reported as -1.
  EXPECT_THAT(run.lines[0], MatchesRegex("open duration=[0-9]+ frame=-1x-1"));
}

TEST(PlayCommand, FailsWithAMessageForFilesItCannotOpen) {
  const std::string bad = test::MediaFile("not_media.avi");
  const PlayRun run = Play({bad, "--headless"});
  EXPECT_EQ(run.status, kExitFailed);
  // The message names the file, and nothing is printed on the output stream.
  EXPECT_THAT(run.err, HasSubstr(bad));
  EXPECT_TRUE(run.lines.empty());
  // A volume of 300 is a usage error even though the file also cannot be opened, and no arguments
  // at all is a usage error too.
  EXPECT_EQ(Play({"--headless", "--volume", "300", bad}).status, kExitUsage);
  EXPECT_EQ(Play({}).status, kExitUsage);
}

}  // namespace
}  // namespace quadrel::cli
