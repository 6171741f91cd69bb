// The effects and watermark dialog driven through its real widgets offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "WaterMarkDialogFixture.h"
#include "WaterMarkScenes.h"
#include "edit/ColorAdjust.h"
#include "edit/LayerPicture.h"
#include "edit/PreviewColors.h"
#include "player/CustomPlayer.h"
#include "ui/ColorList.h"
#include "ui/LayerListBox.h"
#include "ui/RangeSlider.h"

namespace quadrel {
namespace {

using test::WaterMarkDialogTest;

// Job values given here must reach the controls on opening: Brightness 300 shows on effect slider
// 0 and Exposure -20 in effect box 3, while the other controls keep the dialog's defaults.
TEST_F(WaterMarkDialogTest, OpensWithTheDefaultsAndTheJobsValues) {
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  job.Brightness = 300;
  job.Exposure = -20;
  job.ProcessImage = true;
  WinWaterMark& d = Open(job);
  test::SaveScreen(d, "watermark_empty");
  // The title has two spaces between the caption and the job's source file name.
  EXPECT_EQ(d.windowTitle().toStdString(), "Water Mark  " + job.SourceFile);
  EXPECT_EQ(d.size(), QSize(786, 605));
  EXPECT_EQ(d.List()->count(), 0);
  EXPECT_EQ(d.TransparencySlider()->value(), 125);
  EXPECT_EQ(d.SizeList()->currentText(), "26");
  EXPECT_EQ(d.TextColorList()->currentText(), "Blue");
  EXPECT_EQ(d.BackColorList()->currentText(), "Green");
  EXPECT_TRUE(d.BackgroundButton()->isChecked());
  EXPECT_EQ(d.EffectSlider(0)->value(), 300);
  EXPECT_EQ(d.EffectBox(3)->value(), -20);
  // Both position sliders take their maxima from the picture size: 640 for horizontal and 360 for
  // vertical.
  EXPECT_EQ(d.View()->PictureSize(), QSize(640, 360));
  EXPECT_EQ(d.HorizontalSlider()->maximum(), 640);
  EXPECT_EQ(d.VerticalSlider()->maximum(), 360);
  EXPECT_EQ(d.TimeSlider()->Maximum(), 3);
  // The dialog opens playing, so Play is disabled and Pause enabled.
  EXPECT_FALSE(d.PlayButton()->isEnabled());
  EXPECT_TRUE(d.PauseButton()->isEnabled());
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

TEST_F(WaterMarkDialogTest, TheEffectPageShowsTheAdjustedStillPictureWhilePaused) {
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  WinWaterMark& d = Open(job);
  // Pausing first makes the effect page work on one still frame.
  d.PauseButton()->click();
  ASSERT_TRUE(d.Player().Paused());
  test::PumpUntil([] { return false; }, 300);  // frames already decoded arrive
  d.Pages()->setCurrentIndex(1);
  // Switching to the effect page alone leaves the view hidden; only an effect change shows it.
  EXPECT_FALSE(d.ViewShown());
  Bitmap24 raw;
  // The last decoded frame is the untouched baseline that every expected picture below is derived
  // from.
  ASSERT_TRUE(d.FramePass().CopyLastFrame(raw));

  // Only the exposure moved: the preview also passes through the brightness table at 255.
  d.EffectSlider(3)->setValue(100);
  EXPECT_EQ(d.EffectBox(3)->value(), 100);
  EXPECT_TRUE(d.ViewShown());
  Bitmap24 expected = raw;
  AdjustPreviewColors(expected, kNeutralBrightness, kNeutralContrast, kNeutralSaturation, 100);
  Bitmap24 exposureOnly = raw;
  AdjustExposure(exposureOnly, 100);
  const QImage shown = d.View()->Picture();
  ASSERT_EQ(shown.size(), QSize(raw.Width(), raw.Height()));
  EXPECT_EQ(shown, BitmapImage(expected));
  // The inequality proves the preview does more than apply exposure alone.
  EXPECT_NE(shown, BitmapImage(exposureOnly));

  // Reset: the sliders and boxes go back to neutral and the raw picture shows again.
  d.EffectSlider(0)->setValue(400);
  d.ResetEffects();
  // Neutral values by slider index; index 0 took the job's Brightness and index 3 its Exposure in
  // the opening test.
  const int neutral[] = {255, 0, 255, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.EffectSlider(i)->value(), neutral[i]);
    EXPECT_EQ(d.EffectBox(i)->text(), QString::number(neutral[i]));
  }
  // After the reset the view shows the raw frame unchanged, pixel for pixel.
  EXPECT_EQ(d.View()->Picture(), BitmapImage(raw));
  test::SaveScreen(d, "watermark_effect_reset");
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

TEST_F(WaterMarkDialogTest, SelectingEachLayerInTurnShowsItsValues) {
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  WinWaterMark& d = Open(job);
  test::AddTwoLayers(d, test::MediaFile("watermark_100x50.bmp"));
  // The callback waits by pumping events: its predicate never turns true, so each call runs the
  // full ms given.
  test::PauseAt(d, 1500000, [](int ms) { test::PumpUntil([] { return false; }, ms); });
  EXPECT_TRUE(d.LayerOf(0)->isVisible());
  EXPECT_TRUE(d.LayerOf(1)->isVisible());

  // Selecting an entry points the view's selection at that layer and loads its position,
  // transparency and time range into the shared controls.
  d.SelectEntry(0);
  test::SaveScreen(d, "watermark_text_layer_selected");
  EXPECT_EQ(d.View()->Selected(), d.LayerOf(0));
  EXPECT_EQ(d.HorizontalSlider()->value(), 60);
  EXPECT_EQ(d.VerticalSlider()->value(), 40);
  EXPECT_EQ(d.TransparencySlider()->value(), 210);
  EXPECT_EQ(d.StartBox()->text(), "0:00:01");
  EXPECT_EQ(d.EndBox()->text(), "0:00:02");
  EXPECT_TRUE(d.BackgroundButton()->isChecked());
  EXPECT_TRUE(d.FaceList()->isEnabled());
  EXPECT_TRUE(d.BackColorList()->isEnabled());

  d.SelectEntry(1);
  test::SaveScreen(d, "watermark_image_layer_selected");
  EXPECT_EQ(d.View()->Selected(), d.LayerOf(1));
  EXPECT_EQ(d.HorizontalSlider()->value(), 430);
  EXPECT_EQ(d.VerticalSlider()->value(), 250);
  EXPECT_EQ(d.TransparencySlider()->value(), 210);
  EXPECT_EQ(d.EndBox()->text(), "0:00:03");
  // For entry 1 the face, background and text colour controls are disabled, while entry 0 had them
  // enabled.
  EXPECT_FALSE(d.FaceList()->isEnabled());
  EXPECT_FALSE(d.BackgroundButton()->isEnabled());
  EXPECT_FALSE(d.TextColorList()->isEnabled());

  test::MoveEffectSliders(d);
  test::SaveScreen(d, "watermark_effect_page");
  // Moving the effect sliders shows the view, and box 2 follows the value the helper gave slider
  // 2.
  EXPECT_TRUE(d.ViewShown());
  EXPECT_EQ(d.EffectBox(2)->value(), 420);
}

}  // namespace
}  // namespace quadrel
