// The preview pane playing a clip, the trim dialog with a marked stretch and the
// crop dialog with its band pulled in from the edges.
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "app/SettingsStore.h"
#include "app/Startup.h"
#include "batch/JobList.h"
#include "screens/Screens.h"
#include "ui/PreviewPane.h"
#include "ui/WinCrop.h"
#include "ui/WinTrim.h"

namespace quadrel::screens {

void RenderEditDialogs(const QDir& dir) {
  const std::string clip = Media("clip_h264_aac.mp4");
  // Without the clip, none of the three pictures is made, and the reason goes to standard error.
  if (clip.empty()) {
    std::fprintf(stderr, "no clip for the preview and the editing dialogs\n");
    return;
  }
  const TGlobalObject global = StartApplicationCore();
  SettingsStore settings(global.SettingsFile());
  JobList jobs;
  TlvFilesRecord job;
  job.SourceFile = clip;
  jobs.Append(job, 3000000);
  jobs.Select(0);

  {
    QWidget frame;
    frame.resize(268, 276);
    // The pane is parented to the frame and deleted with it.
    auto* pane = new PreviewPane(settings, &frame);
    pane->move(6, 4);
    pane->Attach(&jobs, {});
    pane->Restore();
    frame.show();
    // Playback runs, then pauses before the picture is saved, and is stopped before the frame goes
    // out of scope.
    pane->PlayButton();
    Wait(1200);
    pane->PauseButton();
    Save(frame, dir, "preview-pane");
    pane->StopButton();
  }
  {
    WinTrim trim;
    // The start and end marks are set at different moments, so a stretch lies between them.
    trim.Begin(jobs);
    Wait(700);
    trim.SetStartButton().click();
    Wait(1000);
    trim.SetEndButton().click();
    Save(trim, dir, "trim");
    trim.reject();
  }
  {
    WinCrop crop;
    crop.Begin(jobs);
    Wait(700);
    // Each edge gets a different margin, so the band sits unevenly in the picture.
    crop.MarginBox(MarginBox::Up).setValue(20);
    crop.MarginBox(MarginBox::Left).setValue(40);
    crop.MarginBox(MarginBox::Right).setValue(25);
    crop.MarginBox(MarginBox::Down).setValue(12);
    Save(crop, dir, "crop");
    crop.reject();
  }
}

}  // namespace quadrel::screens
