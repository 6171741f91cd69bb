// Opening files and answering queries about their container and streams.
#include "probe/AVProbe.h"

#include <gtest/gtest.h>

#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

#include "common/TestMedia.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/SyntheticContext.h"

namespace quadrel {
namespace {

// The state every count and first-stream query reports with no file open: -1 for each value and a
// null Context. It is checked on a new probe, after CloseFile and after a failed LoadFile.
void ExpectClosedSummary(const TAVProbe& probe) {
  EXPECT_EQ(probe.Context(), nullptr);
  EXPECT_EQ(probe.FileSize(), -1);
  EXPECT_EQ(probe.StreamCount(), -1);
  EXPECT_EQ(probe.ProgramCount(), -1);
  EXPECT_EQ(probe.AudioStreamCount(), -1);
  EXPECT_EQ(probe.VideoStreamCount(), -1);
  EXPECT_EQ(probe.SubtitleStreamCount(), -1);
  EXPECT_EQ(probe.FirstAudioStream(), -1);
  EXPECT_EQ(probe.FirstVideoStream(), -1);
  EXPECT_EQ(probe.FirstSubtitleStream(), -1);
}

TEST(AVProbe, EveryQueryFailsWhileNoFileIsOpen) {
  TAVProbe probe;
  ExpectClosedSummary(probe);

  // With no file, the text queries return empty strings and LastErrorText reports that no file is
  // loaded.
  EXPECT_EQ(probe.GetFileInfoText(), "");
  EXPECT_EQ(probe.LastErrorText(), "file not loaded.");
  EXPECT_EQ(probe.SourceFileName(), "");
  EXPECT_EQ(probe.InputFormatName(), "");

  // Stale values are planted first; the failed call must reset them to empty or -1 rather than
  // leave them in place.
  TFileStreamInfo file;
  file.Title = "stale";
  file.Duration = 42;
  EXPECT_FALSE(probe.GetFileStreamInfo(file));
  EXPECT_EQ(file.Title, "");
  EXPECT_EQ(file.Duration, -1);
  EXPECT_EQ(file.BitRate, -1);

  TVideoStreamInfo video;
  video.Width = 99;
  // Index -1 asks for the first stream of that kind. With no file open the call fails and still
  // resets Width and DisplayAspectRatio to -1.
  EXPECT_FALSE(probe.GetVideoStreamInfo(-1, video));
  EXPECT_EQ(video.Width, -1);
  EXPECT_EQ(video.DisplayAspectRatio, -1.0f);
  EXPECT_FALSE(probe.IsAudioStream(0));
  // IsAudioStream sets the same error text as the other queries when no file is open.
  EXPECT_EQ(probe.LastErrorText(), "file not loaded.");
}

// The expected facts for one fixture file, where -1 marks a kind of stream the file lacks. The
// first* fields are stream indices in container order.
struct FixtureFacts {
  const char* file;
  const char* format;
  int streams, video, audio, subtitles;
  int firstVideo, firstAudio, firstSubtitle;
};

class AVProbeFixtures : public testing::TestWithParam<FixtureFacts> {};

TEST_P(AVProbeFixtures, SummarizesStreamsByKind) {
  const FixtureFacts& facts = GetParam();
  const std::string path = test::MediaFile(facts.file);
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(path)) << probe.LastErrorText();
  EXPECT_TRUE(probe.OwnsContext());
  EXPECT_EQ(probe.InputFormatName(), facts.format);
  EXPECT_EQ(probe.ForcedFormat(), "");
  // FileSize must equal the size on disk.
  EXPECT_EQ(probe.FileSize(), static_cast<int64_t>(std::filesystem::file_size(path)));
  EXPECT_EQ(probe.StreamCount(), facts.streams);
  EXPECT_EQ(probe.VideoStreamCount(), facts.video);
  EXPECT_EQ(probe.AudioStreamCount(), facts.audio);
  EXPECT_EQ(probe.SubtitleStreamCount(), facts.subtitles);
  EXPECT_EQ(probe.FirstVideoStream(), facts.firstVideo);
  EXPECT_EQ(probe.FirstAudioStream(), facts.firstAudio);
  EXPECT_EQ(probe.FirstSubtitleStream(), facts.firstSubtitle);
  // SourceFileName returns the path exactly as it was given.
  EXPECT_EQ(probe.SourceFileName(), path);

  probe.CloseFile();
  ExpectClosedSummary(probe);
}

// The last case checks that a path with non-ASCII characters opens. Each format string is the name
// of the libavformat demuxer.
INSTANTIATE_TEST_SUITE_P(
    Media, AVProbeFixtures,
    testing::Values(FixtureFacts{"clip_h264_aac.mp4", "mov,mp4,m4a,3gp,3g2,mj2", 2, 1, 1, 0, 0, 1, -1},
                    FixtureFacts{"clip_with_subs.mkv", "matroska,webm", 3, 1, 1, 1, 0, 1, 2},
                    FixtureFacts{"audio_two_streams.mka", "matroska,webm", 2, 0, 2, 0, -1, 0, -1},
                    FixtureFacts{"audio_stereo.mp3", "mp3", 1, 0, 1, 0, -1, 0, -1},
                    FixtureFacts{"clip_bgr24_161x121.avi", "avi", 1, 1, 0, 0, 0, -1, -1},
                    FixtureFacts{"clip ünïcødé 日本.avi", "avi", 2, 1, 1, 0, 0, 1, -1}));

TEST(AVProbe, ReadsVideoAndAudioStreamFacts) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("clip_h264_aac.mp4")));

  TVideoStreamInfo video;
  ASSERT_TRUE(probe.GetVideoStreamInfo(-1, video)) << probe.LastErrorText();
  EXPECT_EQ(video.Width, 640);
  EXPECT_EQ(video.Height, 360);
  // 640 / 360 with square pixels gives 16:9.
  EXPECT_NEAR(video.DisplayAspectRatio, 16.0 / 9.0, 1e-4);
  EXPECT_EQ(video.PixelFormat, AV_PIX_FMT_YUV420P);
  // The frame rate is kept as the fraction 30000/1001, about 29.97 frames per second.
  EXPECT_EQ(video.FrameRateNum, 30000);
  EXPECT_EQ(video.FrameRateDen, 1001);
  // CodecName is the short codec name followed by its long name in parentheses.
  EXPECT_EQ(video.CodecName, "h264(H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10)");
  EXPECT_EQ(video.Language, "und");
  EXPECT_GT(video.BitRate, 0);
  EXPECT_EQ(video.StartTimeUS, 0);
  EXPECT_NEAR(video.DurationUS, 3003000, 50000);
  // DurationUS is Duration, which is counted in the stream's time base, rescaled to microseconds.
  EXPECT_EQ(video.DurationUS, av_rescale_q(video.Duration, probe.Context()->streams[0]->time_base, AV_TIME_BASE_Q));

  TAudioStreamInfo audio;
  ASSERT_TRUE(probe.GetAudioStreamInfo(-1, audio)) << probe.LastErrorText();
  EXPECT_EQ(audio.SampleRate, 48000);
  EXPECT_EQ(audio.Channels, 2);
  EXPECT_EQ(audio.SampleFormat, AV_SAMPLE_FMT_FLTP);
  EXPECT_EQ(audio.CodecName, "aac(AAC (Advanced Audio Coding))");
  EXPECT_NEAR(audio.BitRate, 128000, 2000);

  TFileStreamInfo file;
  ASSERT_TRUE(probe.GetFileStreamInfo(file));
  EXPECT_EQ(file.StartTime, 0);
  EXPECT_NEAR(file.Duration, 3000000, 50000);
  EXPECT_GT(file.BitRate, 0);
  EXPECT_EQ(file.TimeStamp, 0);
  EXPECT_EQ(file.Title, "");
}

TEST(AVProbe, TwoAudioStreamsAndNoVideo) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("audio_two_streams.mka")));

  TVideoStreamInfo video;
  EXPECT_FALSE(probe.GetVideoStreamInfo(-1, video));
  EXPECT_EQ(probe.LastErrorText(), "no video stream.");
  EXPECT_EQ(video.Width, -1);
  EXPECT_EQ(video.Height, -1);

  TAudioStreamInfo audio;
  // The file has two streams, so index 2 is out of range; that error differs from the one for a
  // stream of the wrong kind.
  EXPECT_FALSE(probe.GetAudioStreamInfo(2, audio));
  EXPECT_EQ(probe.LastErrorText(), "stream index #2 is invalid.");
  EXPECT_EQ(audio.SampleRate, -1);

  // Stream 1 exists but holds audio, so the wrong-kind message is reported.
  EXPECT_FALSE(probe.GetVideoStreamInfo(1, video));
  EXPECT_EQ(probe.LastErrorText(), "stream #1 is not video stream.");
  EXPECT_FALSE(probe.IsVideoStream(0));

  ASSERT_TRUE(probe.GetAudioStreamInfo(1, audio));
  EXPECT_EQ(audio.SampleRate, 48000);
  EXPECT_TRUE(probe.IsAudioStream(1));
  // Index -1 picks the first audio stream, at 44100 Hz, while the explicit index 1 picked the
  // second, at 48000 Hz.
  ASSERT_TRUE(probe.GetAudioStreamInfo(-1, audio));
  EXPECT_EQ(audio.SampleRate, 44100);
}

TEST(AVProbe, StreamOfAnotherKindIsNotAudio) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("clip_with_subs.mkv")));
  TAudioStreamInfo audio;
  // Stream 2 of this file is its subtitle stream.
  EXPECT_FALSE(probe.GetAudioStreamInfo(2, audio));
  EXPECT_EQ(probe.LastErrorText(), "stream #2 is not audio stream.");
  EXPECT_FALSE(probe.IsAudioStream(0));
  // IsAudioStream also fails and records the reason in LastErrorText.
  EXPECT_EQ(probe.LastErrorText(), "stream #0 is not audio stream.");
}

TEST(AVProbe, ForcedFormatIsKeptUntilClose) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("audio_mono.wav"), "wav")) << probe.LastErrorText();
  EXPECT_EQ(probe.ForcedFormat(), "wav");
  EXPECT_EQ(probe.InputFormatName(), "wav");
  probe.CloseFile();
  EXPECT_EQ(probe.ForcedFormat(), "");
}

TEST(AVProbe, UnknownFormatNameFailsWithoutOpening) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("audio_mono.wav")));
  // The load fails because the format name is unknown, and the file that was open before is closed
  // too, as ExpectClosedSummary checks.
  EXPECT_FALSE(probe.LoadFile(test::MediaFile("audio_mono.wav"), "no-such-format"));
  EXPECT_EQ(probe.LastErrorText(), "Unknown input format: no-such-format");
  ExpectClosedSummary(probe);
}

TEST(AVProbe, ForcingTheWrongFormatFailsCleanly) {
  TAVProbe probe;
  // Forcing wav onto an MP4 file fails when opening, so the probe stays closed with some error
  // text set.
  EXPECT_FALSE(probe.LoadFile(test::MediaFile("clip_h264_aac.mp4"), "wav"));
  EXPECT_NE(probe.LastErrorText(), "");
  ExpectClosedSummary(probe);
}

TEST(AVProbe, LoadingAgainReplacesTheOpenFile) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("clip_with_subs.mkv")));
  // The second LoadFile replaces the first file: the counts now describe the MP3 alone.
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("audio_stereo.mp3")));
  EXPECT_EQ(probe.StreamCount(), 1);
  EXPECT_EQ(probe.FirstVideoStream(), -1);
  EXPECT_EQ(probe.InputFormatName(), "mp3");
}

// The caller keeps owning an attached context: the probe must not close it on
// CloseFile, on the next LoadFile or when it is destroyed.
TEST(AVProbe, AttachedContextStaysWithItsOwner) {
  // Opened directly with libavformat, so this code, not the probe, is responsible for closing it.
  AVFormatContext* raw = nullptr;
  const std::string path = test::MediaFile("clip_mpeg4_mp3.avi");
  ASSERT_EQ(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(raw, nullptr), 0);
  {
    TAVProbe probe;
    probe.AttachContext(raw);
    EXPECT_FALSE(probe.OwnsContext());
    EXPECT_EQ(probe.Context(), raw);
    EXPECT_EQ(probe.StreamCount(), 2);
    EXPECT_EQ(probe.FileSize(), static_cast<int64_t>(std::filesystem::file_size(path)));
    TVideoStreamInfo video;
    ASSERT_TRUE(probe.GetVideoStreamInfo(-1, video));
    EXPECT_EQ(video.Width, 320);
    // The next LoadFile must let go of the attached context without closing it. Attaching again
    // means the probe's destruction at the end of the block is checked as well.
    ASSERT_TRUE(probe.LoadFile(test::MediaFile("audio_mono.wav")));
    probe.AttachContext(raw);
  }
  AVPacket* packet = av_packet_alloc();
  // A successful read shows that none of the three steps above closed the context.
  EXPECT_EQ(av_read_frame(raw, packet), 0);  // still open and readable
  av_packet_free(&packet);
  avformat_close_input(&raw);
}

// A zero denominator is repaired in place so later rescaling cannot divide by zero.
TEST(AVProbe, RepairsAZeroTimeBaseDenominator) {
  // A synthetic context whose streams get time bases with zero denominators, {0, 0} and {5, 0}.
  auto context = test::MakeContext();
  AVStream* zero = test::AddStream(context.get(), AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_PCM_S16LE, {0, 0});
  zero->start_time = 100;
  zero->duration = 200;
  AVStream* five = test::AddStream(context.get(), AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG4, {5, 0});
  five->duration = 3;

  TAVProbe probe;
  probe.AttachContext(context.get());
  TAudioStreamInfo audio;
  ASSERT_TRUE(probe.GetAudioStreamInfo(0, audio));
  // {0, 0} becomes {0, 1}, so both microsecond values come out as 0 (100 or 200 times 0/1).
  EXPECT_EQ(zero->time_base.num, 0);
  EXPECT_EQ(zero->time_base.den, 1);
  EXPECT_EQ(audio.StartTime, 100);
  EXPECT_EQ(audio.StartTimeUS, 0);
  EXPECT_EQ(audio.DurationUS, 0);

  TVideoStreamInfo video;
  ASSERT_TRUE(probe.GetVideoStreamInfo(1, video));
  EXPECT_EQ(five->time_base.num, 5);
  // {5, 0} becomes {5, 5}, one second per tick, so a duration of 3 ticks gives 3000000 µs. The
  // unset start time stays AV_NOPTS_VALUE and is reported as -1 µs.
  EXPECT_EQ(five->time_base.den, 5);
  EXPECT_EQ(video.StartTime, AV_NOPTS_VALUE);
  EXPECT_EQ(video.StartTimeUS, -1);
  EXPECT_EQ(video.DurationUS, 3000000);
  EXPECT_EQ(video.DisplayAspectRatio, -1.0f);  // no picture height to divide by
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

// Opening needs the media libraries; the first missing one is named. Queries do not.
TEST(AVProbe, RefusesToOpenWithoutTheLibraries) {
  // The loader is a single shared instance. Each case unloads some libraries and expects LoadFile
  // to throw with the message naming the first missing one: AVCodec is reported before AVUtil, and
  // AVUtil before SwScale.
  TFFmpegLoader& loader = TFFmpegLoader::Instance();
  const struct {
    TLibrarySet unloaded;
    const char* message;
  } cases[] = {
      {LibraryBit(lkAVCodec) | LibraryBit(lkAVUtil), "LibAVCodec not loaded."},
      {LibraryBit(lkAVFormat), "LibAVFormat not loaded."},
      {LibraryBit(lkAVUtil) | LibraryBit(lkSWScale), "LibAVUtil not loaded."},
      {LibraryBit(lkSWScale), "LibSwScale not loaded."},
  };
  for (const auto& c : cases) {
    TAVProbe probe;
    loader.Unload(c.unloaded);
    try {
      probe.LoadFile(test::MediaFile("audio_mono.wav"));
      // Reaching this line means LoadFile did not throw.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    auto context = test::MakeContext();
    // Attaching a real context also needs the libraries and throws, while GetFileInfoText just
    // returns an empty string.
    EXPECT_THROW(probe.AttachContext(context.get()), std::runtime_error);
    EXPECT_EQ(probe.GetFileInfoText(), "");
    probe.AttachContext(nullptr);  // letting go needs no library
    // Reloading ends each case, so the next case and later tests start with every library loaded.
    // ASSERT stops the loop if the reload fails.
    ASSERT_TRUE(loader.Load(kEngineLibraries)) << loader.LastErrorText();
  }
}

}  // namespace
}  // namespace quadrel
