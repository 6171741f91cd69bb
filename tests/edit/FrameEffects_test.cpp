/*
 * Tests FrameEffects::Apply, which changes a 24-bit frame in place for a job at a presentation
 * time. Colour and exposure adjustments come first, then the job's image and text layers in list
 * order, each shown only in its whole-second range. The test class writes one-colour BMP files
 * into a scratch folder, builds text layers and grey frames, and gives the effects object a
 * callback that appends each message to log_, so tests can count reports of unreadable files.
 * PixelIs reads one pixel in blue, green, red byte order, and Compare counts changed pixels inside
 * and outside a rectangle. The last test drives EngineCustomHook through interleaved calls from
 * two tasks.
 */
#include "edit/FrameEffects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ImageLayerRecord.h"
#include "common/TestMedia.h"
#include "edit/ColorAdjust.h"
#include "edit/EngineCustomHook.h"
#include "edit/GuiApplication.h"
#include "engine/support/BmpFile.h"

namespace quadrel {
namespace {

class FrameEffectsTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any of its tests, and requires EnsureGuiApplication to
  // report success.
  static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }

  // A one-colour BMP file in the scratch folder.
  std::string SolidBmp(const std::string& name, int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
    // The save is checked with EXPECT_TRUE, so a failed write is recorded but the path is still
    // returned and the test goes on.
    Bitmap24 b(width, height);
    b.Fill(blue, green, red);
    const std::string path = scratch_.File(name);
    EXPECT_TRUE(SaveBmp24(b, path));
    return path;
  }

  static TWmRec TextLayer(int left, int top, int width, int height) {
    // Kind 0 marks a text layer, where ImageLayer uses 1 for images. The layer is fully opaque and
    // active from second 0 to 100, so it is drawn at pts 0 unless a test changes these fields.
    TWmRec layer;
    layer.Kind = 0;
    layer.Text = "Quadrel 42";
    layer.Font.Name = "DejaVu Sans";
    layer.Font.Size = 20;
    layer.Font.Style = fsBold;
    layer.Font.Color = 0xFFFFFF;  // white
    layer.TextLeft = left;
    layer.TextTop = top;
    layer.TextWidth = width;
    layer.TextHeight = height;
    layer.TextOpacity = 255;
    layer.StartTime = 0;
    layer.EndTime = 100;
    return layer;
  }

  static Bitmap24 Grey(int width, int height, uint8_t level) {
    // Sets the same level in all three channels, so blending white text over it keeps every pixel
    // grey.
    Bitmap24 b(width, height);
    b.Fill(level, level, level);
    return b;
  }

  // Declared before effects_ so that it is built first, since members are constructed in
  // declaration order and the effects callback appends to it.
  std::vector<std::string> log_;
  FrameEffects effects_{[this](const std::string& m) { log_.push_back(m); }};
  test::ScratchDir scratch_;
};

bool PixelIs(const Bitmap24& b, int x, int y, uint8_t blue, uint8_t green, uint8_t red) {
  // The bytes of a pixel start at x * 3 in its row, in blue, green, red order, matching the
  // argument order of Fill.
  const uint8_t* p = b.Row(y) + x * 3;
  return p[0] == blue && p[1] == green && p[2] == red;
}

// Counts pixels that differ between two bitmaps, inside and outside a rectangle.
struct Changes {
  int inside = 0, outside = 0;
};
// Walks every pixel of a, so b must be at least as large. The rectangle is half-open, so a zero
// width or height leaves inside empty and every change counts as outside; the tests use this to
// count all changed pixels.
Changes Compare(const Bitmap24& a, const Bitmap24& b, int left, int top, int width, int height) {
  Changes c;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const bool differs = !std::equal(a.Row(y) + x * 3, a.Row(y) + x * 3 + 3, b.Row(y) + x * 3);
      const bool in = x >= left && x < left + width && y >= top && y < top + height;
      (in ? c.inside : c.outside) += differs;
    }
  return c;
}

// Layer one spans seconds 5 to 10 and layer two covers second 0 only. pts is in microseconds, and
// a layer is drawn when the whole second of pts lies in its range, so 10999999 still draws layer
// one and 11000000 does not. The test expects -500000 to count as second 0. An opaque layer over
// black yields 254, not 255: (1 * 0 + 255 * 255) / 256 = 254.
TEST_F(FrameEffectsTest, LayersAreDrawnInTheWholeSecondsOfTheirRange) {
  TlvFilesRecord job;
  job.Layers.push_back(test::ImageLayer(SolidBmp("red.bmp", 4, 4, 0, 0, 255), 0, 0, 5, 10));
  job.Layers.push_back(test::ImageLayer(SolidBmp("green.bmp", 4, 4, 0, 255, 0), 4, 0, 0, 0));
  struct Case { int64_t pts; bool first, second; };
  const Case cases[] = {
      {4999999, false, false}, {5000000, true, false}, {10999999, true, false}, {11000000, false, false},
      {-500000, false, true},  {0, false, true},       {999999, false, true},   {1000000, false, false},
  };
  for (const Case& c : cases) {
    Bitmap24 frame = Grey(8, 4, 0);
    effects_.Apply(job, frame, c.pts);
    EXPECT_EQ(PixelIs(frame, 1, 1, 0, 0, 254), c.first) << "pts " << c.pts;
    EXPECT_EQ(PixelIs(frame, 5, 1, 0, 254, 0), c.second) << "pts " << c.pts;
  }
}

TEST_F(FrameEffectsTest, TrimmedJobsTimeLayersOnTheSourceTimeLine) {
  TlvFilesRecord job;
  job.TrimStart = 3000000;  // the converted part starts 3 s into the source
  job.Layers.push_back(test::ImageLayer(SolidBmp("red.bmp", 4, 4, 0, 0, 255), 0, 0, 5, 6));
  struct Case { int64_t pts; bool drawn; };
  // TrimStart is counted before the second is taken. pts 2000000 is source time 5 s, the layer's
  // first second, and 3999999 is 6.999999 s, its last.
  for (const Case c : {Case{1999999, false}, Case{2000000, true}, Case{3999999, true}, Case{4000000, false}}) {
    Bitmap24 frame = Grey(8, 4, 0);
    effects_.Apply(job, frame, c.pts);
    EXPECT_EQ(PixelIs(frame, 1, 1, 0, 0, 254), c.drawn) << "pts " << c.pts;
  }
}

TEST_F(FrameEffectsTest, ColoursThenExposureThenLayersInListOrder) {
  TlvFilesRecord job;
  job.Brightness = 512;  // 100 -> 199
  job.Exposure = 100;    // 199 -> (level of the exposure curve), then the layers
  job.Layers.push_back(test::ImageLayer(SolidBmp("a.bmp", 2, 1, 200, 200, 200), 0, 0, 0, 9));
  TWmRec half = test::ImageLayer(SolidBmp("b.bmp", 1, 1, 0, 0, 0), 0, 0, 0, 9);
  half.ImageOpacity = 128;
  job.Layers.push_back(half);

  // The expected value comes from calling AdjustColors and AdjustExposure on a copy of the same
  // grey frame, so the test pins their order but not their curves.
  Bitmap24 expected = Grey(2, 1, 100);
  AdjustColors(expected, 512, 0, 255);
  AdjustExposure(expected, 100.0f);
  const int adjusted = expected.Row(0)[0];
  // At opacity 255 the blend takes (256 - 255) parts of the frame and 255 parts of the layer, over
  // 256. The first layer is 2 x 1 and covers both pixels.
  const int afterFirst = (adjusted + 255 * 200) / 256;
  // The second layer is 1 x 1 at opacity 128, so only pixel 0 gets it: half the first result plus
  // half of black.
  const int afterSecond = (128 * afterFirst + 128 * 0) / 256;

  Bitmap24 frame = Grey(2, 1, 100);
  effects_.Apply(job, frame, 0);
  EXPECT_EQ(frame.Row(0)[0], afterSecond);  // both layers over the adjusted pixel
  EXPECT_EQ(frame.Row(0)[3], afterFirst);   // only the first layer reaches this pixel
}

TEST_F(FrameEffectsTest, NeutralJobLeavesTheFrameAlone) {
  TlvFilesRecord job;
  job.Layers.push_back(TextLayer(2, 2, 100, 30));
  job.Layers.back().StartTime = 3;  // not active at second 0
  Bitmap24 frame(50, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 150; ++x) frame.Row(y)[x] = static_cast<uint8_t>(x + y);
  const Bitmap24 before = frame;
  effects_.Apply(job, frame, 0);
  // With a zero-size rectangle every changed pixel counts as outside.
  EXPECT_EQ(Compare(before, frame, 0, 0, 0, 0).outside, 0);
}

TEST_F(FrameEffectsTest, ImageLayersOfAnyBitDepthKeepTheirColours) {
  // The 8-bit fixture is a palette picture of pure blue, 40 x 20.
  TlvFilesRecord job;
  // The 40 x 20 picture placed at 630, -5 on a 640-wide frame shows only columns 630 to 639 and
  // rows 0 to 14, which is 10 x 15 pixels. Pure blue at full opacity becomes 254.
  job.Layers.push_back(test::ImageLayer(test::MediaFile("watermark_8bit_40x20.bmp"), 630, -5, 0, 0));
  Bitmap24 frame = Grey(640, 480, 0);
  const Bitmap24 before = frame;
  effects_.Apply(job, frame, 0);
  EXPECT_TRUE(PixelIs(frame, 635, 0, 254, 0, 0));
  EXPECT_TRUE(PixelIs(frame, 639, 14, 254, 0, 0));
  const Changes c = Compare(before, frame, 630, 0, 10, 15);
  EXPECT_EQ(c.inside, 10 * 15);
  EXPECT_EQ(c.outside, 0);
  // An 8-bit image that reads correctly produces no message.
  EXPECT_TRUE(log_.empty());
}

TEST_F(FrameEffectsTest, UnreadableImageIsSkippedAndReportedOnce) {
  const std::string missing = scratch_.File("gone.bmp");
  const std::string notBmp = scratch_.File("not.bmp");
  // A non-image file copied under a .bmp name, so only its content makes it unreadable.
  std::filesystem::copy_file(test::MediaFile("not_media.avi"), notBmp);
  TlvFilesRecord job;
  job.Brightness = 512;
  job.Layers.push_back(test::ImageLayer(missing, 0, 0, 0, 9));
  job.Layers.push_back(test::ImageLayer(notBmp, 0, 0, 0, 9));
  job.Layers.push_back(test::ImageLayer(SolidBmp("ok.bmp", 1, 1, 0, 0, 0), 0, 0, 0, 9));
  // Five frames 40000 µs apart all fall in second 0. Each unreadable file must be reported only on
  // first use, in layer order, which gives two messages.
  for (int i = 0; i < 5; ++i) {
    Bitmap24 frame = Grey(4, 4, 64);
    effects_.Apply(job, frame, i * 40000);
    // Brightness 512 first turns grey 64 into 127. The opaque black layer then gives (1 * 127 +
    // 255 * 0) / 256 = 0, while pixel 1,0 lies outside the 1 x 1 layer and keeps 127.
    EXPECT_TRUE(PixelIs(frame, 0, 0, 0, 0, 0));        // the readable layer is drawn
    EXPECT_TRUE(PixelIs(frame, 1, 0, 127, 127, 127));  // and the colours adjusted
  }
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[0].find("gone.bmp"), std::string::npos);
  EXPECT_NE(log_[1].find("not.bmp"), std::string::npos);
}

TEST_F(FrameEffectsTest, TextWithoutBackgroundChangesOnlyGlyphsInsideItsRectangle) {
  TlvFilesRecord job;
  job.Layers.push_back(TextLayer(10, 5, 150, 30));
  const Bitmap24 before = Grey(200, 50, 40);
  Bitmap24 frame = before;
  effects_.Apply(job, frame, 0);
  // The rectangle holds 150 x 30 = 4500 pixels. More than 100 changed pixels shows that glyphs
  // were drawn, fewer than 2250 shows the cell was not filled, and no change outside shows the
  // text is clipped to its rectangle.
  const Changes c = Compare(before, frame, 10, 5, 150, 30);
  EXPECT_GT(c.inside, 100);              // the glyphs
  EXPECT_LT(c.inside, 150 * 30 / 2);     // but not the cell around them
  EXPECT_EQ(c.outside, 0);
  // Changed pixels move towards the white text colour and stay grey.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint8_t* p = frame.Row(y) + x * 3;
      ASSERT_TRUE(p[0] >= 40 && p[0] == p[1] && p[1] == p[2]) << x << "," << y;
    }

  frame = before;
  // Opacity 0 must leave every pixel unchanged.
  job.Layers[0].TextOpacity = 0;
  effects_.Apply(job, frame, 0);
  EXPECT_EQ(Compare(before, frame, 0, 0, 0, 0).outside, 0);
}

TEST_F(FrameEffectsTest, TextWithBackgroundTintsItsWholeRectangle) {
  TlvFilesRecord job;
  TWmRec layer = TextLayer(10, 5, 150, 30);
  layer.HasBackColor = true;
  layer.BackColor = 0x0000FF;  // red (red is the lowest byte of a record colour)
  layer.TextOpacity = 128;
  job.Layers.push_back(layer);
  const Bitmap24 before = Grey(200, 50, 0);
  Bitmap24 frame = before;
  effects_.Apply(job, frame, 0);
  const Changes c = Compare(before, frame, 10, 5, 150, 30);
  // All 150 x 30 pixels change, because the background covers the whole rectangle.
  EXPECT_EQ(c.inside, 150 * 30);
  EXPECT_EQ(c.outside, 0);
  // Pixel 158, 33 lies inside the rectangle (x 10 to 159, y 5 to 34) but away from the glyphs. Red
  // 255 at opacity 128 over black gives (128 * 0 + 128 * 255) / 256 = 127, in byte 2.
  EXPECT_TRUE(PixelIs(frame, 158, 33, 0, 0, 127));  // background corner: half red
}

// A layer dragged partly off the picture shows the part of its text that lies on
// the picture, at the same place relative to the layer as when it lies wholly on it.
TEST_F(FrameEffectsTest, TextLayerCutAtTheEdgesKeepsItsPlace) {
  // The cut layer spans x -23 to 126 and y -9 to 20, so the 100 x 15 frame cuts it on the left,
  // top and right. The same layer moved by 100, 100 lies wholly inside the 300 x 200 frame. Each
  // pixel x, y of the small frame is checked against pixel x + 100, y + 100 of the large one.
  const int left = -23, top = -9, width = 150, height = 30;
  TlvFilesRecord cut, whole;
  cut.Layers.push_back(TextLayer(left, top, width, height));
  whole.Layers.push_back(TextLayer(left + 100, top + 100, width, height));
  Bitmap24 small = Grey(100, 15, 30);  // also cut at the right edge
  Bitmap24 large = Grey(300, 200, 30);
  effects_.Apply(cut, small, 0);
  effects_.Apply(whole, large, 0);
  int glyphPixels = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 100; ++x) {
      ASSERT_TRUE(std::equal(small.Row(y) + x * 3, small.Row(y) + x * 3 + 3, large.Row(y + 100) + (x + 100) * 3))
          << x << "," << y;
      // Counts pixels whose blue byte left 30, so the match above cannot pass merely because no
      // glyphs were drawn.
      glyphPixels += small.Row(y)[x * 3] != 30;
    }
  EXPECT_GT(glyphPixels, 0);

  Bitmap24 frame = Grey(100, 15, 30);
  const Bitmap24 before = frame;
  TlvFilesRecord outside;
  // These layers end exactly at the left edge (-150 + 150 = 0), start at the right edge (100) or
  // the bottom edge (15), or have zero size, so none may touch a pixel.
  outside.Layers.push_back(TextLayer(-width, 0, width, height));
  outside.Layers.push_back(TextLayer(100, 0, width, height));
  outside.Layers.push_back(TextLayer(0, 15, width, height));
  outside.Layers.push_back(TextLayer(0, 0, 0, 0));
  effects_.Apply(outside, frame, 0);
  EXPECT_EQ(Compare(before, frame, 0, 0, 0, 0).outside, 0);
}

// The image file is missing, so each run of the hook reports it. Three messages means one for each
// task of the first batch and one more when task 0 starts again from frame 1. Every call must
// leave Update set and StopHook clear.
TEST_F(FrameEffectsTest, HookStartsAfreshForEachTaskRunAndKeepsTheEngineFlags) {
  TlvFilesRecord job;
  job.Layers.push_back(test::ImageLayer(scratch_.File("gone.bmp"), 0, 0, 0, 9));
  std::vector<std::string> lines;
  EngineCustomHook hook([&](const std::string& m) { lines.push_back(m); });
  Bitmap24 frame = Grey(4, 4, 10);
  // Two tasks of one batch with their frames interleaved, then task 0 of a new batch.
  const std::pair<int, int> calls[] = {{0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 1}, {0, 2}};
  for (const auto& [task, frameNumber] : calls) {
    THookInfo info;
    info.TaskIndex = task;
    info.FrameNumber = frameNumber;
    info.Bitmap = &frame;
    // 40000 µs per frame, with frame 1 at pts 0.
    info.PTS = (frameNumber - 1) * 40000;
    hook(job, info);
    EXPECT_TRUE(info.Update);
    EXPECT_FALSE(info.StopHook);
  }
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
}  // namespace quadrel
