/*
 * Tests the text helpers: byte sizes, times in microseconds, library error codes, media type and
 * codec names, metadata lookup, and the conversion between Unix seconds and a day-count date under
 * different TZ settings.
 */
#include "engine/support/FFUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace quadrel {
namespace {

TEST(FFUtilsTest, SizeTextSwitchesUnitsAboveEachBoundary) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 Byte"},           {1024, "1024 Byte"},           {1025, "1.00 KB"},
      {1048576, "1024.00 KB"}, {1048577, "1.00 MB"},          {1073741824, "1024.00 MB"},
      {1073741825, "1.00 GB"}, {5LL * 1073741824 + 1, "5.00 GB"},
  };
  // Each unit starts only above 1024 of the unit below it: 1024 stays bytes, 1025 is 1025 / 1024 =
  // 1.00 KB, and 1048576 stays 1024.00 KB until one byte more.
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(FFUtilsTest, TimeTextShowsHoursMinutesSecondsAndMilliseconds) {
  // 3723 seconds plus 4000 microseconds gives 01:02:03.004; hours are not capped at 99, and the
  // smallest int64 value shows as N/A.
  EXPECT_EQ(TimeText(((1 * 60 + 2) * 60 + 3) * 1000000LL + 4000), "01:02:03.004");
  EXPECT_EQ(TimeText(0), "00:00:00.000");
  EXPECT_EQ(TimeText(59999999), "00:00:59.999");  // truncated, never rounded up to a minute
  EXPECT_EQ(TimeText(100LL * 3600 * 1000000), "100:00:00.000");
  EXPECT_EQ(TimeText(std::numeric_limits<int64_t>::min()), "N/A");
}

TEST(FFUtilsTest, ErrorTextNamesTheLibraryCode) {
  EXPECT_EQ(ErrorText("a.avi", AVERROR(ENOENT)), "a.avi: No such file or directory");
  EXPECT_EQ(ErrorText("a.avi", AVERROR_INVALIDDATA), "a.avi: Invalid data found when processing input");
  EXPECT_EQ(ErrorText("a.avi", AVERROR_EOF), "a.avi: End of file");
  EXPECT_EQ(ErrorText("x", -12345), "x: Error number -12345 occurred");
}

TEST(FFUtilsTest, MediaTypeNames) {
  EXPECT_EQ(MediaTypeName(AVMEDIA_TYPE_VIDEO), "Video");
  EXPECT_EQ(MediaTypeName(AVMEDIA_TYPE_AUDIO), "Audio");
  EXPECT_EQ(MediaTypeName(AVMEDIA_TYPE_DATA), "Data");
  EXPECT_EQ(MediaTypeName(AVMEDIA_TYPE_SUBTITLE), "Subtitle");
  EXPECT_EQ(MediaTypeName(AVMEDIA_TYPE_ATTACHMENT), "Attachment");
  EXPECT_EQ(MediaTypeName(-1), "Unknown");
  EXPECT_EQ(MediaTypeName(99), "Unknown");
}

TEST(FFUtilsTest, CodecDescriptionForKnownAndUnknownCodecs) {
  // A known codec shows its short name, with its long name in parentheses where the output has
  // one; with no codec id, the tag ABCD shows as text and hex, 0x0102 shows as hex only, and a
  // name that is passed in replaces both.
  EXPECT_EQ(CodecDescription(AV_CODEC_ID_MP2, 0, false), "mp2(MP2 (MPEG audio layer 2))");
  EXPECT_EQ(CodecDescription(AV_CODEC_ID_MPEG2TS, 0, false), "mpeg2ts");
  EXPECT_EQ(CodecDescription(AV_CODEC_ID_NONE, MKTAG('A', 'B', 'C', 'D'), false), "ABCD / 0x44434241");
  EXPECT_EQ(CodecDescription(AV_CODEC_ID_NONE, 0x0102, false), "0x0102");
  EXPECT_EQ(CodecDescription(AV_CODEC_ID_NONE, 0x0102, false, "mystery"), "mystery");
}

TEST(FFUtilsTest, MetadataValueTakesTheFirstEntryOrTheDefault) {
  AVDictionary* metadata = nullptr;
  av_dict_set(&metadata, "title", "first", 0);
  // MULTIKEY keeps both entries under "title" and the lookup returns the first; a missing key or a
  // null dictionary gives the default.
  av_dict_set(&metadata, "title", "second", AV_DICT_MULTIKEY);
  EXPECT_EQ(MetadataValue(metadata, "title"), "first");
  EXPECT_EQ(MetadataValue(metadata, "album", "none"), "none");
  EXPECT_EQ(MetadataValue(nullptr, "album", "none"), "none");
  av_dict_free(&metadata);
}

TEST(FFUtilsTest, DateConversionsRoundTripInLocalTime) {
  const char* oldZone = std::getenv("TZ");
  const std::string saved = oldZone ? oldZone : "";
  setenv("TZ", "UTC-2", 1);  // two hours east of UTC
  tzset();
  // With the zone two hours east, Unix second 0 maps to day 25569 plus 2/24 of a day.
  EXPECT_DOUBLE_EQ(UnixToDateTime(0), 25569.0 + 2.0 / 24.0);
  EXPECT_EQ(DateTimeToUnix(25569.0 + 2.0 / 24.0), 0);
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1700000000)), 1700000000);
  // A zone one hour east with daylight saving from March to October (north) or
  // from October to March (south): the base hour holds all year.
  const char* const zones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "XST-1XDT,M10.1.0,M3.5.0/3"};
  const int64_t moments[] = {1578052800 /* 2020-01-03 12:00 UTC */, 1593777600 /* 2020-07-03 12:00 UTC */};
  for (const char* zone : zones) {
    setenv("TZ", zone, 1);
    tzset();
    for (const int64_t moment : moments) {
      // Both zones keep a base offset of one hour, and January and July moments alike are expected
      // at 25569 + (moment + 3600) / 86400, so daylight saving is expected to leave the result
      // unchanged.
      EXPECT_DOUBLE_EQ(UnixToDateTime(moment), 25569.0 + (moment + 3600) / 86400.0) << zone << " " << moment;
      EXPECT_EQ(DateTimeToUnix(UnixToDateTime(moment)), moment) << zone << " " << moment;
    }
  }
  // TZ is restored, or removed if it was unset, so that later tests see the original zone.
  if (oldZone)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace quadrel
