// Sound of more than eight channels, interleaved and in planes, is mixed down like
// any other.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "MediaCheck.h"
#include "TaskRunner.h"
#include "common/TestMedia.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

// One second of twelve tones, one per channel; "" when the tool failed.
std::string TwelveChannels(const test::ScratchDir& dir, const std::string& name, const std::string& codec) {
  std::string tones;
  // Builds twelve sine expressions joined by '|', one per channel at amplitude 0.2; the frequency
  // is 200 + 50·c, so channel 0 is 200 Hz and channel 11 is 750 Hz, and no separator is put before
  // the first.
  for (int c = 0; c < 12; ++c) tones += (c ? "|" : "") + std::string("0.2*sin(") + std::to_string(200 + 50 * c) + "*2*PI*t)";
  const std::string file = dir.File(name);
  const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i 'aevalsrc=" + tones +
                              ":s=48000:d=1' -c:a " + codec + " '" + file + "'";
  // The path comes back only when the shell command exits with status 0; any other status gives an
  // empty string, which the caller asserts against.
  return std::system(command.c_str()) == 0 ? file : std::string();
}

TEST(ManyChannels, TwelveChannelsMixDownToStereo) {
  ASSERT_TRUE(TFFmpegLoader::Instance().Load(kEngineLibraries));
  test::ScratchDir dir;
  const struct {
    const char* name;
    const char* codec;
  } sources[] = {{"interleaved.wav", "pcm_s16le"}, {"planes.nut", "pcm_s16le_planar"}};
  for (const auto& source : sources) {
    SCOPED_TRACE(source.name);
    const std::string input = TwelveChannels(dir, source.name, source.codec);
    ASSERT_FALSE(input.empty()) << "the ffmpeg tool could not make the source";
    // Each source is mixed down twice, first to stereo and then to mono, into outputs named from
    // the source and the count, e.g. "planes.nut.1.wav".
    for (const int channels : {2, 1}) {
      const std::string output = dir.File(std::string(source.name) + "." + std::to_string(channels) + ".wav");
      TOutputOptions options;
      options.AudioCodec = "pcm_s16le";
      options.AudioChannels = channels;
      // The sound is also resampled from 48000 to 44100 Hz, and the duration read back must still
      // be one second within 0.1 s.
      options.AudioSampleRate = 44100;
      const auto outcome = test::Convert(input, output, options);
      ASSERT_TRUE(outcome.opened) << outcome.openError;
      EXPECT_TRUE(outcome.finished) << outcome.message;
      TAVProbe probe;
      ASSERT_TRUE(probe.LoadFile(output)) << probe.LastErrorText();
      TAudioStreamInfo info;
      ASSERT_TRUE(probe.GetAudioStreamInfo(0, info));
      EXPECT_EQ(info.Channels, channels);
      EXPECT_NEAR(test::ReadMediaFacts(output).audio.DurationSeconds(), 1.0, 0.1);
    }
  }
}

}  // namespace
}  // namespace quadrel
