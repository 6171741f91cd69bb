// What the effects dialog shows is what the conversion writes: a job edited
// through the dialog is converted, and a decoded output frame is compared with
// the dialog's own picture of the same source frame.
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <cmath>

#include "../edit/DecodedVideo.h"
#include "../edit/HookedConversion.h"
#include "WaterMarkDialogFixture.h"
#include "edit/LayerPicture.h"
#include "player/CustomPlayer.h"
#include "ui/LayerListBox.h"
#include "ui/RangeSlider.h"

namespace quadrel {
namespace {

using test::WaterMarkDialogTest;

struct Area {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The mean brightness difference per pixel over the area, with the dialog's
// picture shifted by (shiftX, shiftY).
double MeanLumaDifference(const QImage& a, const Bitmap24& b, const Area& area, int shiftX = 0, int shiftY = 0) {
  double sum = 0;
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const int ax = x + shiftX;
      const int ay = y + shiftY;
      if (ax < 0 || ax >= a.width() || ay < 0 || ay >= a.height()) continue;
      const QRgb p = a.pixel(ax, ay);
      const uint8_t* q = b.Row(y) + x * 3;
      const double d = std::abs(0.299 * (qRed(p) - q[2]) + 0.587 * (qGreen(p) - q[1]) + 0.114 * (qBlue(p) - q[0]));
      sum += d;
      ++count;
    }
  return count ? sum / count : 0;
}

TEST_F(WaterMarkDialogTest, TheOutputShowsWhatTheDialogShowed) {
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  WinWaterMark& d = Open(job);

  // A text layer with its background, at (100, 60), in seconds 1 to 2.
  d.AddTextLayer();
  d.List()->Editor()->selectAll();
  QTest::keyClicks(d.List()->Editor(), "What you see");
  d.List()->HideEditor();
  d.BackgroundButton()->click();
  d.HorizontalSlider()->setValue(100);
  d.VerticalSlider()->setValue(60);
  d.TransparencySlider()->setValue(200);
  d.SetLayerSeconds(1, 2, true);
  // An image layer partly beyond the right and bottom edges, over the whole clip.
  d.SetImagePicker([] { return test::MediaFile("watermark_100x50.bmp"); });
  d.AddImageLayer();
  d.HorizontalSlider()->setValue(580);
  d.VerticalSlider()->setValue(330);
  d.TransparencySlider()->setValue(160);
  // Brighter and more saturated.
  d.EffectSlider(0)->setValue(330);
  d.EffectSlider(2)->setValue(380);

  // The dialog's picture of a frame inside the layers' seconds, taken as it is shown.
  d.Player().Seek({}, false, 0);
  QImage seen;
  int64_t seenAt = -1, rewoundAt = -1;
  ASSERT_TRUE(test::PumpUntil([&] {
    const int64_t t = d.ShownFrameTime();
    if (t >= 1800000 && t != rewoundAt) {  // a busy machine skipped the frames wanted: again
      d.Player().Seek({}, false, 0);
      rewoundAt = t;
    }
    if (t < 1200000 || t >= 1800000) return false;
    seen = d.RenderFrame();
    seenAt = t;
    return true;
  }, 60000));
  ASSERT_TRUE(d.LayerOf(0)->isVisible());
  const QRectF textRect = d.LayerOf(0)->Rect();
  d.Ok();
  dialog_.reset();
  ASSERT_EQ(job.Layers.size(), 2u);
  EXPECT_EQ(job.Layers[0].TextLeft, 100);
  EXPECT_EQ(job.Layers[1].ImageLeft, 580);

  test::ScratchDir folder;
  const auto frames = test::ConvertWithEffects(job, job.SourceFile, folder.File("edited.mkv"));
  ASSERT_FALSE(frames.empty());
  const test::DecodedFrame* match = nullptr;
  for (const auto& f : frames)
    if (std::abs(f.seconds * 1e6 - static_cast<double>(seenAt)) < 16000) match = &f;
  ASSERT_NE(match, nullptr) << "no output frame at " << seenAt << " us";
  const Bitmap24& written = match->picture;
  ASSERT_EQ(QSize(written.Width(), written.Height()), seen.size());
  if (const char* dir = std::getenv("QUADREL_SCREENS_DIR"); dir && *dir) {
    seen.save(QString(dir) + "/watermark_wysiwyg_dialog.png");
    BitmapImage(written).save(QString(dir) + "/watermark_wysiwyg_output.png");
  }

  // The conversion goes once more through 4:2:0 than the dialog's picture: colour
  // is kept at half resolution and bleeds across the sharp edges of glyphs, while
  // brightness is kept per pixel. So pictures are compared by the brightness (luma)
  // of each pixel, inside the 2-pixel crop outline the dialog draws along the
  // picture's edge. Measured: about 0.7 levels over the picture and 2 inside each
  // layer; the same text one pixel off differs by 5 or more. The thresholds leave
  // room for other fonts and scalers: below 2 over the picture, below 3.5 in each
  // layer, and every one-pixel shift of the text at least twice the aligned figure.
  const Area whole{2, 2, seen.width() - 2, seen.height() - 2};
  const Area text{int(textRect.left()), int(textRect.top()), int(textRect.right()), int(textRect.bottom())};
  const Area image{580, 330, 638, 358};
  const double textDiff = MeanLumaDifference(seen, written, text);
  EXPECT_LT(MeanLumaDifference(seen, written, whole), 2.0);
  EXPECT_LT(textDiff, 3.5);
  EXPECT_LT(MeanLumaDifference(seen, written, image), 3.5);
  for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
    EXPECT_GT(MeanLumaDifference(seen, written, text, dx, dy), textDiff * 2) << "shifted " << dx << ", " << dy;
}

}  // namespace
}  // namespace quadrel
