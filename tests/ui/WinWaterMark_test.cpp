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

#include "WaterMarkDialogFixture.h"
#include "ui/ColorList.h"
#include "ui/LayerListBox.h"
#include "ui/RangeSlider.h"

namespace quadrel {
namespace {

using test::WaterMarkDialogTest;

TEST_F(WaterMarkDialogTest, OpensWithTheDefaultsAndTheJobsValues) {
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  job.Brightness = 300;
  job.Exposure = -20;
  job.ProcessImage = true;
  WinWaterMark& d = Open(job);
  test::SaveScreen(d, "watermark_empty");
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
  EXPECT_EQ(d.View()->PictureSize(), QSize(640, 360));
  EXPECT_EQ(d.HorizontalSlider()->maximum(), 640);
  EXPECT_EQ(d.VerticalSlider()->maximum(), 360);
  EXPECT_EQ(d.TimeSlider()->Maximum(), 3);
  EXPECT_FALSE(d.PlayButton()->isEnabled());
  EXPECT_TRUE(d.PauseButton()->isEnabled());
}

}  // namespace
}  // namespace quadrel
