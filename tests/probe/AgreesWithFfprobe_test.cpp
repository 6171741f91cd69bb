// The stream lines name the same codecs, sizes, rates and ids as the ffprobe tool
// reports for the same file, and the stream facts match its -show_streams values.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "common/TestMedia.h"
#include "probe/AVProbe.h"
#include "probe/RunProgram.h"

namespace quadrel {
namespace {

// Splits on newlines and drops a trailing carriage return from each line, so our CR LF text and
// ffprobe's LF text compare line for line; blank lines in the middle are kept.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// From "Stream #3[0x1c0](eng), 1/90000: Audio: mp2, ... , StartTime: ..., Duration: ..."
// the part ffprobe writes after "Stream #0:3": "[0x1c0](eng): Audio: mp2, ...".
std::string ComparablePart(const std::string& line) {
  // Skips "Stream #" and the index digits, so head lands on "[" or "(" when ids follow, or on the
  // ", " before the time base when none do.
  const size_t head = line.find_first_not_of("0123456789", std::string("Stream #").size());
  // The first ", " after the ids ends them. For "Stream #3[0x1c0](eng), 1/90000: Audio: mp2, ..."
  // the ids are "[0x1c0](eng)", and for "Stream #1, 1/90000: ..." they are empty.
  const size_t timeBase = line.find(", ", head);
  // The first ": " after the time base starts the codec text, so the time base itself is dropped,
  // because ffprobe does not write it there.
  const size_t description = line.find(": ", timeBase);
  std::string ids = line.substr(head, timeBase - head);
  // Cuts at StartTime or, failing that, at Duration. If neither is found, end stays npos and
  // substr runs to the end of the line.
  size_t end = line.find(", StartTime: ", description);
  if (end == std::string::npos) end = line.find(", Duration: ", description);
  std::string text = ids + line.substr(description, end - description);
  // Our text writes the sample aspect ratio as "PAR" where ffprobe writes "SAR". Only the first
  // occurrence is renamed.
  if (const size_t par = text.find(", PAR "); par != std::string::npos) text.replace(par, 6, ", SAR ");
  return text;
}

class AgreesWithFfprobe : public testing::TestWithParam<std::string> {};

TEST_P(AgreesWithFfprobe, StreamLines) {
  const std::string path = (test::MediaDir() / GetParam()).string();
  TAVProbe probe;
  // A fixture that fails to load stops this case and prints the probe's reason.
  ASSERT_TRUE(probe.LoadFile(path)) << probe.LastErrorText();
  const auto ours = SplitLines(probe.GetFileInfoText());
  // ffprobe prints its stream description on standard error. RunProgram leaves exitStatus at -1
  // when the program could not be started or did not exit normally.
  const auto ffprobe = test::RunProgram({"ffprobe", "-hide_banner", "-i", path});
  if (ffprobe.exitStatus == -1) GTEST_SKIP() << "the ffprobe tool is not installed";
  const auto theirs = SplitLines(ffprobe.err);

  int compared = 0;
  for (const auto& line : ours) {
    // rfind at position 0 is a prefix test, so metadata and program lines are skipped.
    if (line.rfind("Stream #", 0) != 0) continue;
    // Reads the digits after the 8 characters of "Stream #", e.g. "12" from "Stream #12(eng),
    // ...".
    const std::string index = line.substr(8, line.find_first_not_of("0123456789", 8) - 8);
    // ffprobe numbers its input as 0, so our stream 12 is its "Stream #0:12".
    const std::string marker = "Stream #0:" + index;
    std::string reported;
    // A digit right after the marker means another stream, e.g. "Stream #0:1" inside "Stream
    // #0:12", so that line is rejected. If several lines match, the last one wins; if none does,
    // reported stays empty and the check below fails, naming the line.
    for (const auto& their : theirs)
      if (const size_t at = their.find(marker); at != std::string::npos &&
          their.find_first_of("0123456789", at + marker.size()) != at + marker.size())
        reported = their.substr(at + marker.size());
    // Only a prefix of ffprobe's text of our length is compared, because ffprobe may add more
    // after the fields we write.
    EXPECT_EQ(reported.substr(0, ComparablePart(line).size()), ComparablePart(line)) << line;
    ++compared;
  }
  // Each stream must give exactly one "Stream #" line.
  EXPECT_EQ(compared, probe.StreamCount());
}

TEST_P(AgreesWithFfprobe, StreamFacts) {
  const std::string path = (test::MediaDir() / GetParam()).string();
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(path)) << probe.LastErrorText();
  // The compact writer with p=0 drops the section name and nk=0 keeps the keys, so each row reads
  // like "index=0|codec_type=video|width=720|...".
  const auto ffprobe = test::RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                         "stream=index,codec_type,width,height,sample_rate,channels,r_frame_rate",
                                         "-of", "compact=p=0:nk=0", path});
  if (ffprobe.exitStatus == -1) GTEST_SKIP() << "the ffprobe tool is not installed";
  auto rows = SplitLines(ffprobe.out);
  std::erase(rows, std::string());  // side data leaves blank lines
  // One row per stream, in any order; each row is matched to its stream by the index field.
  ASSERT_EQ(static_cast<int>(rows.size()), probe.StreamCount());
  for (const auto& row : rows) {
    std::map<std::string, std::string> field;
    std::istringstream in(row);
    // Splits the row at '|' and each pair at its first '='.
    for (std::string pair; std::getline(in, pair, '|');)
      field[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    const int index = std::stoi(field["index"]);
    SCOPED_TRACE(row);
    if (field["codec_type"] == "video") {
      TVideoStreamInfo video;
      ASSERT_TRUE(probe.GetVideoStreamInfo(index, video));
      EXPECT_EQ(std::to_string(video.Width), field["width"]);
      EXPECT_EQ(std::to_string(video.Height), field["height"]);
      // ffprobe gives the rate as an unreduced fraction such as "30000/1001", so numerator and
      // denominator are compared as written.
      EXPECT_EQ(std::to_string(video.FrameRateNum) + "/" + std::to_string(video.FrameRateDen), field["r_frame_rate"]);
    } else if (field["codec_type"] == "audio") {
      TAudioStreamInfo audio;
      ASSERT_TRUE(probe.GetAudioStreamInfo(index, audio));
      EXPECT_EQ(std::to_string(audio.SampleRate), field["sample_rate"]);
      EXPECT_EQ(std::to_string(audio.Channels), field["channels"]);
    } else {
      // Subtitle, data and any other type must be reported as neither audio nor video.
      EXPECT_FALSE(probe.IsAudioStream(index));
      EXPECT_FALSE(probe.IsVideoStream(index));
    }
  }
}

// Every fixture that is a media file.
std::vector<std::string> MediaFixtures() {
  std::vector<std::string> names;
  // One name has spaces and non-ASCII letters, so loading is also tried on such a path.
  for (const char* name :
       {"audio_8k_mono.wav", "audio_mono.wav", "audio_stereo.mp3", "audio_two_streams.mka", "clip ünïcødé 日本.avi",
        "clip_10bit.mkv", "clip_1280x720.mp4", "clip_1920x1080.mp4", "clip_640x480.mp4", "clip_bgr24_161x121.avi",
        "clip_bgr24_320x240.avi", "clip_h264_aac.mp4", "clip_h264_ac3_51.mkv", "clip_mpeg2_sar16x15.mpg",
        "clip_mpeg4_mp3.avi", "clip_vfr.mp4", "clip_with_subs.mkv", "clip_wmv2_wmav2.wmv", "truncated_tail.avi"})
    names.emplace_back(name);
  return names;
}

// Cases are named by their position, because gtest accepts only letters, digits and underscores in
// a parameter name and the file names have dots and spaces.
INSTANTIATE_TEST_SUITE_P(Media, AgreesWithFfprobe, testing::ValuesIn(MediaFixtures()),
                         [](const testing::TestParamInfo<std::string>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace quadrel
