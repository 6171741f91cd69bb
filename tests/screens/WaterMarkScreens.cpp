// The effects and watermark dialog with two layers, each selected in turn, and
// its "Effect" page with moved sliders.
#include <QDir>

#include "batch/JobRecord.h"
#include "screens/Screens.h"
#include "ui/WaterMarkScenes.h"
#include "ui/WinWaterMark.h"

namespace quadrel::screens {

void RenderWaterMarkDialog(const QDir& dir) {
  TlvFilesRecord job;
  job.SourceFile = Media("clip_h264_aac.mp4");
  WinWaterMark dialog(job);
  dialog.show();
  for (int i = 0; i < 300 && dialog.FramesShown() == 0; ++i) Wait(20);
  test::AddTwoLayers(dialog, Media("watermark_100x50.bmp"));
  test::PauseAt(dialog, 1500000, [](int ms) { Wait(ms); });
  dialog.SelectEntry(0);
  Save(dialog, dir, "watermark_text_layer_selected");
  dialog.SelectEntry(1);
  Save(dialog, dir, "watermark_image_layer_selected");
  test::MoveEffectSliders(dialog);
  Save(dialog, dir, "watermark_effect_page");
  dialog.reject();
}

}  // namespace quadrel::screens
