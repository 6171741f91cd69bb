// Files that cannot be opened: a clear LastErrorText, never a crash or a hang.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "common/TestMedia.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every query after a failed load must fail the same safe way.
void ExpectNothingOpen(TAVProbe& probe) {
  // These queries replace the load error with "file not loaded.", so the caller must check the
  // load's own message before calling this.
  EXPECT_EQ(probe.Context(), nullptr);
  EXPECT_EQ(probe.StreamCount(), -1);
  EXPECT_EQ(probe.FirstVideoStream(), -1);
  EXPECT_EQ(probe.GetFileInfoText(), "");
  EXPECT_EQ(probe.LastErrorText(), "file not loaded.");
}

// Queries on whatever did load, as the fuzzer runs them.
void QueryEverything(TAVProbe& probe) {
  TFileStreamInfo file;
  probe.GetFileStreamInfo(file);
  // Runs from -1 to StreamCount inclusive, so both out-of-range indices are asked. The results are
  // ignored; the queries only have to return.
  for (int index = -1; index <= probe.StreamCount(); ++index) {
    TAudioStreamInfo audio;
    TVideoStreamInfo video;
    probe.GetAudioStreamInfo(index, audio);
    probe.GetVideoStreamInfo(index, video);
  }
  EXPECT_THAT(probe.GetFileInfoText(), StartsWith("File Name: "));
}

TEST(ProbeFailures, UnreadableFilesGiveTheLibraryReason) {
  test::ScratchDir scratch;
  // A fixed seed makes the noise the same on every run.
  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  WriteBytes(scratch.File("noise.mp4"), noise);
  // A RIFF/WAVE header that promises a data chunk and nothing after it.
  const std::string wav = ReadBytes(test::MediaFile("audio_mono.wav"));
  // Keeps only the first 12 bytes of a real WAV file.
  WriteBytes(scratch.File("header_only.wav"), wav.substr(0, 12));
  // Keeps only the first 32 bytes of a real MP4 file.
  WriteBytes(scratch.File("header_only.mp4"), ReadBytes(test::MediaFile("clip_h264_aac.mp4")).substr(0, 32));

  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {test::MediaFile("empty.mp4"), "Invalid data found when processing input"},
      {test::MediaFile("not_media.avi"), "Invalid data found when processing input"},
      {scratch.File("noise.mp4"), "Invalid data found when processing input"},
      {scratch.File("header_only.wav"), ""},
      {scratch.File("header_only.mp4"), ""},
      {test::MediaFile("truncated.mp4"), ""},
      {scratch.File("missing.avi"), "No such file or directory"},
      {scratch.Path().string(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TAVProbe probe;
    EXPECT_FALSE(probe.LoadFile(c.path));
    // Every failure message starts with the path and ": ".
    EXPECT_THAT(probe.LastErrorText(), StartsWith(c.path + ": "));
    EXPECT_THAT(probe.LastErrorText(), HasSubstr(c.reason));
    ExpectNothingOpen(probe);
  }
}

// Damage inside a file that still opens: every query and the description must run.
TEST(ProbeFailures, DamagedFilesStillAnswerEveryQuery) {
  test::ScratchDir scratch;
  std::mt19937 random(11);
  for (const char* name : {"clip_h264_aac.mp4", "clip_mpeg4_mp3.avi", "clip_with_subs.mkv", "clip_mpeg2_sar16x15.mpg",
                           "clip_wmv2_wmav2.wmv", "audio_stereo.mp3"}) {
    std::string bytes = ReadBytes(test::MediaFile(name));
    for (int flip = 0; flip < 8; ++flip) {
      std::string damaged = bytes;
      // Flips one random bit in a byte about every 997 to 1060 bytes, starting at the first byte.
      for (size_t i = 0; i < damaged.size(); i += 997 + random() % 64)
        damaged[i] = static_cast<char>(damaged[i] ^ (1 << (random() % 8)));
      // The flip number in the name keeps the eight damaged copies of each fixture apart.
      const std::string path = scratch.File(std::to_string(flip) + "_" + name);
      WriteBytes(path, damaged);
      SCOPED_TRACE(path);
      TAVProbe probe;
      // Either the damaged file loads and every query must run, or it fails with the path-prefixed
      // message.
      if (probe.LoadFile(path))
        QueryEverything(probe);
      else
        EXPECT_THAT(probe.LastErrorText(), StartsWith(path + ": "));
    }
  }
  TAVProbe probe;
  // This fixture, damaged at its end, must still load.
  ASSERT_TRUE(probe.LoadFile(test::MediaFile("truncated_tail.avi")));
  QueryEverything(probe);
}

}  // namespace
}  // namespace quadrel
