// How pictures and sound are kept on the output's clock: frames dropped or repeated,
// silence added or samples dropped, drift compensated; and sound and subtitles that
// come through whole conversions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <filesystem>
#include <cstdint>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include "MediaCheck.h"
#include "TaskRunner.h"
#include "common/TestMedia.h"
#include "engine/AudioOutput.h"
#include "engine/VideoOutput.h"

namespace quadrel {
namespace {

TEST(VideoSync, DecidesHowOftenAPictureIsWritten) {
  struct Case {
    double ipts;
    int64_t syncOpts;
    int vsync;
    bool variableRate;
    int64_t frames;
    int64_t newSync;
  };
  const Case cases[] = {
      {10.0, 10, 1, false, 1, 10},   // on time
      {13.0, 10, 1, false, 3, 10},   // three intervals late: written three times
      {11.05, 10, 1, false, 1, 10},  // within 1.1 intervals: once
      {8.0, 10, 1, false, 0, 10},    // two intervals early: dropped
      {9.5, 10, 1, false, 1, 10},    // slightly early: kept
      {13.0, 10, 2, false, 1, 13},   // drop-only mode keeps the picture's own time
      {9.3, 10, 2, false, 0, 10},    // and drops what is 0.6 early
      {13.0, 10, -1, true, 1, 13},   // automatic on a variable-rate muxer acts as 2
      {13.0, 10, -1, false, 3, 10},  // automatic on a constant-rate muxer acts as 1
      {13.4, 10, 0, false, 1, 13},   // 0 neither drops nor repeats
      {5.0, 10, 0, false, 1, 5},
  };
  for (const Case& c : cases) {
    const VideoSyncDecision d = DecideVideoSync(c.ipts, c.syncOpts, c.vsync, c.variableRate);
    EXPECT_EQ(d.frames, c.frames) << "ipts " << c.ipts << " vsync " << c.vsync;
    EXPECT_EQ(d.syncOpts, c.newSync) << "ipts " << c.ipts << " vsync " << c.vsync;
  }
}

TEST(AudioSync, DecidesSilenceDropsAndCompensation) {
  struct Case {
    double delta;
    bool atStart;
    int async;
    int64_t silence, dropInput;
    bool compensate;
    int compensation;
  };
  const int rate = 48000;
  const Case cases[] = {
      {2.0 * rate, true, 1, 2 * rate, 0, false, 0},   // 2 s late at the start: 2 s of silence
      {30, false, 1, 0, 0, false, 0},                 // within 50 samples: nothing
      {-0.5 * rate, false, 1, 0, rate / 4, false, 0}, // far ahead: drop (input at half the rate)
      {1000, false, 400, 0, 0, true, 400},            // drift: stretch, clipped to async
      {-300, false, 400, 0, 0, true, -300},
      {1000, false, 1, 0, 0, false, 0},               // async 1 does not compensate
  };
  for (const Case& c : cases) {
    const AudioSyncDecision d = DecideAudioSync(c.delta, c.atStart, 0.1, rate, rate / 2, c.async);
    EXPECT_EQ(d.silence, c.silence) << c.delta;
    EXPECT_EQ(d.dropInput, c.dropInput) << c.delta;
    EXPECT_EQ(d.compensate, c.compensate) << c.delta;
    EXPECT_EQ(d.compensation, c.compensation) << c.delta;
  }
}

// Largest absolute 16-bit sample of a PCM file.
int PeakSample(const std::string& fileName) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, fileName.c_str(), nullptr, nullptr) < 0) return -1;
  AVPacket* packet = av_packet_alloc();
  int peak = 0;
  while (av_read_frame(input, packet) >= 0) {
    const auto* samples = reinterpret_cast<const int16_t*>(packet->data);
    for (int i = 0; i < packet->size / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&input);
  return peak;
}

TEST(Volume, ScalesSamplesAndClips) {
  const std::string source = test::MediaFile("audio_mono.wav");
  const int sourcePeak = PeakSample(source);
  ASSERT_GT(sourcePeak, 1000);
  struct Case {
    int volume;
    double factor;
  };
  for (const Case c : {Case{128, 0.5}, Case{512, 2.0}, Case{4096, 16.0}}) {
    test::ScratchDir dir;
    TOutputOptions options;
    options.AudioCodec = "pcm_s16le";
    options.Volume = c.volume;
    const auto outcome = test::Convert(source, dir.File("out.wav"), options);
    ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
    const int expected = std::min(32767, static_cast<int>(sourcePeak * c.factor));
    EXPECT_NEAR(PeakSample(dir.File("out.wav")), expected, expected * 0.02 + 2) << "volume " << c.volume;
  }
}

// Each output of a task keeps the volume given with it, however many outputs follow.
TEST(Volume, EachOutputKeepsItsOwnVolume) {
  const std::string source = test::MediaFile("audio_mono.wav");
  const int sourcePeak = PeakSample(source);
  ASSERT_GT(sourcePeak, 1000);
  test::ScratchDir dir;
  TOutputOptions quiet;
  quiet.AudioCodec = "pcm_s16le";
  quiet.Volume = 128;
  TOutputOptions loud = quiet;
  loud.Volume = 512;
  auto task = test::PrepareTask(source, dir.File("quiet.wav"), quiet);
  ASSERT_TRUE(task);
  ASSERT_TRUE(task->AddOutput(dir.File("loud.wav"), &loud)) << task->LastErrorText();
  task->Run();
  ASSERT_TRUE(task->Finished()) << task->FailureMessage();
  const int quietExpected = sourcePeak / 2;
  const int loudExpected = std::min(32767, sourcePeak * 2);
  EXPECT_NEAR(PeakSample(dir.File("quiet.wav")), quietExpected, quietExpected * 0.02 + 2);
  EXPECT_NEAR(PeakSample(dir.File("loud.wav")), loudExpected, loudExpected * 0.02 + 2);
}

// The sound of a file, as 8 kHz mono samples (decoded by the ffmpeg tool).
std::vector<int16_t> SoundOf(const std::string& file, const std::string& raw) {
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + file +
                              "' -vn -ac 1 -ar 8000 -f s16le '" + raw + "'";
  std::vector<int16_t> samples;
  if (std::system(command.c_str()) != 0) return samples;
  std::ifstream in(raw, std::ios::binary);
  int16_t sample;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

TEST(AudioSync, SoundThatStartsLateGetsSilenceInFront) {
  // Pictures from 0 s, a tone whose stream starts at 0.5 s.
  test::ScratchDir dir;
  const std::string source = test::LateSoundClip(dir);
  ASSERT_FALSE(source.empty());
  // AVI cannot say where a stream starts: the tone plays at 0.5 s only when silence comes first.
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "pcm_s16le";
  auto outcome = test::Convert(source, dir.File("out.avi"), options);
  ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
  const std::vector<int16_t> sound = SoundOf(dir.File("out.avi"), dir.File("out.raw"));
  ASSERT_GT(sound.size(), 12000u);  // 1.5 s at 8 kHz
  auto loudest = [&](double from, double to) {
    int peak = 0;
    for (size_t i = static_cast<size_t>(from * 8000); i < static_cast<size_t>(to * 8000) && i < sound.size(); ++i)
      peak = std::max(peak, std::abs(static_cast<int>(sound[i])));
    return peak;
  };
  EXPECT_LT(loudest(0.0, 0.45), 100);
  EXPECT_GT(loudest(0.55, 1.0), 1000);

  // DV needs sound from the first picture on; it refused the file before.
  TOutputOptions dv;
  dv.ExtOptions = "target=pal-dv";
  outcome = test::Convert(source, dir.File("out.dv"), dv);
  EXPECT_TRUE(outcome.finished) << outcome.openError << outcome.message;
}

TEST(Subtitles, TextSubtitlesAreConvertedWithTheClip) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "libvorbis";
  const auto outcome = test::Convert(test::MediaFile("clip_with_subs.mkv"), dir.File("out.mkv"), options);
  ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
  const auto facts = test::ReadMediaFacts(dir.File("out.mkv"));
  EXPECT_EQ(facts.subtitle.codec, "ass");
  EXPECT_EQ(facts.subtitle.packets, 2);
  // shown at the same moment after the sound begins as in the source (text
  // subtitles keep hundredths of a second)
  const auto source = test::ReadMediaFacts(test::MediaFile("clip_with_subs.mkv"));
  EXPECT_NEAR((facts.subtitle.startUs - facts.audio.startUs) / 1e6,
              (source.subtitle.startUs - source.audio.startUs) / 1e6, 0.01);
}

TEST(Subtitles, DisabledSubtitlesAreLeftOut) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.DisableSubtitle = true;
  options.VideoCodec = "copy";
  options.AudioCodec = "copy";
  const auto outcome = test::Convert(test::MediaFile("clip_with_subs.mkv"), dir.File("out.mkv"), options);
  ASSERT_TRUE(outcome.finished) << outcome.openError << outcome.message;
  const auto facts = test::ReadMediaFacts(dir.File("out.mkv"));
  EXPECT_EQ(facts.streams, 2);
  EXPECT_EQ(facts.subtitle.codec, "");
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

TEST(Mapping, ExtraStreamsAndMapsChooseTheSources) {
  struct Case {
    const char* ext;
    int streams;
  };
  // the fixture has two sound streams
  for (const Case& c : {Case{"", 1}, Case{"newaudio", 2}, Case{"map=0:1", 1}, Case{"map=0.1\nmap=0.0\nnewaudio", 2},
                        Case{"newaudio\nnewaudio", 3}}) {
    test::ScratchDir dir;
    TOutputOptions options;
    options.AudioCodec = "libvorbis";
    options.ExtOptions = c.ext;
    const auto outcome = test::Convert(test::MediaFile("audio_two_streams.mka"), dir.File("out.mka"), options);
    ASSERT_TRUE(outcome.finished) << c.ext << ": " << outcome.openError << outcome.message;
    const auto facts = test::ReadMediaFacts(dir.File("out.mka"));
    EXPECT_EQ(facts.streams, c.streams) << c.ext;
    EXPECT_EQ(facts.audio.codec, "vorbis") << c.ext;
  }
}

TEST(Mapping, AMapToAMissingStreamFailsTheRun) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.AudioCodec = "libvorbis";
  options.ExtOptions = "map=0:5";
  const auto outcome = test::Convert(test::MediaFile("audio_two_streams.mka"), dir.File("out.mka"), options);
  ASSERT_TRUE(outcome.opened) << outcome.openError;
  EXPECT_EQ(outcome.message, "Could not find input stream #0.5");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.mka")));
}

}  // namespace
}  // namespace quadrel
