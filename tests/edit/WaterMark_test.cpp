// The effects dialog's models: the layer list rules, what Ok writes into a job,
// the time texts, the crop outline and the per-frame pass.
#include <gtest/gtest.h>

#include <thread>

#include "edit/CropOutline.h"
#include "edit/PreviewColors.h"
#include "edit/WaterMarkEntries.h"
#include "edit/WaterMarkFramePass.h"
#include "edit/WaterMarkStore.h"

namespace quadrel {
namespace {

TEST(WaterMarkStore, RoundsHalvesToEven) {
  const struct {
    double value;
    int32_t rounded;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.49, 0}, {10.51, 11}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// A text entry (Kind 0) with every text-only field set to a distinct value and a 2..7 time range,
// so the store test can see each field copied into the layer.
TWmItemRec TextEntry(const std::string& text) {
  TWmItemRec e;
  e.Text = text;
  e.Kind = 0;
  // Font fields in order: name, size, style bits, colour, as the checks on Font.Name, Size, Style
  // and Color read them back.
  e.Font = {"DejaVu Sans", 30, fsBold | fsItalic, 0x0000FF};
  e.BackColor = 0x00FF00;
  e.HasBackColor = true;
  e.StartTime = 2;
  e.EndTime = 7;
  return e;
}

// An image entry (Kind 1) whose Text also holds the path; the store test shows that this Text is
// not written into the layer.
TWmItemRec ImageEntry(const std::string& path) {
  TWmItemRec e;
  e.Text = e.ImageFile = path;
  e.Kind = 1;
  e.StartTime = 0;
  e.EndTime = 3;
  return e;
}

// The job starts with three layers and receives two entries, so it shrinks to two and reuses
// records 0 and 1. Each reused record keeps every field the new entry's kind does not write.
TEST(WaterMarkStore, OkWritesTheListIntoTheJobReusingItsRecords) {
  TlvFilesRecord job;
  job.Layers.resize(3);
  job.Layers[0].Kind = 1;
  job.Layers[0].ImageFile = "/old/picture.bmp";
  job.Layers[0].ImageOpacity = 99;
  job.Layers[1].Text = "old";
  job.Layers[2].Text = "dropped";

  const std::vector<TWmItemRec> entries = {TextEntry("Hello"), ImageEntry("/new/logo.bmp")};
  // Each placement is Left, Top, Right, Bottom and Opacity in floating point. The second one
  // rounds -12.4 to -12 and 300.6 to 301, and it comes out 100 wide and 50 high.
  const std::vector<LayerPlacement> places = {{10.5, 20.5, 110.5, 52.5, 200}, {-12.4, 300.6, 88.0, 350.6, 77}};
  // The four effect values go to Brightness, Contrast, Saturation and Exposure in that order, and
  // the two flags go to ProcessText and ProcessImage.
  StoreWaterMark(entries, places, {300, -20, 0, 100}, true, false, job);

  ASSERT_EQ(job.Layers.size(), 2u);
  const TWmRec& text = job.Layers[0];
  EXPECT_EQ(text.Kind, 0);
  EXPECT_EQ(text.Text, "Hello");
  EXPECT_EQ(text.TextLeft, 10);  // halves to even
  EXPECT_EQ(text.TextTop, 20);
  EXPECT_EQ(text.TextWidth, 100);
  EXPECT_EQ(text.TextHeight, 32);
  EXPECT_EQ(text.TextOpacity, 200);
  EXPECT_EQ(text.Font.Name, "DejaVu Sans");
  EXPECT_EQ(text.Font.Size, 30);
  EXPECT_EQ(text.Font.Style, fsBold | fsItalic);
  EXPECT_EQ(text.Font.Color, 0x0000FFu);
  EXPECT_EQ(text.BackColor, 0x00FF00u);
  EXPECT_TRUE(text.HasBackColor);
  EXPECT_EQ(text.StartTime, 2);
  EXPECT_EQ(text.EndTime, 7);
  // The reused record keeps what a text entry does not set.
  EXPECT_EQ(text.ImageFile, "/old/picture.bmp");
  EXPECT_EQ(text.ImageOpacity, 99);

  const TWmRec& image = job.Layers[1];
  EXPECT_EQ(image.Kind, 1);
  EXPECT_EQ(image.ImageFile, "/new/logo.bmp");
  EXPECT_EQ(image.ImageLeft, -12);
  EXPECT_EQ(image.ImageTop, 301);
  EXPECT_EQ(image.ImageWidth, 100);
  EXPECT_EQ(image.ImageHeight, 50);
  EXPECT_EQ(image.ImageOpacity, 77);
  // The reused record's Text survives because an image entry's path is stored only in ImageFile.
  EXPECT_EQ(image.Text, "old");
  EXPECT_EQ(image.EndTime, 3);

  EXPECT_EQ(job.Brightness, 300);
  EXPECT_EQ(job.Contrast, -20);
  EXPECT_EQ(job.Saturation, 0);
  EXPECT_EQ(job.Exposure, 100);
  EXPECT_TRUE(job.ProcessText);
  EXPECT_FALSE(job.ProcessImage);
}

// Integer placements need no rounding, so EntryOfLayer and PlacementOfLayer must return exactly
// what StoreWaterMark was given.
TEST(WaterMarkStore, AStoredLayerOpensAsTheEntryItWasWrittenFrom) {
  TlvFilesRecord job;
  const std::vector<TWmItemRec> entries = {TextEntry("Round"), ImageEntry("/a.bmp")};
  StoreWaterMark(entries, {{4, 5, 54, 25, 10}, {-3, -4, 97, 46, 255}}, {}, false, false, job);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TWmItemRec back = EntryOfLayer(job.Layers[i]);
    EXPECT_EQ(back.Text, entries[i].Text);
    EXPECT_EQ(back.Kind, entries[i].Kind);
    EXPECT_EQ(back.StartTime, entries[i].StartTime);
    EXPECT_EQ(back.EndTime, entries[i].EndTime);
  }
  const LayerPlacement image = PlacementOfLayer(job.Layers[1]);
  EXPECT_EQ(image.Left, -3);
  EXPECT_EQ(image.Bottom, 46);
  EXPECT_EQ(image.Opacity, 255);
}

// The list as a string of ids, with the selected one in brackets.
std::string ListText(const WaterMarkEntries& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string id = list.At(i).Text;
    text += i == list.Selected() ? "[" + id + "]" : id;
  }
  return text;
}

// After Delete, the selection moves to the entry before the deleted one, or to the new first entry
// when the first was deleted. Up and Down carry the selected entry along and do nothing at the
// ends. With -1 selected, nothing changes.
TEST(WaterMarkEntries, DeleteUpAndDownKeepTheirSelectionRules) {
  const struct {
    int select;
    const char* command;
    const char* after;
  } cases[] = {
      {2, "delete", "a[b]d"}, {0, "delete", "[b]cd"},  {-1, "delete", "abcd"},
      {1, "up", "[b]acd"},    {0, "up", "[a]bcd"},     {2, "down", "ab d[c]"},
      {3, "down", "abc[d]"},  {-1, "up", "abcd"},
  };
  for (const auto& c : cases) {
    WaterMarkEntries list;
    for (const char* id : {"a", "b", "c", "d"}) list.Append(TextEntry(id));
    list.Select(c.select);
    const std::string command = c.command;
    if (command == "delete") list.DeleteSelected();
    if (command == "up") list.MoveSelectedUp();
    if (command == "down") list.MoveSelectedDown();
    std::string expected = c.after;
    // The spaces in the expected strings only line the table up and are stripped before comparing.
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_EQ(ListText(list), expected) << c.command << " with " << c.select << " selected";
  }
  // After the only entry is deleted, the list must have no selection, and a further DeleteSelected
  // reports false.
  WaterMarkEntries one;
  one.Append(TextEntry("x"));
  one.DeleteSelected();
  EXPECT_EQ(one.Selected(), -1);
  EXPECT_FALSE(one.DeleteSelected());
}

TEST(WaterMarkEntries, TheTimeRangeKeepsTheStartOneBelowTheEnd) {
  const struct {
    TimeRange wanted;
    int32_t maximum;
    bool startMoved;
    TimeRange kept;
  } cases[] = {
      {{3, 4}, 10, true, {3, 4}},   {{4, 4}, 10, true, {3, 4}},    {{9, 4}, 10, true, {3, 4}},
      {{3, 3}, 10, false, {3, 4}},  {{3, 1}, 10, false, {3, 4}},   {{10, 10}, 10, false, {9, 10}},
      {{-5, 20}, 10, true, {0, 10}}, {{0, 0}, 0, true, {0, 0}},    {{0, 0}, 1, true, {0, 1}},
  };
  for (const auto& c : cases) {
    const TimeRange kept = ClampTimeRange(c.wanted, c.maximum, c.startMoved);
    EXPECT_EQ(kept.Start, c.kept.Start) << c.wanted.Start << ".." << c.wanted.End << " of " << c.maximum;
    EXPECT_EQ(kept.End, c.kept.End) << c.wanted.Start << ".." << c.wanted.End << " of " << c.maximum;
  }
}

// Pixels are 3 bytes each, and the outline colour is 0, 128, 0.
bool IsGreen(const Bitmap24& b, int x, int y) {
  const uint8_t* p = b.Row(y) + x * 3;
  return p[0] == 0 && p[1] == 128 && p[2] == 0;
}

// The margins are left, top, right and bottom, so a 40x30 picture with margins 4, 2, 6, 8 keeps x
// 4..33 and y 2..21. The outline is two pixels thick along the inside of that rectangle.
TEST(CropOutline, DrawsTwoPixelLinesInsideTheKeptRectangle) {
  Bitmap24 picture(40, 30);
  picture.Fill(200, 200, 200);
  DrawCropOutline(picture, 4, 2, 6, 8);  // keeps (4, 2)..(34, 22)
  EXPECT_TRUE(IsGreen(picture, 4, 2));
  EXPECT_TRUE(IsGreen(picture, 5, 3));
  EXPECT_TRUE(IsGreen(picture, 33, 21));
  EXPECT_TRUE(IsGreen(picture, 32, 10));
  EXPECT_FALSE(IsGreen(picture, 6, 4));   // inside stays
  EXPECT_FALSE(IsGreen(picture, 3, 2));   // the margins stay
  EXPECT_FALSE(IsGreen(picture, 34, 22));
  // Margins larger than the picture draw nothing and touch nothing outside it.
  Bitmap24 small(10, 10);
  small.Fill(1, 2, 3);
  // Margins of 8 and 8 on a 10-pixel width leave no kept rectangle.
  DrawCropOutline(small, 8, 0, 8, 0);
  EXPECT_FALSE(IsGreen(small, 9, 0));
}

// Times are whole seconds and pts is in microseconds. A layer timed 3..4 is shown for pts 3000000
// through 4999999. The layer timed 0..0 is expected to be shown at pts -500000.
TEST(WaterMarkFramePass, ShowsEachLayerFromItsStartSecondUntilBeforeTheSecondAfterItsEnd) {
  TlvFilesRecord job;
  WaterMarkFramePass pass(job);
  WaterMarkEntries list;
  TWmItemRec entry = TextEntry("t");
  entry.StartTime = 3;
  entry.EndTime = 4;
  const int id = list.At(list.Append(entry)).Id;
  TWmItemRec first = TextEntry("f");
  first.StartTime = 0;
  first.EndTime = 0;
  const int firstId = list.At(list.Append(first)).Id;
  // SetTimings takes the entries' ids and times in list order, and Run reports one (id, shown)
  // pair per entry in that order.
  pass.SetTimings(list);
  const struct {
    int64_t pts;
    bool shown, firstShown;
  } cases[] = {{2999999, false, false}, {3000000, true, false}, {4999999, true, false},
               {5000000, false, false}, {-500000, false, true}};
  for (const auto& c : cases) {
    Bitmap24 frame(8, 8);
    const WaterMarkFramePass::Visibility shown = pass.Run(frame, c.pts);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(id, c.shown)) << c.pts;
    EXPECT_EQ(shown[1], std::make_pair(firstId, c.firstShown)) << c.pts;
  }
  // With the view hidden, Run reports no layers at all.
  pass.SetViewVisible(false);
  Bitmap24 frame(8, 8);
  EXPECT_TRUE(pass.Run(frame, 3000000).empty());
}

// A crop of 2 on the left puts the outline at columns 2 and 3. Exposure 100 with the other values
// neutral changes a grey of 60, so a pixel that still reads 60 was not colour-adjusted.
TEST(WaterMarkFramePass, KeepsTheRawFrameAndShowsTheCropAndColours) {
  TlvFilesRecord job;
  job.CropLeft = 2;
  WaterMarkFramePass pass(job);
  Bitmap24 copy;
  // Before any Run there is no frame to copy.
  EXPECT_FALSE(pass.CopyLastFrame(copy));
  pass.SetEffects({kNeutralBrightness, kNeutralContrast, kNeutralSaturation, 100});
  Bitmap24 frame(16, 8);
  frame.Fill(60, 60, 60);
  pass.Run(frame, 0);
  ASSERT_TRUE(pass.CopyLastFrame(copy));
  // Row(4)[3 * 8] is the first byte of pixel (8, 4), and Row(0)[3 * 2 + 1] is the middle byte of
  // the outlined pixel (2, 0).
  EXPECT_EQ(copy.Row(4)[3 * 8], 60);  // raw: no colours, no outline
  EXPECT_EQ(copy.Row(0)[3 * 2 + 1], 60);
  Bitmap24 expected(16, 8);
  expected.Fill(60, 60, 60);
  AdjustPreviewColors(expected, kNeutralBrightness, kNeutralContrast, kNeutralSaturation, 100);
  EXPECT_EQ(frame.Row(4)[3 * 8], expected.Row(4)[3 * 8]);
  EXPECT_NE(frame.Row(4)[3 * 8], 60);
  // The crop outline is drawn first and takes the colours with the picture.
  Bitmap24 green(1, 1);
  green.Fill(0, 128, 0);
  AdjustPreviewColors(green, kNeutralBrightness, kNeutralContrast, kNeutralSaturation, 100);
  EXPECT_EQ(frame.Row(0)[3 * 2 + 1], green.Row(0)[1]);
  EXPECT_EQ(frame.Row(0)[3 * 2 + 2], 0);
  EXPECT_EQ(frame.Row(0)[3 * 1 + 1], expected.Row(0)[3 * 1 + 1]);  // the margin is not outlined
  // After DiscardFrameCopy, CopyLastFrame reports false again, as it did before the first frame.
  pass.DiscardFrameCopy();
  EXPECT_FALSE(pass.CopyLastFrame(copy));
}

// Each side holds the flag 200 times and yields while holding it. If both sides were ever inside
// together, inside would exceed 1 and count an overlap. Once every hold is released, Held is
// false.
TEST(BusyFlag, KeepsTheTwoSidesApart) {
  BusyFlag busy;
  int inside = 0, overlaps = 0;
  auto side = [&] {
    for (int i = 0; i < 200; ++i) {
      BusyHold hold(busy);
      if (++inside != 1) ++overlaps;
      std::this_thread::yield();
      --inside;
    }
  };
  std::thread other(side);
  side();
  other.join();
  EXPECT_EQ(overlaps, 0);
  EXPECT_FALSE(busy.Held());
}

}  // namespace
}  // namespace quadrel
