// The main window's commands: the job list's Add, Add Folder, Remove, Clear and
// Start (and the end of a batch), the secondary windows (settings, preferences,
// folder picker, file information, about), the skins, the output folder, and
// files dropped on the window.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "app/FolderRules.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "batch/JobList.h"
#include "batch/JobListKeeper.h"
#include "batch/JobsFromCores.h"
#include "batch/StoppedOutputs.h"
#include "engine/FFmpegEngine.h"
#include "platform/UserProfile.h"
#include "platform/qt/OpenAddress.h"
#include "ui/FormatPickerList.h"
#include "ui/JobListView.h"
#include "batch/MediaFolder.h"
#include "ui/MediaFiles.h"
#include "ui/Skins.h"
#include "ui/WinAbout.h"
#include "ui/WinDirectory.h"
#include "ui/WinFileInfo.h"
#include "ui/WinMain.h"
#include "ui/WinPreference.h"
#include "ui/WinProgress.h"
#include "ui/WinSettings.h"

namespace quadrel {

// Returns early only when both the stored index and the applied skin already equal index, so a
// stored index that was never applied still gets applied. The window is hidden around ApplySkin,
// exactly the skin action whose data equals index ends up checked, and the index is stored last.
void WinMain::ChooseSkin(int index) {
  if (index == settings_->SkinIndex() && CurrentSkin() == index) return;
  hide();
  ApplySkin(index);
  for (QAction* skin : actions_.skins) skin->setChecked(skin->data().toInt() == index);
  show();
  settings_->SetSkinIndex(index);
}

// Made at the first About and kept; exec shows it modally.
void WinMain::ShowAbout() {
  if (!about_) about_ = new WinAbout(*global_, this);
  about_->exec();
}

// With no chooser set, the choice is empty and ChooseOutputFolder decides from the settings and
// the current field text. Signals are blocked so that slots connected to the field do not react to
// this write.
void WinMain::BrowseOutputFolder() {
  const std::string chosen = chooseFolder_ ? chooseFolder_() : std::string();
  const BrowseResult result = ChooseOutputFolder(*settings_, chosen, folderField_->text().toStdString());
  folderField_->blockSignals(true);
  folderField_->setText(QString::fromStdString(result.folder));
  folderField_->blockSignals(false);
}

void WinMain::OpenOutputFolder() {
  // A field of two characters or fewer counts as no folder. Opens the stored output folder, not
  // the field text.
  if (folderField_->text().size() <= 2) return;
  platform::OpenAddress(settings_->OutPutDir());
}

bool WinMain::HasSelectedRow() const { return !jobs_->Empty() && jobs_->Selected() >= 0; }

// Does nothing without a selected row; the preview stops before the dialog, and the list is saved
// after it.
void WinMain::RunEditCommand(const std::function<void()>& command) {
  if (!HasSelectedRow()) return;
  if (StopPreview) StopPreview();
  if (command) command();
  keeper_->SaveIfChanged();  // the dialog may have changed the job's record
}

void WinMain::SetBatchCommandsEnabled(bool enabled) {
  // The five batch actions, the toolbar buttons and the big Start all take the same state.
  for (QAction* a : {actions_.add, actions_.addFolder, actions_.remove, actions_.clear, actions_.start}) a->setEnabled(enabled);
  for (QToolButton* b : batchButtons_) b->setEnabled(enabled);
  bigStart_->setEnabled(enabled);
}

void WinMain::RefillPicker() {
  // Fill runs first because both the list and the field text read the refilled picker.
  picker_.Fill();
  pickerList_->Refresh();
  formatField_->setText(QString::fromStdString(picker_.FieldText()));
}

WinDirectory* WinMain::FolderPicker() {
  if (!directory_) directory_ = new WinDirectory(this);
  return directory_;
}

std::string WinMain::ChooseFolderWithPicker() {
  // FolderPicker creates directory_ if needed, so the next line can use it.
  FolderPicker()->exec();
  return directory_->SelectedFolder();
}

WinSettings* WinMain::SettingsDialog() {
  if (!settingsDialog_) settingsDialog_ = new WinSettings(*settings_, global_->FormatFile(), this);
  return settingsDialog_;
}

WinPreference* WinMain::PreferenceWindow() {
  // The lambda reads chooseFolder_ when called, so a chooser set after the window exists is still
  // used.
  if (!preference_) preference_ = new WinPreference(*settings_, [this] { return chooseFolder_ ? chooseFolder_() : std::string(); }, this);
  return preference_;
}

WinFileInfo* WinMain::FileInfoWindow() {
  if (!fileInfo_) fileInfo_ = new WinFileInfo(this);
  return fileInfo_;
}

std::string WinMain::SourceStartFolder() const {
  std::error_code ec;
  // The error_code overload does not throw; a folder that has vanished or cannot be checked falls
  // back to the home folder.
  if (!sourceFolder_.empty() && std::filesystem::is_directory(sourceFolder_, ec)) return sourceFolder_;
  return platform::UserProfile();
}

void WinMain::AddCommand() {
  const QStringList chosen = chooseFiles_ ? chooseFiles_() : QStringList();
  std::vector<std::string> paths;
  for (const QString& path : chosen) paths.push_back(path.toStdString());
  if (paths.empty()) return;
  // Only the first chosen file sets the folder, e.g. "/media/a.mp4" gives "/media"; a cancelled
  // dialog leaves sourceFolder_ as it was.
  sourceFolder_ = std::filesystem::path(paths.front()).parent_path().string();
  AddPaths(paths);
}

// Sources are only read: a folder on a read-only disc or a share is as good as any.
void WinMain::AddFolderCommand() {
  const std::string folder = chooseSourceFolder_ ? chooseSourceFolder_() : std::string();
  if (folder.empty()) return;
  sourceFolder_ = folder;
  AddPaths(ExpandFolders({folder}));
}

void WinMain::AddPaths(const std::vector<std::string>& paths) {
  // Refused while a batch runs. A library load failure is logged with the engine's last error, and
  // skipped files are logged only when they carry a reason.
  if (batch_->Running()) return;
  const AddFilesResult result = AddFiles(*jobs_, *engine_, StoredAddFilesFormat(*settings_, formatFile_), paths);
  if (!result.LibrariesLoaded) log_->appendPlainText(QString::fromStdString(engine_->LastErrorText()));
  for (const SkippedFile& skipped : result.Skipped)
    if (!skipped.Reason.empty()) log_->appendPlainText(QString::fromStdString(skipped.Path + ": " + skipped.Reason));
  jobList_->ShowSelection();
  PlayAfterAddIfAsked();
}

void WinMain::RemoveCommand() {
  if (!HasSelectedRow() || batch_->Running()) return;
  if (StopPreview) StopPreview();
  jobs_->Remove();
  jobList_->ShowSelection();
}

void WinMain::ClearCommand() {
  if (jobs_->Empty() || batch_->Running()) return;
  if (StopPreview) StopPreview();
  // The engine's tasks are cleared before the list's rows.
  engine_->ClearTasks();
  jobs_->Clear();
}

void WinMain::BatchIdle() {
  // Rows outside the list's current count are skipped; each cancelled row is marked interrupted
  // and its result is stored with empty text. The commands come back whether or not anything was
  // cancelled.
  std::vector<BatchJobResult> results = batch_->Results();
  if (std::any_of(results.begin(), results.end(), StoppedByCancel)) {
    RemoveUnfinishedOutputs(results);
    for (const BatchJobResult& r : results) {
      if (!StoppedByCancel(r) || r.Row < 0 || r.Row >= jobs_->Count()) continue;
      jobs_->SetProgress(r.Row, kInterruptedCell);
      keeper_->SetResult(r.Row, r.Verdict, std::string());
    }
  }
  SetBatchCommandsEnabled(true);
}

void WinMain::StartCommand() {
  if (batch_->Running()) return;
  HidePicker();
  // A refused start changes nothing. Run blocks in the window's modal loop; if the batch is still
  // running afterwards, BatchIdle re-enables the commands later.
  if (!batch_->Start()) return;
  SetBatchCommandsEnabled(false);
  if (!progress_) {
    progress_ = new WinProgress(this);
    progress_->OnSnapshot = [this] { SnapshotOfConversion(); };
  }
  progress_->Run(*batch_, StoredJobs(*settings_));
  if (!batch_->Running()) SetBatchCommandsEnabled(true);
}

void WinMain::OpenSettings() {
  HidePicker();
  // If the dialog is rejected, the picker is left as it was.
  picker_.SaveStates();  // the settings dialog reads them
  if (SettingsDialog()->exec() == QDialog::Accepted) RefillPicker();
}

void WinMain::ShowPreference() { PreferenceWindow()->exec(); }

void WinMain::ShowFileInfo() {
  std::string path;
  // Uses the selected row, or row 0 when none is selected; an empty list sends an empty path.
  if (!jobs_->Empty()) path = jobs_->Caption(jobs_->Selected() >= 0 ? jobs_->Selected() : 0);
  FileInfoWindow()->ShowFile(path);
}

void WinMain::dragEnterEvent(QDragEnterEvent* event) {
  // Drags carrying URLs are accepted only while no batch runs.
  if (event->mimeData()->hasUrls() && !batch_->Running()) event->acceptProposedAction();
}

void WinMain::dropEvent(QDropEvent* event) {
  std::vector<std::string> dropped;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) dropped.push_back(url.toLocalFile().toStdString());
  // Only local files count; folders are expanded, and the drop is refused when nothing is left.
  const std::vector<std::string> files = ExpandFolders(dropped);
  if (files.empty()) return;
  event->acceptProposedAction();
  AddPaths(files);
}

}  // namespace quadrel
