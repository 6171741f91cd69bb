// The trim rules: marks, their place on the bar, and what "Ok" stores.
#include <gtest/gtest.h>

#include "edit/TrimMarks.h"

namespace quadrel {
namespace {

constexpr int64_t kSecond = 1000000;

TEST(TimeTexts, PlayTimeAndClockAndSeconds) {
  EXPECT_EQ(FormatPlayTime(3723456789), "01:02:03.456");
  EXPECT_EQ(FormatPlayTime(0), "00:00:00.000");
  EXPECT_EQ(FormatPlayTime(100 * 3600 * kSecond), "100:00:00.000");  // hours keep their digits
  EXPECT_EQ(FormatClock(75), "0:01:15");
  EXPECT_EQ(FormatClock(-3), "0:00:00");
  EXPECT_EQ(FormatClock(36000), "10:00:00");
  EXPECT_EQ(FormatSeconds(83456789), "83.456");
  EXPECT_EQ(RoundedSeconds(2500000), 2);  // halves to even
  EXPECT_EQ(RoundedSeconds(3500000), 4);
}

TEST(TrimMarks, BarPlacesOfTimes) {
  EXPECT_EQ(TimeToBar(60 * kSecond, 120 * kSecond, 564), 282);
  EXPECT_EQ(TimeToBar(5 * kSecond, 0, 564), 0);  // no duration: no place
  EXPECT_EQ(TimeToBar(10 * 3600 * kSecond, 10 * 3600 * kSecond, 4000), 4000);  // no overflow
  EXPECT_EQ(BarToTime(282, 564, 120 * kSecond), 60 * kSecond);
  EXPECT_EQ(BarToTime(10, 0, 120 * kSecond), 0);
}

struct OkCase {
  const char* name;
  int64_t start, end;  // -1: not set by the user
  int64_t wantStart, wantDuration;
  const char* wantText;  // nullptr: the cell is not changed
};

TEST(TrimMarks, OkStoresTheStretchByTheRules) {
  const int64_t d = 120 * kSecond;
  const OkCase cases[] = {
      {"no change: no trim, full length", -1, -1, 0, 0, "120"},
      {"start 10 s, end 70.5 s", 10 * kSecond, 70500000, 10 * kSecond, 60500000, "60"},
      {"start 10 s, end left at the source's end", 10 * kSecond, -1, 10 * kSecond, d - 10 * kSecond, "110"},
      // A stretch stored as reaching to the end shows the length from its start on,
      // which is what the conversion keeps (not the whole source).
      {"end before the start: from the start to the end", 70 * kSecond, 10 * kSecond, 70 * kSecond, 0, "50"},
      {"end equal to the start", 10 * kSecond, 10 * kSecond, 10 * kSecond, 0, "110"},
      {"a stretch under a millisecond reaches to the end", 10 * kSecond, 10 * kSecond + 999, 10 * kSecond, 0, "110"},
      {"missing less than a millisecond of the source", 500, -1, 500, 0, "119"},
      {"end only", -1, 30 * kSecond, 0, 30 * kSecond, "30"},
  };
  for (const OkCase& c : cases) {
    TrimMarks m;
    m.FileOpened(d);
    m.LoadFrom(TlvFilesRecord{});
    if (c.start >= 0) m.PlaceStart(c.start);
    if (c.end >= 0) m.PlaceEnd(c.end);
    const TrimResult r = m.Result();
    EXPECT_EQ(r.TrimStart, c.wantStart) << c.name;
    EXPECT_EQ(r.TrimDuration, c.wantDuration) << c.name;
    ASSERT_TRUE(r.TrimmedLength.has_value()) << c.name;
    EXPECT_EQ(*r.TrimmedLength, c.wantText) << c.name;
  }
}

TEST(TrimMarks, MarksAtThePlaybackPosition) {
  TrimMarks m;
  m.FileOpened(120 * kSecond);
  m.LoadFrom(TlvFilesRecord{});
  EXPECT_FALSE(m.SetStart(0));  // at position 0 (or none) nothing changes
  EXPECT_FALSE(m.SetStart(-1));
  EXPECT_EQ(m.Start(), 0);
  EXPECT_TRUE(m.SetStart(5 * kSecond));
  EXPECT_TRUE(m.SetEnd(9 * kSecond));
  EXPECT_EQ(m.Start(), 5 * kSecond);
  EXPECT_EQ(m.End(), 9 * kSecond);
  m.Reset();
  EXPECT_EQ(m.Start(), 0);
  EXPECT_EQ(m.End(), 120 * kSecond);
  m.PlaceEnd(500 * kSecond);  // the range control cannot go past the source
  EXPECT_EQ(m.End(), 120 * kSecond);
}

TEST(TrimMarks, PositionsPastTheSourceEndMarkNoPlaceBeyondIt) {
  // After the end of a source the player's position runs on past its duration.
  // A start there changes nothing; an end there is the source's end.
  TrimMarks m;
  m.FileOpened(5 * kSecond);
  m.LoadFrom(TlvFilesRecord{});
  EXPECT_FALSE(m.SetStart(8 * kSecond));
  EXPECT_EQ(m.Start(), 0);
  EXPECT_TRUE(m.SetEnd(9 * kSecond));
  EXPECT_EQ(m.End(), 5 * kSecond);
  TrimResult r = m.Result();
  EXPECT_EQ(r.TrimStart, 0);
  EXPECT_EQ(r.TrimDuration, 0);
  EXPECT_EQ(r.TrimmedLength, "5");
  ASSERT_TRUE(m.SetStart(2 * kSecond));
  r = m.Result();
  EXPECT_EQ(r.TrimStart, 2 * kSecond);
  EXPECT_EQ(r.TrimmedLength, "3");
}

TEST(TrimMarks, ReopeningShowsTheStoredStretch) {
  TlvFilesRecord job;
  job.TrimStart = 10 * kSecond;
  job.TrimDuration = 20 * kSecond;
  TrimMarks m;
  m.FileOpened(120 * kSecond);
  m.LoadFrom(job);
  EXPECT_EQ(m.Start(), 10 * kSecond);
  EXPECT_EQ(m.End(), 30 * kSecond);
  job.TrimDuration = 0;
  m.LoadFrom(job);
  EXPECT_EQ(m.End(), 120 * kSecond);
}

TEST(TrimMarks, NothingKnownOrNoDurationStoresNoTrim) {
  TrimMarks m;
  m.FileOpened(60 * kSecond);
  m.PlaceStart(10 * kSecond);
  m.Forget();  // the next file failed to open: the old marks must not be stored
  TrimResult r = m.Result();
  EXPECT_EQ(r.TrimStart, 0);
  EXPECT_EQ(r.TrimDuration, 0);
  EXPECT_FALSE(r.TrimmedLength);

  m.FileOpened(-1);  // a container without a duration
  m.LoadFrom(TlvFilesRecord{});
  r = m.Result();
  EXPECT_EQ(r.TrimStart, 0);
  EXPECT_EQ(r.TrimDuration, 0);
  EXPECT_FALSE(r.TrimmedLength);
}

}  // namespace
}  // namespace quadrel
