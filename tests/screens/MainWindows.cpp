// The main window and the windows it opens: splash, main window with two jobs,
// the picker open, a skin, the progress window with two jobs running, the
// settings dialog for a video and an audio format, preferences, folder picker,
// file information and about.
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "batch/BatchController.h"
#include "batch/JobList.h"
#include "batch/JobsFromCores.h"
#include "platform/ExecutablePath.h"
#include "screens/Screens.h"
#include "ui/FormatPickerList.h"
#include "ui/WinAbout.h"
#include "ui/WinCover.h"
#include "ui/WinDirectory.h"
#include "ui/WinFileInfo.h"
#include "ui/WinMain.h"
#include "ui/WinPreference.h"
#include "ui/WinProgress.h"
#include "ui/WinProgressJobs.h"
#include "ui/WinSettings.h"

namespace quadrel::screens {
namespace {

void RenderSettings(WinMain& window, const QDir& dir, int code, const char* name, const QString& file) {
  window.Settings().SetFormat(code, name);
  WinSettings& settings = *window.SettingsDialog();
  Save(settings, dir, file);
  settings.hide();
}

// Starts a real batch of three jobs, two at a time: a long clip, a short damaged
// clip that soon ends with its warning, and a second long clip after it. The
// window is paused and saved once both long clips show progress beside the short
// one's result; the batch is cancelled afterwards.
void RenderProgress(WinMain& window, const QDir& dir) {
  const std::string longClip = window.Jobs().Caption(window.Jobs().Count() - 1);
  const std::string copy = ScratchFolder() + "/" + std::filesystem::path(longClip).stem().string() + "_copy.avi";
  std::error_code ec;
  std::filesystem::copy_file(longClip, copy, std::filesystem::copy_options::overwrite_existing, ec);
  const std::string damaged = Media("damaged_middle.avi");
  std::vector<std::string> more{copy};
  if (!damaged.empty()) more.insert(more.begin(), damaged);
  window.AddPaths(more);
  window.Jobs().UncheckAll();
  for (int row = std::max(0, window.Jobs().Count() - 3); row < window.Jobs().Count(); ++row)
    window.Jobs().SetChecked(row, true);
  window.Settings().SetFormat(203, "H.264/MPEG-4 AVC Video (*.mp4)");
  StoreJobsText(window.Settings(), "2");
  bool saved = false;
  int polls = 0;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    WinProgress* progress = window.ProgressWindow();
    if (saved || !progress || !progress->isVisible() || progress->ValueText("Progress:").isEmpty()) return;
    const WinProgressJobs& jobs = *progress->JobsList();
    int running = 0;
    for (int row = 0; row < jobs.JobCount(); ++row) running += jobs.Running(row) ? 1 : 0;
    // two long clips running and the short one's result in; after 20 s, as it is
    if ((running < 2 || jobs.JobCount() < 3) && ++polls < 1000) return;
    saved = true;
    progress->PauseButton()->click();
    Wait(400);  // the picture timer copies the last converted frame
    Save(*progress, dir, "progress");
    progress->CancelButton()->click();
  });
  poll.start();
  window.StartCommand();
  poll.stop();
  StoreJobsText(window.Settings(), "auto");
  if (!saved) std::fprintf(stderr, "the progress window closed before it showed progress\n");
}

}  // namespace

void RenderMainWindows(const QDir& dir) {
  WinCover cover(platform::ExecutableDir());
  Save(cover, dir, "splash");
  cover.hide();

  WinMain window;
  window.show();
  Wait(100);
  std::vector<std::string> clips;
  for (const char* name : {"clip_mpeg4_mp3.avi", "clip_h264_aac.mp4"})
    if (const std::string clip = Media(name); !clip.empty()) clips.push_back(clip);
  if (const std::string clip = LongClip(); !clip.empty() && clip != clips.back()) clips.push_back(clip);
  window.AddPaths({clips.begin(), clips.begin() + std::min<std::size_t>(2, clips.size())});
  Save(window, dir, "main");

  window.Picker().Toggle(1);  // the category of the current format, opened
  window.findChild<FormatPickerList*>()->Refresh();
  window.ArrowClicked();
  Save(window, dir, "main-picker");
  window.ArrowClicked();

  window.ChooseSkin(2);
  Save(window, dir, "main-skin-orange");
  window.ChooseSkin(0);

  RenderSettings(window, dir, 203, "H.264/MPEG-4 AVC Video (*.mp4)", "settings-video");
  RenderSettings(window, dir, 300, "MP3 MPEG Layer-3 Audio (*.mp3)", "settings-audio");

  Save(*window.PreferenceWindow(), dir, "preference");
  window.PreferenceWindow()->hide();
  Save(*window.FolderPicker(), dir, "folder-picker");
  window.FolderPicker()->hide();

  WinFileInfo& info = *window.FileInfoWindow();
  info.Fill(window.Jobs().Caption(1));
  Save(info, dir, "file-information");
  info.hide();

  WinAbout about(window.Global(), &window);
  Save(about, dir, "about");
  about.hide();

  if (clips.size() > 2) window.AddPaths({clips[2]});
  RenderProgress(window, dir);
  Save(window, dir, "main-after-batch");
  window.hide();
}

}  // namespace quadrel::screens
