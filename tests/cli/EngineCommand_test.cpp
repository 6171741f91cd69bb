// quadrel-cli engine: the classic command line, conversions of the fixtures checked
// with our probe, failures with their messages and exit statuses, and Ctrl+C.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/EngineArguments.h"
#include "cli/InterruptSignals.h"
#include "common/TestMedia.h"
#include "probe/AVProbe.h"

namespace quadrel::cli {
namespace {

using testing::HasSubstr;
using namespace std::chrono_literals;

// Exit status plus everything the command wrote to its output and error streams.
struct CliRun {
  int status;
  std::string out, err;
};

// Runs the engine command in this process, with string streams in place of the console.
CliRun Engine(const CommandArgs& args) {
  std::ostringstream out, err;
  const int status = RunEngineCommand(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(EngineArguments, OptionsBeforeAndAfterTheInput) {
  struct Case {
    CommandArgs args;
    std::string input, output, inputOptions, outputOptions;
  };
  // Options before -i become inputOptions and those after it become outputOptions, each as
  // name=value lines in order. A flag with no value is stored as =1, a value keeps its own =
  // signs, and "-" is accepted as the output name.
  const Case cases[] = {
      {{"-i", "in.avi", "-vcodec", "libx264", "-s", "320x240", "-acodec", "aac", "out.mp4"},
       "in.avi", "out.mp4", "", "vcodec=libx264\ns=320x240\nacodec=aac"},
      {{"-ss", "1", "-i", "in.mp4", "-t", "2", "-an", "-y", "out.avi"}, "in.mp4", "out.avi", "ss=1", "t=2\nan=1\ny=1"},
      {{"-re", "-itsoffset", "-1", "-i", "a b.mkv", "-newaudio", "-acodec", "mp2", "-target", "pal-dvd", "o.mpg"},
       "a b.mkv", "o.mpg", "re=1\nitsoffset=-1", "newaudio=1\nacodec=mp2\ntarget=pal-dvd"},
      {{"-i", "in", "-metadata", "title=a=b", "-", }, "in", "-", "", "metadata=title=a=b"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = ParseEngineArguments(c.args, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->input, c.input);
    EXPECT_EQ(parsed->output, c.output);
    EXPECT_EQ(parsed->inputOptions, c.inputOptions);
    EXPECT_EQ(parsed->outputOptions, c.outputOptions);
    EXPECT_EQ(parsed->codecThreads, 0);
    EXPECT_FALSE(parsed->quiet);
  }

  std::string error;
  // The double-dash options --threads, --quiet and --log may stand before -i, between the input
  // and the output, or after the output.
  const auto own = ParseEngineArguments({"--threads", "3", "-i", "x", "--quiet", "y.avi", "--log", "Info"}, error);
  ASSERT_TRUE(own) << error;
  EXPECT_EQ(own->codecThreads, 3);
  EXPECT_TRUE(own->quiet);
  EXPECT_EQ(own->logLevel, "Info");
  EXPECT_EQ(own->output, "y.avi");
}

TEST(EngineArguments, UsageErrors) {
  // Covers a missing input or output, -i without a name, extra or stray names, a second -i, a
  // trailing option without its value, a bad --threads, an unknown double-dash option and an
  // unknown --log level.
  const CommandArgs bad[] = {
      {},
      {"out.avi"},
      {"-i"},
      {"-i", "in.avi"},
      {"-i", "in.avi", "a.avi", "b.avi"},
      {"stray", "-i", "in.avi", "out.avi"},
      {"-i", "a", "-i", "b", "out.avi"},
      {"-i", "in.avi", "out.avi", "-vcodec"},
      {"--threads", "-1", "-i", "in.avi", "out.avi"},
      {"--threads", "many", "-i", "in.avi", "out.avi"},
      {"--bogus", "-i", "in.avi", "out.avi"},
      {"--log", "loud", "-i", "in.avi", "out.avi"},
  };
  for (const CommandArgs& args : bad) {
    std::string error;
    EXPECT_FALSE(ParseEngineArguments(args, error)) << testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
    // Each case must also fail through the command itself, with the usage exit status and the
    // usage line on the error stream.
    const CliRun run = Engine(args);
    EXPECT_EQ(run.status, kExitUsage) << testing::PrintToString(args);
    EXPECT_THAT(run.err, HasSubstr("usage: quadrel-cli engine"));
  }
}

struct Expected {
  std::string videoCodec;  // "" = no video stream
  int width, height;
  std::string audioCodec;  // "" = no audio stream
  double seconds;          // duration, within 0.2 s
};

// Opens the output with the project's probe and checks its duration, then for each stream kind
// either checks that it is absent or checks its codec name, plus the frame size for video.
void ExpectMedia(const std::string& path, const Expected& e) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(path)) << path << ": " << probe.LastErrorText();
  TFileStreamInfo file;
  ASSERT_TRUE(probe.GetFileStreamInfo(file));
  // Duration is divided by 1e6 to compare it with seconds, so a 3.0 case accepts anything from 2.8
  // to 3.2.
  EXPECT_NEAR(static_cast<double>(file.Duration) / 1e6, e.seconds, 0.2) << path;
  if (e.videoCodec.empty()) {
    EXPECT_EQ(probe.VideoStreamCount(), 0);
  } else {
    TVideoStreamInfo video;
    ASSERT_TRUE(probe.GetVideoStreamInfo(-1, video)) << probe.LastErrorText();
    // Codec names are matched as substrings because the probe may give a longer name, as the
    // MPEG-4 part 2 check further down shows.
    EXPECT_THAT(video.CodecName, HasSubstr(e.videoCodec));
    EXPECT_EQ(video.Width, e.width);
    EXPECT_EQ(video.Height, e.height);
  }
  if (e.audioCodec.empty()) {
    EXPECT_EQ(probe.AudioStreamCount(), 0);
  } else {
    TAudioStreamInfo audio;
    ASSERT_TRUE(probe.GetAudioStreamInfo(-1, audio)) << probe.LastErrorText();
    EXPECT_THAT(audio.CodecName, HasSubstr(e.audioCodec));
  }
}

TEST(EngineCommand, ConvertsTheFixturesWithClassicOptionLines) {
  test::ScratchDir dir;
  struct Case {
    std::vector<std::string> before;  // options before -i
    std::string input;
    std::vector<std::string> after;   // options after -i, then the output name
    Expected expected;
  };
  // Covers non-ASCII input and output names, a cut starting at 1 s and lasting 2 s, a -target
  // preset that fixes the codecs and the PAL DVD size, stream copy, and dropping video to write a
  // WAV.
  const Case cases[] = {
      {{}, "clip ünïcødé 日本.avi", {"-vcodec", "libx264", "-s", "160x120", "-acodec", "aac", "out 日本.mp4"},
       {"h264", 160, 120, "aac", 3.0}},
      {{"-ss", "1"}, "clip_h264_aac.mp4", {"-t", "2", "-vcodec", "mpeg4", "-acodec", "mp2", "cut.avi"},
       {"mpeg4", 640, 360, "mp2", 2.0}},
      {{}, "clip_mpeg2_sar16x15.mpg", {"-target", "pal-dvd", "dvd.mpg"}, {"mpeg2video", 720, 576, "ac3", 2.0}},
      {{}, "clip_with_subs.mkv", {"-vcodec", "copy", "-acodec", "copy", "copy.mkv"}, {"h264", 320, 240, "aac", 3.0}},
      {{}, "clip_mpeg4_mp3.avi", {"-vn", "-acodec", "pcm_s16le", "sound.wav"}, {"", 0, 0, "pcm_s16le", 3.0}},
  };
  for (const Case& c : cases) {
    CommandArgs args = c.before;
    args.push_back("-i");
    args.push_back(test::MediaFile(c.input));
    // Copies every option after -i except the last item, which is the output name and is placed in
    // the scratch folder instead.
    args.insert(args.end(), c.after.begin(), c.after.end() - 1);
    const std::string output = dir.File(c.after.back());
    args.push_back(output);
    // --quiet goes last to show that a double-dash option is still taken after the output name.
    args.push_back("--quiet");
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun run = Engine(args);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.err, "") << "--quiet prints nothing";
    ExpectMedia(output, c.expected);
  }
}

TEST(EngineCommand, ShowsProgressAndTheFinalStatistics) {
  test::ScratchDir dir;
  // Reading at the input's own rate makes the run last long enough for reports.
  const CliRun run = Engine({"-re", "-i", test::MediaFile("clip_wmv2_wmav2.wmv"), "--threads", "1", "-vcodec",
                             "mpeg4", "-acodec", "mp2", dir.File("p.avi")});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // Progress lines start with a carriage return, so each report overwrites the one before it on a
  // terminal.
  EXPECT_THAT(run.err, testing::StartsWith("\r"));
  EXPECT_THAT(run.err, testing::ContainsRegex("\r +[0-9]+\\.[0-9]% frame= +[0-9]+ fps= *[0-9]+ size= +[0-9]+kB "
                                              "time=00:00:0[0-9]\\.[0-9]+ speed=[0-9.]+x"));
  const auto size = std::filesystem::file_size(dir.File("p.avi"));
  // 50 pictures from 0.046 s to 2.046 s: 51 frames from 0 s
  EXPECT_THAT(run.err, HasSubstr("\nframe=51 size=" + std::to_string(size / 1024) + "kB time=00:00:0"));
}

TEST(EngineCommand, FailuresExitWithOneAndLeaveNoFile) {
  test::ScratchDir dir;
  const std::filesystem::path noFolder = dir.Path() / "no such folder";
  struct Case {
    CommandArgs args;
    std::string output;
    std::string message;
  };
  const std::string missing = dir.File("missing.avi");
  // Covers a missing input, an input that is not media, an output folder that does not exist, mp2
  // audio into an .mp3 file, and an unknown encoder; an empty message accepts any error text.
  const Case cases[] = {
      {{"-i", missing, dir.File("a.avi")}, dir.File("a.avi"), missing + ": No such file or directory"},
      {{"-i", test::MediaFile("not_media.avi"), dir.File("b.avi")}, dir.File("b.avi"), "not_media.avi"},
      {{"-i", test::MediaFile("clip_wmv2_wmav2.wmv"), (noFolder / "c.avi").string()}, (noFolder / "c.avi").string(),
       "c.avi"},
      {{"-i", test::MediaFile("clip_640x480.mp4"), "-acodec", "mp2", dir.File("e.mp3")}, dir.File("e.mp3"), ""},
      {{"-i", test::MediaFile("clip_wmv2_wmav2.wmv"), "-vcodec", "no_such_codec", dir.File("f.avi")},
       dir.File("f.avi"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun run = Engine(c.args);
    EXPECT_EQ(run.status, kExitFailed) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_NE(run.err, "");
    // A failed run must not leave a partial output file behind.
    EXPECT_FALSE(std::filesystem::exists(c.output)) << "left " << c.output;
  }
}

TEST(EngineCommand, UnknownOptionsAndRefusedValuesAreUsageErrorsNamingTheOption) {
  test::ScratchDir dir;
  const std::string output = dir.File("out.avi");
  const std::string clip = test::MediaFile("clip_mpeg4_mp3.avi");
  const struct {
    CommandArgs options;
    const char* names;
  } cases[] = {
      {{"-bogus", "1"}, "-bogus"},
      {{"-b", "abc"}, "-b"},
      {{"-ab", "loud"}, "-ab"},
      {{"-qscale", "0"}, "qscale must be > 0.0 and <= 255"},
      {{"-t", "soon"}, "-t"},
  };
  for (const auto& c : cases) {
    CommandArgs args{"-i", clip};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(output);
    const CliRun run = Engine(args);
    // Unknown options and values the engine refuses are usage errors, unlike the failures above,
    // and still write no output.
    EXPECT_EQ(run.status, kExitUsage) << c.names;
    EXPECT_THAT(run.err, HasSubstr(c.names));
    EXPECT_FALSE(std::filesystem::exists(output)) << c.names;
  }
}

TEST(EngineCommand, TodaysShortFormsStandForTheOldNames) {
  test::ScratchDir dir;
  const std::string output = dir.File("short.avi");
  // -c:v, -b:v, -c:a and -b:a must be accepted in place of -vcodec, -b, -acodec and -ab.
  const CliRun run = Engine({"-i", test::MediaFile("clip_mpeg4_mp3.avi"), "-c:v", "mpeg4", "-b:v", "300k", "-c:a",
                             "libmp3lame", "-b:a", "64k", "-t", "1", output, "--quiet"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(output));
  TVideoStreamInfo video;
  TAudioStreamInfo audio;
  ASSERT_TRUE(probe.GetVideoStreamInfo(-1, video));
  ASSERT_TRUE(probe.GetAudioStreamInfo(-1, audio));
  EXPECT_THAT(video.CodecName, HasSubstr("MPEG-4 part 2"));
  EXPECT_THAT(audio.CodecName, HasSubstr("MP3"));
}

TEST(EngineCommand, AStartPastTheEndFailsAndWritesNothing) {
  test::ScratchDir dir;
  const std::string output = dir.File("late.avi");
  // -ss 10 starts past the end of a clip that lasts about three seconds.
  const CliRun run = Engine({"-ss", "10", "-i", test::MediaFile("clip_mpeg4_mp3.avi"), output, "--quiet"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_THAT(run.err, HasSubstr("after the end of the input"));
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(EngineCommand, InterruptStopsCleanlyAndKeepsWhatWasWritten) {
  test::ScratchDir dir;
  const std::string output = dir.File("cut.avi");
  // A late signal must not end the test program.
  auto previous = std::signal(SIGINT, SIG_IGN);
  // Reading at the input's own rate makes the run last as long as the clip.
  std::thread interrupter([] {
    std::this_thread::sleep_for(1200ms);
    // After 1.2 s the clip is only partway through, so the output should be shorter than the whole
    // clip.
    std::raise(SIGINT);
  });
  const CliRun run = Engine({"-re", "-i", test::MediaFile("clip_mpeg4_mp3.avi"), "-vcodec", "mpeg4", "-acodec", "mp2",
                          output, "--quiet"});
  // Joins before restoring the old handler, so the signal can never reach the restored handler and
  // end the test program.
  interrupter.join();
  std::signal(SIGINT, previous);
  EXPECT_EQ(run.status, kExitInterrupted);
  EXPECT_THAT(run.err, HasSubstr("Stopped"));
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(output)) << probe.LastErrorText();
  TFileStreamInfo file;
  ASSERT_TRUE(probe.GetFileStreamInfo(file));
  // The output must still open and hold between 0 and 2.9 s, which is less than the whole clip.
  EXPECT_GT(file.Duration, 0);
  EXPECT_LT(file.Duration, 2900000);
}

}  // namespace
}  // namespace quadrel::cli
