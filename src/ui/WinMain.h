#pragma once
// The main window: menu bar, toolbar, job list, preview pane, output settings
// (format picker and output folder) and a second Start button. Creating it
// builds TGlobalObject and applies the stored skin; every real showing restores
// the stored folders, format, volume and mute state; closing asks first and then
// shuts the parts down in order. Commands go to the job list, the batch
// controller and the secondary windows; the editing dialogs and the preview
// player are reached through the std::function members below.
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ExitSequence.h"
#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "catalogue/FormatPicker.h"
#include "ui/MainMenu.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace quadrel {

class BatchController;
class FormatPickerList;
class JobList;
class JobListKeeper;
class JobListView;
class TFFmpegEngine;
class WinAbout;
class WinDirectory;
class WinFileInfo;
class WinPreference;
class WinProgress;
class WinSettings;
class WinTrim;
class PreviewPane;

class WinMain final : public QMainWindow {
  Q_OBJECT
 public:
  explicit WinMain(QWidget* parent = nullptr);
  ~WinMain() override;

  const TGlobalObject& Global() const { return *global_; }
  SettingsStore& Settings() { return *settings_; }
  const TMainActions& Actions() const { return actions_; }
  TFormatPicker& Picker() { return picker_; }
  JobList& Jobs() { return *jobs_; }
  BatchController& Batch() { return *batch_; }
  TFFmpegEngine& Engine() { return *engine_; }

  // Connection points for the preview pane and the editing dialogs; each does
  // nothing while unset.
  std::function<void()> StopPreview;         // before Remove, Clear, Start, editing and exit
  std::function<void()> OnCrop;              // "&Crop" (menu and pop-up)
  std::function<void()> OnTrim;              // "&Trim"
  std::function<void()> OnEffects;           // "&Video Effect && Water Mark"
  std::function<void(int row)> OnPlayRow;    // double click on a row

  // What Add, Add Folder and Browse ask the user; tests answer instead of the dialogs.
  void SetFileChooser(std::function<QStringList()> chooser) { chooseFiles_ = std::move(chooser); }
  void SetSourceFolderChooser(std::function<std::string()> chooser) { chooseSourceFolder_ = std::move(chooser); }
  void SetFolderChooser(std::function<std::string()> chooser) { chooseFolder_ = std::move(chooser); }
  // Where the Add and Add Folder dialogs open: the folder the last of them took
  // files from in this session, else the user's home folder.
  std::string SourceStartFolder() const;

  // Widgets that later parts fill.
  JobListView* JobListWidget() const { return jobList_; }
  QWidget* PreviewArea() const;
  PreviewPane& Preview() const { return *preview_; }
  QPlainTextEdit* Log() const { return log_; }
  WinProgress* ProgressWindow() const { return progress_; }
  WinSettings* SettingsDialog();
  WinPreference* PreferenceWindow();
  WinDirectory* FolderPicker();
  WinFileInfo* FileInfoWindow();

  // Commands.
  void AddCommand();
  void AddFolderCommand();  // a folder's media files, through its sub-folders
  void AddPaths(const std::vector<std::string>& paths);
  void RemoveCommand();
  void ClearCommand();
  void StartCommand();
  void OpenSettings();
  void ShowPreference();
  void ShowFileInfo();
  void ShowAbout();
  void BrowseOutputFolder();
  void OpenOutputFolder();
  // Skin command: hides, applies, checks, shows again and stores the index.
  void ChooseSkin(int index);

  // Format picker commands.
  void FormatFieldClicked();
  void ArrowClicked();
  bool PickerShown() const;
  QString FormatFieldText() const;
  QString FolderFieldText() const;
  int VolumeValue() const;
  bool MuteChecked() const;
  // How many times the showing steps ran (a restore from the task bar does not run them).
  int ShowingCount() const { return showings_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildLayout();
  void ConnectCommands();
  // The preview pane, the editing dialogs and the progress window's snapshot.
  void ConnectPreviewAndEditing();
  // After a confirmed Add that the preview's Play asked for, plays.
  void PlayAfterAddIfAsked();
  // The progress window's snapshot: the last converted picture and the picture shown.
  void SnapshotOfConversion();
  void RunShowingSteps();
  void ShowPicker(bool moveCursor, bool resize);
  void HidePicker();
  void PlacePicker();
  void RefillPicker();
  bool HasSelectedRow() const;
  void RunEditCommand(const std::function<void()>& command);
  void SetBatchCommandsEnabled(bool enabled);
  std::string ChooseFolderWithPicker();
  // The final event of a batch. After a cancel, every job that did not finish
  // loses what it wrote (whole conversions stay) and the ones the cancel stopped
  // show "interrupted"; the batch commands come back.
  void BatchIdle();

  std::unique_ptr<TGlobalObject> global_;
  std::unique_ptr<SettingsStore> settings_;
  TIniFile formatFile_;
  TFormatPicker picker_;
  // Declared in this order so the batch goes before the list and the engine.
  std::unique_ptr<TFFmpegEngine> engine_;
  std::unique_ptr<JobList> jobs_;
  // Saves every change of the list in the config folder; declared before the
  // batch controller so it outlives it (a controller going away still reports).
  std::unique_ptr<JobListKeeper> keeper_;
  std::unique_ptr<BatchController> batch_;
  TMainActions actions_;
  std::function<QStringList()> chooseFiles_;
  std::function<std::string()> chooseSourceFolder_;
  std::function<std::string()> chooseFolder_;
  std::string sourceFolder_;  // where the last Add or Add Folder took files from
  bool closing_ = false;
  bool showingDue_ = true;  // the next showing runs the showing steps
  int showings_ = 0;

  JobListView* jobList_ = nullptr;
  QGroupBox* previewGroup_ = nullptr;
  PreviewPane* preview_ = nullptr;
  WinTrim* trim_ = nullptr;  // made at the first Trim and kept
  QLineEdit* formatField_ = nullptr;
  QToolButton* arrow_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QLineEdit* folderField_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* open_ = nullptr;
  std::vector<QToolButton*> batchButtons_;  // Add, Remove, Clear, Start: off while a batch runs
  QToolButton* bigStart_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  FormatPickerList* pickerList_ = nullptr;
  WinAbout* about_ = nullptr;
  WinProgress* progress_ = nullptr;
  WinSettings* settingsDialog_ = nullptr;
  WinPreference* preference_ = nullptr;
  WinDirectory* directory_ = nullptr;
  WinFileInfo* fileInfo_ = nullptr;
};

}  // namespace quadrel
