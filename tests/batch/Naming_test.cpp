#include <gtest/gtest.h>

#include <fstream>

#include "batch/BatchProgress.h"
#include "batch/ConsoleProgressView.h"
#include "batch/DestinationName.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(DestinationName, NeverNamesAnExistingFile) {
  test::ScratchDir dir;
  const std::string folder = dir.Path().string();
  EXPECT_EQ(DestinationName(folder, "/media/clip.avi", ".mp4"), folder + "/clip_(new).mp4");
  EXPECT_EQ(DestinationName(folder + "/", "/media/clip.avi", "_ipod.mp4"), folder + "/clip_(new)_ipod.mp4");

  Touch(folder + "/clip_(new)_ipod.mp4");
  EXPECT_EQ(DestinationName(folder, "/media/clip.avi", "_ipod.mp4"), folder + "/clip_(new_1)_ipod.mp4");
  Touch(folder + "/clip_(new).mp4");
  Touch(folder + "/clip_(new_1).mp4");
  EXPECT_EQ(DestinationName(folder, "/other/clip.avi", ".mp4"), folder + "/clip_(new_2).mp4");
}

TEST(DestinationName, ReservedNamesCountAsTaken) {
  test::ScratchDir dir;
  const std::string folder = dir.Path().string();
  std::set<std::string> reserved{folder + "/clip_(new).mp4"};
  EXPECT_EQ(DestinationName(folder, "/b/clip.mkv", ".mp4", reserved), folder + "/clip_(new_1).mp4");
  // Only the last extension goes; non-Latin names stay as they are.
  EXPECT_EQ(DestinationName(folder, "/m/a.b.avi", ".mp4"), folder + "/a.b_(new).mp4");
  EXPECT_EQ(DestinationName(folder, "/m/clip ünïcødé 日本.avi", ".mp3"), folder + "/clip ünïcødé 日本_(new).mp3");
}

TEST(ProgressTexts, FileLabelShortensLongCaptions) {
  EXPECT_EQ(ShortFileText("/media/clip.avi"), "/media/clip.avi");
  const std::string fifty(46, 'a');
  EXPECT_EQ(ShortFileText(fifty + ".avi"), fifty + ".avi");  // 50 characters stay
  const std::string long51 = std::string(47, 'b') + ".avi";
  EXPECT_EQ(ShortFileText(long51), std::string(44, 'b') + "...avi");
  // Counted in characters, and never cut inside one.
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "日";
  wide += ".mp4";
  std::string first44;
  for (int i = 0; i < 44; ++i) first44 += "日";
  EXPECT_EQ(ShortFileText(wide), first44 + "...mp4");
}

TEST(ProgressTexts, PercentAndCounter) {
  const struct {
    int64_t current, total;
    int percent;
  } cases[] = {{0, 1000, 0},   {500, 1000, 50},  {999, 1000, 99}, {1500, 1000, 100},
               {10, 0, -1},    {10, -1, -1},     {-5, 1000, 0},   {INT64_MAX / 2, INT64_MAX, 49}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.current, c.total), c.percent) << c.current << "/" << c.total;
  EXPECT_EQ(ProgressCounterText(0, 3), "[1/3]");
}

TEST(ProgressTexts, PreviewFitsTheBoxCentred) {
  const struct {
    int pw, ph, bw, bh;
    PreviewPlace place;
  } cases[] = {
      {640, 360, 400, 300, {0, 38, 400, 224}},   // wide: full width, bars above and below (37.5 -> 38)
      {320, 480, 400, 300, {100, 0, 200, 300}},  // tall: full height
      {400, 300, 400, 300, {0, 0, 400, 300}},    // same shape
      {0, 0, 400, 300, {0, 0, 400, 300}},        // no picture
  };
  for (const auto& c : cases) EXPECT_EQ(FitPreview(c.pw, c.ph, c.bw, c.bh), c.place) << c.pw << "x" << c.ph;
}

TEST(ProgressTexts, ConsoleLine) {
  BatchProgress p;
  p.Caption = "/media/clip.avi";
  p.ProgressText = "[2/3]";
  p.Percent = 25;
  p.ElapsedMs = 3000;
  EXPECT_EQ(ConsoleProgressView::FormatLine(p), "[2/3] clip.avi  [#####...............] 25%  00:03 elapsed  00:09 left");
  p.Percent = -1;
  EXPECT_EQ(ConsoleProgressView::FormatLine(p),
            "[2/3] clip.avi  [ length unknown   ] --%  00:03 elapsed  --:-- left");
  EXPECT_EQ(ClockText(3'723'000), "1:02:03");
}

}  // namespace
}  // namespace quadrel
