#pragma once
// The main window: menu bar, toolbar, job list, preview pane, output settings
// (format picker and output folder) and a second Start button. Creating it
// builds TGlobalObject and applies the stored skin; every showing restores the
// stored folders, format, volume and mute state; closing asks first and then
// shuts the parts down in order.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/ExitSequence.h"
#include "app/GlobalObject.h"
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
class QTreeView;

namespace quadrel {

class FormatPickerList;
class WinAbout;

class WinMain final : public QMainWindow {
  Q_OBJECT
 public:
  explicit WinMain(QWidget* parent = nullptr);
  ~WinMain() override;

  const TGlobalObject& Global() const { return *global_; }
  SettingsStore& Settings() { return *settings_; }
  const TMainActions& Actions() const { return actions_; }
  TFormatPicker& Picker() { return picker_; }

  // The steps that the engine, the player and the batch add to the shut-down
  // sequence (saving the picker's states and releasing the record are the window's own).
  void SetShutdownSteps(TShutdownSteps steps) { shutdown_ = std::move(steps); }
  // Tells the menus whether the job list has a selected row.
  void SetSelectionQuery(std::function<bool()> hasSelectedRow) { hasSelectedRow_ = std::move(hasSelectedRow); }

  // Widgets that later parts fill.
  QTreeView* JobList() const { return jobList_; }
  QWidget* PreviewArea() const { return previewArea_; }
  QPlainTextEdit* Log() const { return log_; }

  // Format picker commands.
  void FormatFieldClicked();
  void ArrowClicked();
  bool PickerShown() const;
  QString FormatFieldText() const;
  QString FolderFieldText() const;
  int VolumeValue() const;
  bool MuteChecked() const;

  // Skin command: hides, applies, checks, shows again and stores the index.
  void ChooseSkin(int index);
  void ShowAbout();
  void BrowseOutputFolder();
  void OpenOutputFolder();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void ConnectCommands();
  void ShowPicker(bool moveCursor, bool resize);
  void HidePicker();
  void PlacePicker();

  std::unique_ptr<TGlobalObject> global_;
  std::unique_ptr<SettingsStore> settings_;
  TFormatPicker picker_;
  TMainActions actions_;
  TShutdownSteps shutdown_;
  std::function<bool()> hasSelectedRow_;
  bool closing_ = false;

  QTreeView* jobList_ = nullptr;
  QGroupBox* previewGroup_ = nullptr;
  QWidget* previewArea_ = nullptr;
  QSlider* position_ = nullptr;
  QLabel* timeNow_ = nullptr;
  QLabel* timeTotal_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* pause_ = nullptr;
  QToolButton* stop_ = nullptr;
  QToolButton* capture_ = nullptr;
  QCheckBox* mute_ = nullptr;
  QSlider* volume_ = nullptr;
  QLineEdit* formatField_ = nullptr;
  QToolButton* arrow_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QLineEdit* folderField_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* open_ = nullptr;
  QToolButton* bigStart_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  FormatPickerList* pickerList_ = nullptr;
  WinAbout* about_ = nullptr;
};

}  // namespace quadrel
