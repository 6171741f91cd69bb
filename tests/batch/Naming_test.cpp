/*
 * Tests the naming and progress texts of a batch. These cover destination names that avoid
 * existing and reserved files, shortened file labels, percentages, the job counter, the centred
 * preview box, the console progress line, and terminal width with cuts to fit. Most tests call
 * free functions directly. The narrow-terminal test drives a ConsoleProgressView into a string
 * stream and counts its cursor-up escapes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <fstream>

#include "batch/BatchProgress.h"
#include "batch/ConsoleProgressView.h"
#include "batch/TerminalText.h"
#include "batch/DestinationName.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(DestinationName, NeverNamesAnExistingFile) {
  test::ScratchDir dir;
  const std::string folder = dir.Path().string();
  // The name is the source's stem, then _(new), then the given ending. A trailing slash on the
  // folder gives the same path.
  EXPECT_EQ(DestinationName(folder, "/media/clip.avi", ".mp4"), folder + "/clip_(new).mp4");
  EXPECT_EQ(DestinationName(folder + "/", "/media/clip.avi", "_ipod.mp4"), folder + "/clip_(new)_ipod.mp4");

  Touch(folder + "/clip_(new)_ipod.mp4");
  // With clip_(new)_ipod.mp4 present, a counter starting at 1 goes inside the brackets.
  EXPECT_EQ(DestinationName(folder, "/media/clip.avi", "_ipod.mp4"), folder + "/clip_(new_1)_ipod.mp4");
  Touch(folder + "/clip_(new).mp4");
  Touch(folder + "/clip_(new_1).mp4");
  // Both existing .mp4 names are taken, so the next free number is 2; the source's own folder
  // plays no part.
  EXPECT_EQ(DestinationName(folder, "/other/clip.avi", ".mp4"), folder + "/clip_(new_2).mp4");
}

TEST(DestinationName, ReservedNamesCountAsTaken) {
  test::ScratchDir dir;
  const std::string folder = dir.Path().string();
  std::set<std::string> reserved{folder + "/clip_(new).mp4"};
  // A reserved name is skipped like an existing file, though no such file is on disk.
  EXPECT_EQ(DestinationName(folder, "/b/clip.mkv", ".mp4", reserved), folder + "/clip_(new_1).mp4");
  // Only the last extension goes; non-Latin names stay as they are.
  EXPECT_EQ(DestinationName(folder, "/m/a.b.avi", ".mp4"), folder + "/a.b_(new).mp4");
  EXPECT_EQ(DestinationName(folder, "/m/clip ünïcødé 日本.avi", ".mp3"), folder + "/clip ünïcødé 日本_(new).mp3");
}

TEST(ProgressTexts, FileLabelShortensLongCaptions) {
  EXPECT_EQ(ShortFileText("/media/clip.avi"), "/media/clip.avi");
  const std::string fifty(46, 'a');
  // 46 letters plus .avi make exactly 50 characters, the longest label kept whole.
  EXPECT_EQ(ShortFileText(fifty + ".avi"), fifty + ".avi");  // 50 characters stay
  const std::string long51 = std::string(47, 'b') + ".avi";
  // At 51 characters the label keeps 44 of the stem, three dots and the extension without its dot:
  // 44 + 3 + 3 = 50.
  EXPECT_EQ(ShortFileText(long51), std::string(44, 'b') + "...avi");
  // Counted in characters, and never cut inside one.
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "日";
  wide += ".mp4";
  std::string first44;
  for (int i = 0; i < 44; ++i) first44 += "日";
  // Each of these characters is three bytes, and the cut keeps 44 whole characters, not 44 bytes.
  EXPECT_EQ(ShortFileText(wide), first44 + "...mp4");
}

TEST(ProgressTexts, PercentAndCounter) {
  const struct {
    int64_t current, total;
    int percent;
  } cases[] = {{0, 1000, 0},   {500, 1000, 50},  {999, 1000, 99}, {1500, 1000, 100},
               {10, 0, -1},    {10, -1, -1},     {-5, 1000, 0},   {INT64_MAX / 2, INT64_MAX, 49}};
  // A zero or negative total gives -1. Results clamp to 0..100 and truncate, so 999/1000 is 99.
  // INT64_MAX/2 of INT64_MAX gives 49 without overflowing, which a plain current * 100 would do.
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.current, c.total), c.percent) << c.current << "/" << c.total;
  // The counter is one-based, so index 0 of 3 reads [1/3].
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
  // For 640x360 in 400x300, the width fills 400 and the height scales to 225. The bar of 37.5
  // rounds up to 38, and the height is what the two bars leave: 300 - 2 * 38 = 224.
  for (const auto& c : cases) EXPECT_EQ(FitPreview(c.pw, c.ph, c.bw, c.bh), c.place) << c.pw << "x" << c.ph;
}

TEST(ProgressTexts, ConsoleLine) {
  BatchProgress p;
  p.Caption = "/media/clip.avi";
  p.ProgressText = "[2/3]";
  p.Percent = 25;
  p.ElapsedMs = 3000;
  // At 25% after 3 s the whole job takes 12 s, so 9 s are left. The bar has 20 cells, five of them
  // filled.
  EXPECT_EQ(ConsoleProgressView::FormatLine(p), "[2/3] clip.avi  [#####...............] 25%  00:03 elapsed  00:09 left");
  p.Percent = -1;  // the length is unknown: a running count instead of an empty bar
  p.CurrentDuration = 12'500'000;
  // CurrentDuration is in microseconds: 12.5 s shows truncated as 00:12, and no time left is
  // given.
  EXPECT_EQ(ConsoleProgressView::FormatLine(p), "[2/3] clip.avi  00:12 converted  00:03 elapsed");
  // 3,723,000 ms is 1 h 2 min 3 s, and an hour or more adds an hours field.
  EXPECT_EQ(ClockText(3'723'000), "1:02:03");
}

TEST(ProgressTexts, ANarrowTerminalGetsLinesThatFitAndDoNotPileUp) {
  std::ostringstream out;
  // A 30-column terminal: each drawn line must fit in 29 columns, one less than the terminal's
  // width.
  ConsoleProgressView view(out, true, false, false, 30);
  BatchProgress p;
  p.Caption = "/media/a rather long name of a clip 日本語.avi";
  p.ProgressText = "[1/1]";
  p.Percent = 40;
  view.BatchStarted(1);
  for (int i = 0; i < 3; ++i) view.ShowProgress(p);
  std::istringstream lines(out.str());
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto text = line.find("[1/1]");  // the text after the escapes
    if (text == std::string::npos) continue;
    EXPECT_LE(TerminalWidth(line.substr(text)), 29u) << line;
    ++count;
  }
  // Each redraw goes back up the one line it drew, which did not wrap.
  EXPECT_EQ(count, 3);
  int ups = 0;
  // Three draws give two cursor-up escapes, because the first draw has no earlier line to replace.
  for (auto at = out.str().find("\x1b[1F"); at != std::string::npos; at = out.str().find("\x1b[1F", at + 1)) ++ups;
  EXPECT_EQ(ups, 2);
}

TEST(TerminalText, WidthsAndCuts) {
  const struct {
    std::string text;
    std::size_t width;
    std::size_t cutTo;
    std::string cut;
  } cases[] = {
      {"clip.avi", 8, 20, "clip.avi"},
      {"日本語.avi", 10, 8, "日本..."},
      {"ünïcødé", 7, 5, "ün..."},
      {"e\u0301", 1, 5, "e\u0301"},  // a combining accent takes no column
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalWidth(c.text), c.width) << c.text;
    // Cuts count columns: each of 日本語 takes two, so a cut to 8 columns keeps 日本 (4) plus three
    // dots.
    EXPECT_EQ(FitText(c.text, c.cutTo), c.cut) << c.text;
  }
}

}  // namespace
}  // namespace quadrel
