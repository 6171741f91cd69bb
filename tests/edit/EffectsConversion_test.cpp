// Converts a clip through the engine with the frame hook and reads the output
// back frame by frame. The output is lossless (FFV1), so a frame the hook left
// alone decodes to exactly the pixels of the same frame without that layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <QImage>

#include "DecodedVideo.h"
#include "HookedConversion.h"
#include "ImageLayerRecord.h"
#include "batch/JobRecord.h"
#include "common/TestMedia.h"
#include "edit/EngineCustomHook.h"
#include "edit/GuiApplication.h"
#include "edit/LayerFont.h"

namespace quadrel {
namespace {

struct Rect {
  int left, top, width, height;
  bool Contains(int x, int y, int margin = 0) const {
    return x >= left - margin && x < left + width + margin && y >= top - margin && y < top + height + margin;
  }
};

class EffectsConversionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }

  // Converts the clip with the job's effects; the decoded frames of the output.
  std::vector<test::DecodedFrame> Convert(const TlvFilesRecord& job, const std::string& name,
                                          std::vector<std::string>* log = nullptr) {
    return test::ConvertWithEffects(job, test::MediaFile("clip_h264_aac.mp4"), scratch_.File(name + ".mkv"), log);
  }

  static TWmRec TextLayer() {
    TWmRec l;
    l.Kind = 0;
    l.Text = "Quadrel";
    l.Font.Name = "DejaVu Sans";
    l.Font.Size = 26;
    l.Font.Color = 0xFFFFFF;
    l.HasBackColor = true;
    l.BackColor = 0x008000;
    l.TextOpacity = 255;
    l.TextLeft = 200;
    l.TextTop = 150;
    const QSize extent = MeasureLayerText(l.Text, l.Font);
    l.TextWidth = extent.width();
    l.TextHeight = extent.height();
    l.StartTime = 2;
    l.EndTime = 3;
    return l;
  }

  static bool Differs(const Bitmap24& a, const Bitmap24& b, int x, int y) {
    return !std::equal(a.Row(y) + x * 3, a.Row(y) + x * 3 + 3, b.Row(y) + x * 3);
  }

  // Saves a frame where the person running the tests asked for pictures.
  static void SaveScreen(const Bitmap24& b, const std::string& name) {
    const char* dir = std::getenv("QUADREL_SCREENS_DIR");
    if (!dir || !*dir) return;
    const QImage image(b.Bits(), b.Width(), b.Height(), b.Stride(), QImage::Format_BGR888);
    image.save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
  }

  test::ScratchDir scratch_;
};

TEST_F(EffectsConversionTest, BrightnessAndTimedLayersReachTheOutputFrames) {
  TlvFilesRecord brighter;
  brighter.Brightness = 400;
  TlvFilesRecord layered = brighter;
  layered.Layers.push_back(TextLayer());
  // An 8-bit picture placed partly below and right of the frame, for the whole clip.
  layered.Layers.push_back(test::ImageLayer(test::MediaFile("watermark_8bit_40x20.bmp"), 620, 350, 0, 99));
  // A 100 x 50 picture partly left of and above the frame, in second 1 only.
  layered.Layers.push_back(test::ImageLayer(test::MediaFile("watermark_100x50.bmp"), -40, -25, 1, 1));

  const auto source = test::DecodeVideo(test::MediaFile("clip_h264_aac.mp4"));
  const auto plain = Convert(brighter, "brighter");
  const auto withLayers = Convert(layered, "layered");
  ASSERT_EQ(source.size(), 90u);
  ASSERT_EQ(plain.size(), source.size());
  ASSERT_EQ(withLayers.size(), source.size());

  SaveScreen(source[60].picture, "effects_source_frame60.png");
  SaveScreen(plain[60].picture, "effects_brightness400_frame60.png");

  const TWmRec& text = layered.Layers[0];
  const Rect textRect{text.TextLeft, text.TextTop, text.TextWidth, text.TextHeight};
  const Rect smallImage{620, 350, 20, 10};  // the visible part
  const Rect largeImage{0, 0, 60, 25};
  const int margin = 8;  // the engine's conversion back to 4:2:0 mixes neighbouring pixels
  bool savedText = false, savedImage = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const Bitmap24& a = plain[i].picture;
    const Bitmap24& b = withLayers[i].picture;
    const int second = static_cast<int>(std::floor(withLayers[i].seconds + 1e-6));
    // Brightness 400 multiplies levels by about 1.56: the test pattern is mostly
    // saturated, so look at its mid levels.
    int midLevels = 0, raised = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width() * 3; ++x) {
        const int v = source[i].picture.Row(y)[x];
        if (v < 40 || v > 150) continue;
        ++midLevels;
        raised += a.Row(y)[x] >= v + 15;
      }
    EXPECT_GT(midLevels, 1000) << "frame " << i;
    EXPECT_GT(raised, midLevels * 9 / 10) << "frame " << i;

    const bool textActive = second == 2 || second == 3;
    const bool largeActive = second == 1;
    int inText = 0, inSmall = 0, inLarge = 0, elsewhere = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        if (!Differs(a, b, x, y)) continue;
        if (textRect.Contains(x, y)) ++inText;
        if (smallImage.Contains(x, y)) ++inSmall;
        if (largeImage.Contains(x, y)) ++inLarge;
        const bool near = (textActive && textRect.Contains(x, y, margin)) || smallImage.Contains(x, y, margin) ||
                          (largeActive && largeImage.Contains(x, y, margin));
        if (!near) ++elsewhere;
      }
    const int textArea = textRect.width * textRect.height;
    SCOPED_TRACE("frame " + std::to_string(i) + " at " + std::to_string(withLayers[i].seconds) + " s");
    EXPECT_EQ(elsewhere, 0);
    if (textActive) EXPECT_GT(inText, textArea * 9 / 10);
    else EXPECT_EQ(inText, 0);
    EXPECT_EQ(inSmall, 20 * 10);
    if (largeActive) EXPECT_GT(inLarge, 60 * 25 * 9 / 10);
    else EXPECT_EQ(inLarge, 0);
    if (textActive && !savedText) {
      SaveScreen(b, "effects_brightness400_text.png");
      savedText = true;
    }
    if (largeActive && !savedImage) {
      SaveScreen(b, "effects_brightness400_image_second1.png");
      savedImage = true;
    }
  }
}

TEST_F(EffectsConversionTest, MissingImageIsSkippedAndTheConversionGoesOn) {
  TlvFilesRecord job;
  job.Layers.push_back(test::ImageLayer(scratch_.File("deleted.bmp"), 10, 10, 0, 99));
  job.Layers.push_back(TextLayer());
  std::vector<std::string> log;
  const auto frames = Convert(job, "missing", &log);
  EXPECT_EQ(frames.size(), 90u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("deleted.bmp"), std::string::npos);
}

}  // namespace
}  // namespace quadrel
