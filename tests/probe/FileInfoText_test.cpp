// The description text: file facts, metadata blocks, programs and stream lines.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

extern "C" {
#include <libavformat/avformat.h>
}

#include "common/TestMedia.h"
#include "probe/AVProbe.h"
#include "probe/MetadataBlock.h"
#include "probe/StreamDescription.h"
#include "probe/SyntheticContext.h"

namespace quadrel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Splits on CR LF only. The check after the loop fails when text after the last CR LF is left
// over; empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

// The probe only borrows the context: it is destroyed on return while the caller's context lives
// on.
std::vector<std::string> Describe(AVFormatContext* context) {
  TAVProbe probe;
  probe.AttachContext(context);
  return Lines(probe.GetFileInfoText());
}

// Returns the first line with this prefix. On no match it returns a sentence containing "no line",
// so an equality check fails with a readable message and an absence check can look for that
// phrase.
std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& head) {
  for (const auto& line : lines)
    if (line.rfind(head, 0) == 0) return line;
  return "(no line starting with " + head + ")";
}

// The cases expect whole rates without decimals and others with two, while a tbn that is an exact
// multiple of 1000 takes a "k". So 90000 gives "90k" but 15360 stays as it is.
TEST(FileInfoText, RatesAreWrittenByTheirSize) {
  const struct {
    double rate;
    const char* tag;
    const char* text;
  } cases[] = {
      {25, "fps", ", 25 fps"},        {30000.0 / 1001, "fps", ", 29.97 fps"}, {90000, "tbn", ", 90k tbn"},
      {1000, "tbn", ", 1k tbn"},      {12.5, "tbr", ", 12.50 tbr"},         {15360, "tbn", ", 15360 tbn"},
      {0.5, "fps", ", 0.50 fps"},
  };
  for (const auto& c : cases) EXPECT_EQ(RateText(c.rate, c.tag), c.text) << c.rate;
}

// Microseconds become seconds with six decimals: 3500000 gives 3.5 s. The sign survives even below
// one second, and the extreme INT64_MIN + 1 prints in full.
TEST(FileInfoText, SecondsKeepSixDigitsAndTheirSign) {
  EXPECT_EQ(SecondsText(0), "0.000000");
  EXPECT_EQ(SecondsText(3500000), "3.500000");
  EXPECT_EQ(SecondsText(529978), "0.529978");
  EXPECT_EQ(SecondsText(-500000), "-0.500000");
  EXPECT_EQ(SecondsText(INT64_MIN + 1), "-9223372036854.775807");
}

// ID3 frame names map to readable names only on an exact, case-sensitive match; other keys pass
// through unchanged.
TEST(FileInfoText, MetadataBlocks) {
  EXPECT_EQ(MetadataDisplayName("TIT2"), "title");
  EXPECT_EQ(MetadataDisplayName("TP1"), "artist");
  EXPECT_EQ(MetadataDisplayName("tit2"), "tit2");  // exact match only
  EXPECT_EQ(MetadataDisplayName("encoder"), "encoder");

  std::vector<std::string> lines;
  AVDictionary* onlyLanguage = nullptr;
  av_dict_set(&onlyLanguage, "language", "eng", 0);
  // A dictionary holding only "language" writes no block at all, and neither does a null one.
  AppendMetadataBlock(lines, onlyLanguage, "");
  AppendMetadataBlock(lines, nullptr, "");
  EXPECT_TRUE(lines.empty());

  AVDictionary* tags = nullptr;
  av_dict_set(&tags, "TIT2", "Song", 0);
  av_dict_set(&tags, "language", "eng", 0);
  av_dict_set(&tags, "a_rather_long_key_name", "x", 0);
  av_dict_set(&tags, "TCON", "Jazz", 0);
  // Entries are indented two more than the header. Keys are padded to 16 characters; longer keys
  // are not cut and run straight into ": ". Language is left out, and the others keep the order
  // they were set in.
  AppendMetadataBlock(lines, tags, "  ");
  EXPECT_THAT(lines, ElementsAre("  Metadata:", "    title           : Song",
                                 "    a_rather_long_key_name: x", "    genre           : Jazz"));
  av_dict_free(&onlyLanguage);
  av_dict_free(&tags);
}

// Times are in microseconds. 3725500000 is 3725.5 s, i.e. 01:02:05.500, and 360000000000 is 360000
// s, so hours go past two digits to 100. A start of 0 is still written, while a missing or
// negative value gives N/A and no StartTime line.
TEST(FileInfoText, DurationsAndStartTimes) {
  const struct {
    int64_t duration, start;
    const char* durationLine;
    const char* startLine;  // nullptr: no StartTime line
  } cases[] = {
      {3725500000, 0, "Duration: 01:02:05.500", "StartTime: 0.000000"},
      {360000000000, 1500000, "Duration: 100:00:00.000", "StartTime: 1.500000"},
      {AV_NOPTS_VALUE, AV_NOPTS_VALUE, "Duration: N/A", nullptr},
      {-5, -20, "Duration: N/A", nullptr},
  };
  for (const auto& c : cases) {
    // MakeContext marks both times as unset; each case then sets its own.
    auto context = test::MakeContext();
    context->duration = c.duration;
    context->start_time = c.start;
    const auto lines = Describe(context.get());
    EXPECT_EQ(LineStartingWith(lines, "Duration:"), c.durationLine);
    if (c.startLine)
      EXPECT_EQ(LineStartingWith(lines, "StartTime:"), c.startLine);
    else
      EXPECT_THAT(LineStartingWith(lines, "StartTime:"), HasSubstr("no line"));
  }
}

// Units switch only above a limit: 1024 bytes stays "Byte", 1025/1024 is about 1.0009 and shows as
// "1.00 KB", and 1048576 stays "1024.00 KB" until one byte more gives MB.
TEST(FileInfoText, FileSizesUseExclusiveLimits) {
  test::ScratchDir scratch;
  const struct {
    size_t bytes;
    const char* line;
  } cases[] = {
      {0, "File Size: 0 Byte"},
      {1024, "File Size: 1024 Byte"},
      {1025, "File Size: 1.00 KB"},
      {1048576, "File Size: 1024.00 KB"},
      {1048577, "File Size: 1.00 MB"},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.File("size_" + std::to_string(c.bytes));
    // The size is read from a real file named by the context's url, so each case writes that many
    // bytes first.
    std::ofstream(path, std::ios::binary) << std::string(c.bytes, 'x');
    auto context = test::MakeContext(path);
    const auto lines = Describe(context.get());
    EXPECT_EQ(LineStartingWith(lines, "File Size:"), c.line);
  }
}

// Program 7 lists stream 1 before stream 0, program 8 has no streams, and stream 2 belongs to no
// program.
TEST(FileInfoText, WholeFileWithProgramsAndStreams) {
  auto context = test::MakeContext("/media/show.ts");
  context->duration = 2000000;
  context->start_time = 1400000;
  // 2861999 b/s is written as 2861 kb/s, so the value is cut, not rounded.
  context->bit_rate = 2861999;
  av_dict_set(&context->metadata, "title", "Evening", 0);

  AVStream* video = test::AddStream(context.get(), AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG2VIDEO, {1, 90000});
  video->codecpar->width = 720;
  video->codecpar->height = 576;
  video->codecpar->sample_aspect_ratio = {1, 1};
  // The stream's 16:15 wins over the codec's 1:1. DAR is then 720*16 : 576*15 = 11520:8640 = 4:3.
  video->sample_aspect_ratio = {16, 15};
  video->avg_frame_rate = {25, 1};
  video->r_frame_rate = {25, 1};
  // 126000 ticks of 1/90000 give 1.4 s, written as the video's StartTime.
  video->start_time = 126000;
  av_dict_set(&video->metadata, "language", "deu", 0);
  AVStream* audio = test::AddStream(context.get(), AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP2, {1, 90000});
  audio->codecpar->sample_rate = 48000;
  // 180000 ticks of 1/90000 are 2 s, hence the audio line's Duration of 00:00:02.000.
  audio->duration = 180000;
  av_dict_set(&audio->metadata, "TIT2", "Narration", 0);
  test::AddStream(context.get(), AVMEDIA_TYPE_SUBTITLE, AV_CODEC_ID_SUBRIP, {1, 1000});

  AVProgram* program = av_new_program(context.get(), 7);
  av_dict_set(&program->metadata, "provider_name", "Station", 0);
  av_program_add_stream_index(context.get(), 7, 1);
  av_program_add_stream_index(context.get(), 7, 0);
  AVProgram* unnamed = av_new_program(context.get(), 8);
  av_dict_set(&unnamed->metadata, "name", "Late", 0);

  const auto lines = Describe(context.get());
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], "File Name: /media/show.ts");
  EXPECT_EQ(lines[1], "Format Name: ");
  EXPECT_EQ(lines[2], "Format Long Name: ");
  EXPECT_EQ(lines[3], "File Size: 0 Byte");  // no such file: the container's own value
  EXPECT_EQ(lines[4], "Duration: 00:00:02.000");
  EXPECT_EQ(lines[5], "StartTime: 1.400000");
  EXPECT_EQ(lines[6], "Bit Rate: 2861 kb/s");
  EXPECT_EQ(lines[7], "Metadata:");
  EXPECT_EQ(lines[8], "  title           : Evening");
  // The heading is provider_name, then "@", then name, with N/A for either when missing; program 8
  // has only a name.
  EXPECT_EQ(lines[9], "Program 7 Station@N/A");
  EXPECT_EQ(lines[10], "  Metadata:");
  EXPECT_EQ(lines[11], "    provider_name   : Station");
  // Streams of a program come in the program's order, then the rest in index order.
  EXPECT_THAT(lines[12], testing::StartsWith("Stream #1, 1/90000: Audio: mp2, 48000 Hz"));
  EXPECT_THAT(lines[12], testing::EndsWith(", Duration: 00:00:02.000"));
  EXPECT_EQ(lines[13], "  Metadata:");
  EXPECT_EQ(lines[14], "    title           : Narration");
  EXPECT_THAT(lines[15], testing::StartsWith("Stream #0(deu), 1/90000: Video: mpeg2video, none, 720x576"));
  EXPECT_THAT(lines[15], HasSubstr(", PAR 16:15 DAR 4:3, 25 fps, 25 tbr, 90k tbn, StartTime: 1.400000, Duration: N/A"));
  EXPECT_EQ(lines[16], "Program 8 N/A@Late");
  EXPECT_EQ(lines[17], "  Metadata:");
  EXPECT_EQ(lines[18], "    name            : Late");
  EXPECT_THAT(lines[19], testing::StartsWith("Stream #2, 1/1000: Subtitle: subrip"));
  EXPECT_EQ(lines.size(), 20u);
}

// creation_time is read as UTC: 2020-05-17T10:20:30Z is 1589710830 s after the epoch. Year comes
// from "date", and track "3/12" gives the number before the slash.
TEST(FileInfoText, TimeStampComesFromTheCreationTime) {
  auto context = test::MakeContext();
  av_dict_set(&context->metadata, "creation_time", "2020-05-17T10:20:30.000000Z", 0);
  av_dict_set(&context->metadata, "date", "2019-01-01", 0);
  av_dict_set(&context->metadata, "track", "3/12", 0);
  TAVProbe probe;
  probe.AttachContext(context.get());
  TFileStreamInfo info;
  ASSERT_TRUE(probe.GetFileStreamInfo(info));
  EXPECT_EQ(info.TimeStamp, 1589710830);
  EXPECT_EQ(info.Year, 2019);
  EXPECT_EQ(info.Track, 3);
  // The local reading of that moment, as the time zone's base offset makes it.
  const auto lines = Lines(probe.GetFileInfoText());
  // Depending on the local offset, the date may fall a day before or after, hence 16 to 18.
  EXPECT_THAT(LineStartingWith(lines, "Time Stamp: "), testing::MatchesRegex("Time Stamp: 2020-05-1[678] [0-9:]{8}"));
}

}  // namespace
}  // namespace quadrel
