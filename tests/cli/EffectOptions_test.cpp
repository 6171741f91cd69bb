/*
 * Tests the command-line effect options. TakeEffectOptions moves picture adjustments and text and
 * image layer options out of the argument list, into an EffectSettings or straight into a job, and
 * leaves every other argument in order. ApplyEffectOptions then fills a TlvFilesRecord for a given
 * frame size. Both return an empty string on success, or otherwise a message starting with the
 * offending option. Layer options such as --at, --font or --opacity apply to the latest --text or
 * --image.
 */
#include "cli/EffectOptions.h"

#include <gtest/gtest.h>

#include "common/TestMedia.h"
#include "edit/LayerFont.h"

namespace quadrel::cli {
namespace {

TEST(EffectOptions, FillsTheJobAsTheEffectsDialogWould) {
  // The first --opacity follows --text and sets 200 on the text layer; the second follows --image
  // and sets 0 on the image layer.
  CommandArgs args = {"--out", "/tmp/x", "--brightness", "400", "clip.mp4", "--exposure", "-20",
                      "--text", "Hello", "--at", "-5,7", "--font", "DejaVu Serif", "--size", "30", "--bold",
                      "--italic", "--color", "ff8000", "--background", "#0000Ff", "--opacity", "200",
                      "--seconds", "2-3", "--image", test::MediaFile("watermark_8bit_40x20.bmp"), "--opacity",
                      "0", "--quiet"};
  TlvFilesRecord job;
  // The job's duration, 9 seconds, becomes the end time of any layer given no --seconds.
  job.DurationSec = 9;
  EffectSettings settings;
  ASSERT_EQ(TakeEffectOptions(args, settings), "");
  EXPECT_EQ(args, (CommandArgs{"--out", "/tmp/x", "clip.mp4", "--quiet"}));  // the rest, in order
  // 640x480 is the frame size that the image layer is centred in.
  ASSERT_EQ(ApplyEffectOptions(settings, job, 640, 480), "");

  EXPECT_EQ(job.Brightness, 400);
  // Contrast and saturation were not given, so these are the values the job gets when the options
  // leave them out.
  EXPECT_EQ(job.Contrast, 0);
  EXPECT_EQ(job.Saturation, 255);
  EXPECT_EQ(job.Exposure, -20);
  ASSERT_EQ(job.Layers.size(), 2u);

  const TWmRec& text = job.Layers[0];
  EXPECT_EQ(text.Kind, 0);
  EXPECT_EQ(text.Text, "Hello");
  EXPECT_EQ(text.TextLeft, -5);
  EXPECT_EQ(text.TextTop, 7);
  EXPECT_EQ(text.Font.Name, "DejaVu Serif");
  EXPECT_EQ(text.Font.Size, 30);
  EXPECT_EQ(text.Font.Style, uint32_t{fsBold | fsItalic});
  EXPECT_EQ(text.Font.Color, 0x0080FFu);  // red lowest
  // "#0000Ff" shows that a leading # and mixed case are accepted; with red lowest it becomes
  // 0xFF0000.
  EXPECT_EQ(text.BackColor, 0xFF0000u);
  EXPECT_TRUE(text.HasBackColor);
  EXPECT_EQ(text.TextOpacity, 200);
  // "2-3" is read as START-END in whole seconds.
  EXPECT_EQ(text.StartTime, 2);
  EXPECT_EQ(text.EndTime, 3);
  // The rectangle is the text's extent in its font: 30 points are 40 pixels high.
  const QSize extent = MeasureLayerText("Hello", text.Font);
  EXPECT_EQ(text.TextWidth, extent.width());
  EXPECT_EQ(text.TextHeight, extent.height());
  EXPECT_GE(text.TextHeight, 40);
  EXPECT_GT(text.TextWidth, 60);

  const TWmRec& image = job.Layers[1];
  EXPECT_EQ(image.Kind, 1);
  EXPECT_EQ(image.ImageOpacity, 0);
  EXPECT_EQ(image.ImageWidth, 40);   // the picture's own size
  EXPECT_EQ(image.ImageHeight, 20);
  EXPECT_EQ(image.ImageLeft, 300);   // centred: 320 - 20, 240 - 10
  EXPECT_EQ(image.ImageTop, 230);
  EXPECT_EQ(image.StartTime, 0);     // the whole file
  EXPECT_EQ(image.EndTime, 9);
}

TEST(EffectOptions, NewTextLayerGetsTheDialogDefaults) {
  CommandArgs args = {"--text", "Hi"};
  TlvFilesRecord job;
  // This overload takes the job directly, and a layer given only --text receives the dialog's
  // defaults.
  ASSERT_EQ(TakeEffectOptions(args, job), "");
  ASSERT_EQ(job.Layers.size(), 1u);
  const TWmRec& l = job.Layers[0];
  EXPECT_EQ(l.TextOpacity, 125);
  EXPECT_EQ(l.Font.Size, 26);
  EXPECT_EQ(l.Font.Color, 0xFF0000u);  // blue
  EXPECT_EQ(l.Font.Style, 0u);
  EXPECT_FALSE(l.HasBackColor);
  EXPECT_EQ(l.TextLeft, 0);
  EXPECT_EQ(l.StartTime, 0);
  EXPECT_GT(l.EndTime, 1000000);  // duration unknown: to the end of the file
  EXPECT_TRUE(args.empty());
}

TEST(EffectOptions, UsageErrorsNameTheOption) {
  // Covers values one past each end of a range, values that are not plain whole numbers, a missing
  // value, layer options with no layer before them, malformed X,Y, colour and START-END text, and
  // an image layer given a text-only flag.
  const std::pair<CommandArgs, std::string> cases[] = {
      {{"--brightness", "513"}, "--brightness takes a whole number from 0..512"},
      {{"--brightness", "-1"}, "--brightness takes"},
      {{"--contrast", "-101"}, "--contrast takes a whole number from -100..100"},
      {{"--saturation", "1e3"}, "--saturation takes"},
      {{"--exposure", "-256"}, "--exposure takes a whole number from -255..512"},
      {{"--exposure"}, "--exposure needs a value"},
      {{"--at", "1,2"}, "--at must follow --text or --image"},
      {{"--text", "a", "--at", "1;2"}, "--at takes X,Y"},
      {{"--text", "a", "--opacity", "256"}, "--opacity takes a whole number from 0..255"},
      {{"--text", "a", "--color", "12345"}, "--color takes a colour as RRGGBB"},
      {{"--text", "a", "--background", "GG0000"}, "--background takes"},
      {{"--text", "a", "--seconds", "3-2"}, "--seconds takes START-END"},
      {{"--text", "a", "--seconds", "-1-2"}, "--seconds takes"},
      {{"--text", "a", "--seconds", "4"}, "--seconds takes"},
      {{"--text", "a", "--size", "0"}, "--size takes points"},
      {{"--text", ""}, "--text needs a non-empty value"},
      {{"--image", "x.bmp", "--bold"}, "--bold applies to text layers only"},
  };
  for (const auto& [given, expected] : cases) {
    CommandArgs args = given;
    EffectSettings settings;
    const std::string error = TakeEffectOptions(args, settings);
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the expected text.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << "got '" << error << "' for " << given[0];
  }
}

TEST(EffectOptions, UnreadableImageIsAnError) {
  test::ScratchDir scratch;
  CommandArgs args = {"--image", scratch.File("missing.bmp")};
  TlvFilesRecord job;
  // The image file is read when the option is taken, so TakeEffectOptions reports a missing file
  // by name and adds no layer.
  const std::string error = TakeEffectOptions(args, job);
  EXPECT_NE(error.find("missing.bmp"), std::string::npos) << error;
  EXPECT_TRUE(job.Layers.empty());
}

}  // namespace
}  // namespace quadrel::cli
