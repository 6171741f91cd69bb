// The check of a finished job's output: good, truncated, damaged and silent
// outputs, wrong sizes and lengths, against what the job asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BatchFixture.h"
#include "batch/OutputVerification.h"

namespace quadrel {
namespace {

using testing::HasSubstr;

// Outputs made once for the whole table: 4 s of picture and/or sound.
class OutputVerification : public testing::Test {
 protected:
  // Builds every output once with the ffmpeg tool. All cases only read these files.
  static void SetUpTestSuite() {
    dir_ = new test::ScratchDir;
    // Generated picture and tone inputs, each 4 s long, prefixed to each command that names its
    // codecs and output.
    const std::string v = " -f lavfi -i testsrc2=size=320x240:rate=25:duration=4";
    const std::string a = " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4";
    ASSERT_TRUE(test::RunFfmpeg(v + a + " -c:v mpeg4 -c:a libmp3lame " + File("good.avi")));
    // A program stream cuts AC-3 frames across its packets: a seek lands inside one.
    ASSERT_TRUE(test::RunFfmpeg(v + a + " -c:v mpeg2video -c:a ac3 " + File("good.mpg")));
    ASSERT_TRUE(test::RunFfmpeg(v + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -movflags +faststart " +
                                File("silent.mp4")));
    ASSERT_TRUE(test::RunFfmpeg(a + " -c:a libmp3lame " + File("sound.mp3")));
    // Cut after 40 %: the index says 4 s, the data ends near 1.6 s.
    const auto size = std::filesystem::file_size(File("good.avi"));
    std::filesystem::copy_file(File("good.avi"), File("truncated.avi"));
    std::filesystem::resize_file(File("truncated.avi"), size * 4 / 10);
    // The last 30 % overwritten with noise: the index is intact, the end does not decode.
    std::filesystem::copy_file(File("silent.mp4"), File("damaged.mp4"));
    std::fstream damaged(File("damaged.mp4"), std::ios::in | std::ios::out | std::ios::binary);
    damaged.seekp(static_cast<std::streamoff>(std::filesystem::file_size(File("damaged.mp4")) * 7 / 10));
    for (int i = 0; i < 20000; ++i) damaged.put(static_cast<char>((i * 7919) & 0xFF));
  }
  // Deletes the scratch folder and its files after the last test of the suite.
  static void TearDownTestSuite() { delete dir_; }
  static std::string File(const std::string& name) { return dir_->File(name); }
  static test::ScratchDir* dir_;
};
// Static, so the one set-up is shared by every test of the suite.
test::ScratchDir* OutputVerification::dir_ = nullptr;

// Expects a 320x240 picture, sound as asked, and a length in microseconds that defaults to 4 s.
OutputExpectation Video(const std::string& file, bool sound, int64_t us = 4000000) {
  OutputExpectation e;
  e.File = file;
  e.NeedsVideo = true;
  e.Width = 320;
  e.Height = 240;
  e.NeedsSound = sound;
  e.DurationUs = us;
  return e;
}

TEST_F(OutputVerification, ResultsOfATableOfOutputs) {
  OutputExpectation silentSource = Video(File("silent.mp4"), false);
  // The source itself had no sound, so a soundless output only warns instead of failing.
  silentSource.SourceHasSound = false;
  OutputExpectation sound;
  sound.File = File("sound.mp3");
  sound.NeedsSound = true;
  sound.DurationUs = 4000000;
  OutputExpectation damagedSource = Video(File("good.avi"), true);
  // Skipped packets in the source turn an otherwise good output into a warning.
  damagedSource.SkippedSourcePackets = 3;
  OutputExpectation wrongSize = Video(File("good.avi"), true);
  wrongSize.Width = 640;

  const struct {
    const char* name;
    OutputExpectation expected;
    JobOutcome outcome;
    std::string detail;  // the reason, or the warnings joined
  } cases[] = {
      {"good video", Video(File("good.avi"), true), JobOutcome::Done, ""},
      {"good sound", sound, JobOutcome::Done, ""},
      {"good MPEG-2 with AC-3", Video(File("good.mpg"), true), JobOutcome::Done, ""},
      {"within 2 %", Video(File("good.avi"), true, 4070000), JobOutcome::Done, ""},
      {"within 0.5 s", Video(File("good.avi"), true, 4450000), JobOutcome::Done, ""},
      {"length off", Video(File("good.avi"), true, 5200000), JobOutcome::DoneWithWarnings, "length off by 1.2 s"},
      {"silent source", silentSource, JobOutcome::DoneWithWarnings, "source without sound"},
      {"damaged source", damagedSource, JobOutcome::DoneWithWarnings, "damaged source packets skipped"},
      {"sound missing", Video(File("silent.mp4"), true), JobOutcome::Failed, "the output has no sound"},
      {"picture missing", Video(File("sound.mp3"), true), JobOutcome::Failed, "the output has no picture"},
      {"wrong size", wrongSize, JobOutcome::Failed, "the picture is 320x240 instead of 640x240"},
      {"far too short", Video(File("good.avi"), true, 9000000), JobOutcome::Failed,
       "the output holds 4.0 s of the expected 9.0 s"},
      {"truncated", Video(File("truncated.avi"), true), JobOutcome::Failed, "the output holds 1.6 s"},
      {"damaged end", Video(File("damaged.mp4"), false), JobOutcome::Failed, "picture"},
      {"no file", Video(File("none.avi"), true), JobOutcome::Failed, "no output file was written"},
  };
  // Outcomes are compared by name so that a mismatch prints readable text. The detail joins the
  // reason with every warning.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Against the 4 s files, 4.07 s and 4.45 s expected pass and 5.2 s only warns, 1.2 s off. 9 s
    // expected fails, since only 4 s is held.
    const JobVerdict v = VerifyOutput(c.expected);
    EXPECT_EQ(OutcomeName(v.Outcome), OutcomeName(c.outcome)) << VerdictText(v);
    std::string detail = v.Reason;
    for (const std::string& w : v.Warnings) detail += w;
    // A case with no detail needs both the reason and the warnings to be empty.
    if (c.detail.empty()) {
      EXPECT_EQ(detail, "");
    } else {
      EXPECT_THAT(detail, HasSubstr(c.detail));
    }
  }
}

TEST(ExpectedLength, FollowsTheTrim) {
  const struct {
    int64_t source, start, length, expected;
  } cases[] = {
      {60000000, 0, 0, 60000000},         {60000000, 10000000, 0, 50000000},
      {80000000, 10000000, 60500000, 60500000}, {30000000, 10000000, 60000000, 20000000},
      {-1, 0, 0, -1},                     {-1, 0, 5000000, 5000000},
  };
  // With no length set, the expected length is the source minus the start. A set length is capped
  // by what remains, so 10 s into 30 s gives 20 s though 60 s were asked. An unknown source (-1)
  // stays unknown unless a length is set.
  for (const auto& c : cases) EXPECT_EQ(ExpectedOutputDuration(c.source, c.start, c.length), c.expected);
  EXPECT_EQ(LengthToleranceUs(10000000), 500000);
  // Both points fit the larger of 0.5 s and 2% of the expected length: 0.5 s for 10 s and 2 s for
  // 100 s.
  EXPECT_EQ(LengthToleranceUs(100000000), 2000000);
}

TEST(VerdictText, NamesEachWarningAndTheReason) {
  EXPECT_EQ(VerdictText({JobOutcome::Done, {}, "", 1}), "done");
  EXPECT_EQ(VerdictText({JobOutcome::DoneWithWarnings, {"source without sound", "length off by 1.0 s"}, "", 1}),
            "done with warnings: source without sound; length off by 1.0 s");
  EXPECT_EQ(VerdictText({JobOutcome::Failed, {}, "the output has no sound", -1}), "failed: the output has no sound");
  // an engine's text reaches the window and the job list in the user's words
  EXPECT_EQ(VerdictText({JobOutcome::Failed, {}, "Output file #0 does not contain any stream", -1}).rfind(
                "failed: the output would hold nothing", 0),
            0u);
  // Every outcome reads back from its own name, so outcomes stored as text come back as the same
  // value.
  for (JobOutcome o : {JobOutcome::None, JobOutcome::Converting, JobOutcome::Done, JobOutcome::DoneWithWarnings,
                       JobOutcome::Failed, JobOutcome::Stopped, JobOutcome::Interrupted})
    EXPECT_EQ(OutcomeFromName(OutcomeName(o)), o);
}

}  // namespace
}  // namespace quadrel
