// Converting the fixtures with option sets a user would give, and reading the
// results back: codecs, sizes, durations, sound present and in step with the picture.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "MediaCheck.h"
#include "TaskRunner.h"
#include "common/TestMedia.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

struct ConversionCase {
  const char* name;
  const char* input;
  const char* output;
  std::function<void(TOutputOptions&, TInputOptions&)> options;
  const char* videoCodec;  // "" = no video stream expected
  int width, height;
  const char* audioCodec;  // "" = no audio stream expected
  int channels, sampleRate;
  double seconds;          // expected duration of the output
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, WritesTheExpectedStreams) {
  const ConversionCase& c = GetParam();
  test::ScratchDir dir;
  const std::string output = dir.File(c.output);
  TOutputOptions outputOptions;
  TInputOptions inputOptions;
  if (c.options) c.options(outputOptions, inputOptions);
  const test::TaskOutcome outcome = test::Convert(test::MediaFile(c.input), output, outputOptions, inputOptions);
  ASSERT_TRUE(outcome.opened) << outcome.openError;
  ASSERT_TRUE(outcome.finished) << outcome.message;
  EXPECT_FALSE(outcome.failed);

  const test::MediaFacts facts = test::ReadMediaFacts(output);
  ASSERT_TRUE(facts.opened);
  EXPECT_EQ(facts.video.codec, c.videoCodec);
  if (*c.videoCodec) {
    EXPECT_EQ(facts.video.width, c.width);
    EXPECT_EQ(facts.video.height, c.height);
    // within one frame (and a little muxer rounding) of the expected length
    EXPECT_NEAR(facts.video.DurationSeconds(), c.seconds, 0.045) << "video duration";
  }
  EXPECT_EQ(facts.audio.codec, c.audioCodec);
  if (*c.audioCodec) {
    EXPECT_EQ(facts.audio.channels, c.channels);
    EXPECT_EQ(facts.audio.sampleRate, c.sampleRate);
    EXPECT_GT(facts.audio.packets, 0);
    // one audio frame of encoder delay or padding at most
    EXPECT_NEAR(facts.audio.DurationSeconds(), c.seconds, 0.07) << "audio duration";
  }
  if (*c.videoCodec && *c.audioCodec) {
    // sound and picture start together
    EXPECT_NEAR((facts.audio.startUs - facts.video.startUs) / 1e6, 0.0, 0.040) << "audio/video start";
  }
}

const ConversionCase kCases[] = {
    {"AviToMp4H264Aac", "clip_mpeg4_mp3.avi", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) {
       o.VideoCodec = "libx264";
       o.AudioCodec = "aac";
       o.FrameSize = "160x120";
     },
     "h264", 160, 120, "aac", 2, 44100, 3.0},
    {"Mp4ToAviMpeg4Mp3", "clip_h264_aac.mp4", "out.avi",
     [](TOutputOptions& o, TInputOptions&) {
       o.VideoCodec = "mpeg4";
       o.AudioCodec = "libmp3lame";
     },
     "mpeg4", 640, 360, "mp3", 2, 48000, 3.0},
    // The WMV runs to 2.09 s: its last picture comes at 2.05 s, and its sound (which
    // begins after a start its decoder swallows) gets silence in front.
    {"WmvWithMuxerDefaults", "clip_wmv2_wmav2.wmv", "out.avi", nullptr, "mpeg4", 320, 240, "mp3", 2, 44100, 2.06},
    {"CropThenScale", "clip_mpeg4_mp3.avi", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) {
       o.VideoCodec = "mpeg4";
       o.AudioCodec = "aac";
       o.CropTop = 20;
       o.CropBottom = 20;
       o.CropLeft = 40;
       o.CropRight = 40;
     },
     "mpeg4", 240, 200, "aac", 2, 44100, 3.0},
    {"OddSizeBgr", "clip_bgr24_161x121.avi", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) { o.VideoCodec = "libx264"; }, "h264", 160, 120, "", 0, 0, 0.16},
    {"SurroundToStereo", "clip_h264_ac3_51.mkv", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) {
       o.VideoCodec = "libx264";
       o.AudioCodec = "aac";
       o.AudioChannels = 2;
     },
     "h264", 320, 240, "aac", 2, 48000, 2.0},
    {"NarrowMonoToWideStereo", "audio_8k_mono.wav", "out.m4a",
     [](TOutputOptions& o, TInputOptions&) {
       o.AudioCodec = "aac";
       o.AudioChannels = 2;
       o.AudioSampleRate = 48000;
     },
     "", 0, 0, "aac", 2, 48000, 2.0},
    {"VariableFrameRate", "clip_vfr.mp4", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) { o.VideoCodec = "libx264"; }, "h264", 320, 240, "", 0, 0, 2.0},
    {"TenBitToMpeg4", "clip_10bit.mkv", "out.avi",
     [](TOutputOptions& o, TInputOptions&) { o.VideoCodec = "mpeg4"; }, "mpeg4", 320, 240, "", 0, 0, 1.0},
    {"StartAndLength", "clip_mpeg4_mp3.avi", "out.mp4",
     [](TOutputOptions& o, TInputOptions& i) {
       i.StartTime = 1000000;
       o.RecordingTime = 1000000;
       o.VideoCodec = "libx264";
       o.AudioCodec = "aac";
     },
     "h264", 320, 240, "aac", 2, 44100, 1.0},
    {"StartGivenForTheOutput", "clip_mpeg4_mp3.avi", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) {
       o.StartTime = 1000000;  // decoded from the beginning, written from 1 s on
       o.RecordingTime = 1500000;
       o.VideoCodec = "mpeg4";
       o.AudioCodec = "aac";
     },
     "mpeg4", 320, 240, "aac", 2, 44100, 1.5},
    {"VideoOnly", "clip_h264_aac.mp4", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) {
       o.DisableAudio = true;
       o.VideoCodec = "mpeg4";
     },
     "mpeg4", 640, 360, "", 0, 0, 3.0},
    {"AudioOnly", "clip_h264_aac.mp4", "out.mp4",
     [](TOutputOptions& o, TInputOptions&) {
       o.DisableVideo = true;
       o.AudioCodec = "aac";
     },
     "", 0, 0, "aac", 2, 48000, 3.0},
    {"StreamCopy", "clip_h264_ac3_51.mkv", "out.mkv",
     [](TOutputOptions& o, TInputOptions&) {
       o.VideoCodec = "copy";
       o.AudioCodec = "copy";
     },
     "h264", 320, 240, "ac3", 6, 48000, 2.0},
    {"DvdTarget", "clip_mpeg4_mp3.avi", "out.mpg", [](TOutputOptions& o, TInputOptions&) { o.TargetType = 3; },
     "mpeg2video", 720, 576, "ac3", 2, 48000, 3.0},
    {"UnicodeNames", "clip ünïcødé 日本.avi", "sortie ünï 日本.mp4",
     [](TOutputOptions& o, TInputOptions&) {
       o.VideoCodec = "mpeg4";
       o.AudioCodec = "aac";
     },
     "mpeg4", 320, 240, "aac", 2, 44100, 3.0},
    {"OptionLines", "clip_wmv2_wmav2.wmv", "out.avi",
     [](TOutputOptions& o, TInputOptions&) { o.ExtOptions = "vcodec=mpeg4\r\ns=176x144\r\nacodec=libmp3lame<CRLF>ar=22050"; },
     "mpeg4", 176, 144, "mp3", 2, 22050, 2.09},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, ConversionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, SampleAspectRatioIsKept) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "aac";
  const auto outcome = test::Convert(test::MediaFile("clip_mpeg2_sar16x15.mpg"), dir.File("out.mp4"), options);
  ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
  const auto facts = test::ReadMediaFacts(dir.File("out.mp4"));
  EXPECT_EQ(facts.video.width, 720);
  EXPECT_EQ(facts.video.height, 576);
  EXPECT_EQ(facts.video.sarNum * 15, facts.video.sarDen * 16);
}

TEST(Conversion, ALimitedLengthKeepsEveryPictureBeforeTheLimit) {
  // The H.264 source shows pictures in another order than it stores them: the ones
  // just before the limit come after one past it, with or without sound to go on reading.
  for (const bool sound : {false, true}) {
    SCOPED_TRACE(sound ? "with sound" : "picture only");
    test::ScratchDir dir;
    TOutputOptions options;
    options.VideoCodec = "mpeg4";
    options.DisableAudio = !sound;
    options.AudioCodec = "aac";
    options.RecordingTime = 1000000;
    const auto outcome = test::Convert(test::MediaFile("clip_h264_aac.mp4"), dir.File("out.mp4"), options);
    ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
    EXPECT_EQ(test::ReadMediaFacts(dir.File("out.mp4")).video.packets, 30);  // 29.97 per second
  }
}

TEST(Conversion, AHigherFrameRateKeepsTheWholeLength) {
  // 50 pictures at 25 per second: 2 s, which is 60 frames at 30 per second.
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.DisableAudio = true;
  options.ExtOptions = "r=30";
  const auto outcome = test::Convert(test::MediaFile("clip_h264_ac3_51.mkv"), dir.File("out.avi"), options);
  ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
  EXPECT_EQ(test::ReadMediaFacts(dir.File("out.avi")).video.packets, 60);
}

TEST(Conversion, AStartTimeBeginsWithThePictureOfThatTime) {
  // The seek lands on an earlier key picture; the pictures before 1 s are not shown.
  // Containers without an index (MPEG-2 program streams) land by any picture's time,
  // and decoding then starts at the next key picture: the seek must go back further.
  struct Case {
    const char* file;
    int pictureAtOneSecond;  // the index of the picture shown at 1 s, counted from the file's first
    int pictures;            // in one second
  };
  const Case cases[] = {
      {"clip_h264_aac.mp4", 30, 30},  // 1.001 s
      {"clip_mpeg2_sar16x15.mpg", 25, 25},
      {"clip_mpeg4_mp3.avi", 24, 25},   // the encoder left out the picture at 0.04 s
      {"clip_wmv2_wmav2.wmv", 24, 25},  // pictures from 0.046 s: the 25th is at 1.006 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::ScratchDir dir;
    TInputOptions input;
    input.StartTime = 1000000;
    TOutputOptions options;
    options.VideoCodec = "libx264";
    options.ExtOptions = "qp=0";  // lossless
    options.DisableAudio = true;
    options.RecordingTime = 1000000;
    const auto outcome = test::Convert(test::MediaFile(c.file), dir.File("out.mp4"), options, input);
    ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
    EXPECT_EQ(test::ReadMediaFacts(dir.File("out.mp4")).video.packets, c.pictures);
    for (const int shift : {0, 5}) {  // the first picture, and one that a late start repeats in its place
      const test::Picture out = test::DecodePicture(dir.File("out.mp4"), shift);
      ASSERT_FALSE(out.bgr.empty());
      EXPECT_TRUE(out.bgr == test::DecodePicture(test::MediaFile(c.file), c.pictureAtOneSecond + shift).bgr)
          << "picture " << shift;
    }
  }
}

TEST(Conversion, TheFileDetailsReachEveryContainer) {
  for (const char* name : {"out.avi", "out.mp4", "out.mkv", "out.wmv", "out.mp3"}) {
    SCOPED_TRACE(name);
    test::ScratchDir dir;
    TOutputOptions options;
    options.RecordingTime = 500000;
    options.Metadata.Title = "The title";
    options.Metadata.Author = "The author";
    options.Metadata.Year = 2001;
    options.Metadata.Genre = "Jazz";
    const auto outcome = test::Convert(test::MediaFile("clip_h264_aac.mp4"), dir.File(name), options);
    ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
    ASSERT_TRUE(TFFmpegLoader::Instance().Load(kEngineLibraries));
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(dir.File(name)));
    TFileStreamInfo info;
    ASSERT_TRUE(probe.GetFileStreamInfo(info));
    EXPECT_EQ(info.Title, "The title");
    EXPECT_EQ(info.Author, "The author");
    EXPECT_EQ(info.Year, 2001);
    EXPECT_EQ(info.Genre, "Jazz");
  }
}

TEST(Conversion, TwoPassesShareTheirLogFile) {
  test::ScratchDir dir;
  const std::string prefix = dir.File("passlog");
  for (int pass : {1, 2}) {
    TOutputOptions options;
    options.VideoCodec = "mpeg4";
    options.VideoBitrate = 300000;
    options.DisableAudio = true;
    options.ExtOptions = "pass=" + std::to_string(pass) + "\npasslogfile=" + prefix;
    const auto outcome = test::Convert(test::MediaFile("clip_mpeg4_mp3.avi"), dir.File("out.avi"), options);
    ASSERT_TRUE(outcome.finished) << "pass " << pass << ": " << outcome.openError << outcome.message;
    EXPECT_TRUE(std::filesystem::exists(prefix + "-0.log"));
  }
  EXPECT_EQ(test::ReadMediaFacts(dir.File("out.avi")).video.codec, "mpeg4");
}

TEST(Conversion, SecondPassWithoutLogFails) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.DisableAudio = true;
  options.ExtOptions = "pass=2\npasslogfile=" + dir.File("missing");
  const auto outcome = test::Convert(test::MediaFile("clip_mpeg4_mp3.avi"), dir.File("out.avi"), options);
  ASSERT_TRUE(outcome.opened) << outcome.openError;
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.message, "Cannot read file: Error reading log file \"" + dir.File("missing") +
                                 "-0.log\" for pass-2 encoding");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.avi")));
}

}  // namespace
}  // namespace quadrel
