/*
 * Main window: a toolbar of big buttons, the job list, a preview pane, output format and folder
 * fields, and a start button, all wired to menu actions and to callbacks. The startup object
 * supplies the settings file and format file. The engine, job list and settings are handed to the
 * batch controller, and a keeper restores the last list and records each job's outcome.
 * RunShowingSteps runs once per showing made by the program, not on a restore from minimise;
 * hideEvent arms showingDue_ for this. The format picker is a hidden list placed above the format
 * field and opened or closed by clicks, which an application-wide event filter intercepts.
 * closeEvent runs the shutdown steps once, then latches closing_.
 */
#include "ui/WinMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <filesystem>

#include "app/ApplicationTitle.h"
#include "app/FolderRules.h"
#include "app/MainWindowShow.h"
#include "app/Startup.h"
#include "batch/BatchController.h"
#include "batch/JobList.h"
#include "batch/JobListKeeper.h"
#include "edit/EngineCustomHook.h"
#include "engine/FFmpegEngine.h"
#include "platform/qt/OpenAddress.h"
#include "ui/FlatButton.h"
#include "ui/FormatPickerList.h"
#include "ui/JobListView.h"
#include "ui/MediaFiles.h"
#include "ui/PreviewPane.h"
#include "ui/Skins.h"
#include "ui/WinAbout.h"
#include "ui/WinDirectory.h"
#include "ui/WinFileInfo.h"
#include "ui/WinPreference.h"
#include "ui/WinProgress.h"
#include "ui/WinSettings.h"

namespace quadrel {
namespace {

// The window gets this fixed size again at every showing.
constexpr int kWindowWidth = 786;
constexpr int kWindowHeight = 480;
const char* const kFieldStyle = "QLineEdit { background: rgb(246,247,248); }";

// Builds a 70×52 button with the caption under its icon, on the top row at x. Callers add 72 each
// time, leaving a 2-pixel gap: Add sits at 4, Remove at 76, and Exit at 4 + 6×72 = 436.
QToolButton* BigButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap icon, int x) {
  QToolButton* button = FlatButton(parent, icon, QRect(x, 2, 70, 52));
  button->setText(caption);
  button->setIconSize(QSize(24, 24));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setStyleSheet("QToolButton { padding: 1px; }");
  return button;
}


}  // namespace

WinMain::WinMain(QWidget* parent)
    : QMainWindow(parent),
      global_(std::make_unique<TGlobalObject>(StartApplicationCore())),
      settings_(std::make_unique<SettingsStore>(global_->SettingsFile())),
      formatFile_(global_->FormatFile()),
      picker_(*settings_, TFormatPicker::Owner::MainWindow),
      engine_(std::make_unique<TFFmpegEngine>()),
      jobs_(std::make_unique<JobList>()),
      batch_(std::make_unique<BatchController>(*engine_, *jobs_, *settings_, global_->FormatFile())) {
  QApplication::setApplicationName(QString::fromStdString(global_->ProductTitle()));
  // The actions come first, because BuildLayout and ConnectCommands connect buttons and handlers
  // to them.
  actions_ = BuildMainMenus(*this);
  // Jobs with effects get the frame hook, exactly as quadrel-cli convert does.
  batch_->SetHookHandler(EngineCustomHook());
  batch_->SetPreviewEnabled(true);
  // Before a batch starts, preview playback is stopped, if a stopper has been set.
  batch_->OnBeforeStart = [this] {
    if (StopPreview) StopPreview();
  };
  batch_->OnBatchIdle = [this] { BatchIdle(); };
  // The file and folder choosers are kept as callables and open at the folder SourceStartFolder
  // gives.
  chooseFiles_ = [this] {
    return QFileDialog::getOpenFileNames(this, "Add", QString::fromStdString(SourceStartFolder()),
                                         AddFilesDialogFilter());
  };
  chooseSourceFolder_ = [this] {
    return QFileDialog::getExistingDirectory(this, "Add Folder", QString::fromStdString(SourceStartFolder()))
        .toStdString();
  };
  chooseFolder_ = [this] { return ChooseFolderWithPicker(); };
  BuildLayout();
  ConnectCommands();
  ConnectPreviewAndEditing();
  // The list of the last run comes back, and every change is saved from now on.
  keeper_ = std::make_unique<JobListKeeper>(
      *jobs_, ListFileIn(std::filesystem::path(global_->SettingsFile()).parent_path().string()));
  // Restore runs after BuildLayout, so the list view already exists when the saved rows come back.
  keeper_->Restore();
  // Each finished job's verdict and output are recorded per row by the keeper. The list's progress
  // hint below reads back that verdict's text.
  batch_->OnJobOutcome = [this](int row, const JobVerdict& verdict, const std::string& output) {
    keeper_->SetResult(row, verdict, output);
  };
  jobList_->Model().ProgressHint = [this](int row) { return VerdictText(keeper_->Result(row)); };
  ApplySkin(settings_->SkinIndex());  // any other value keeps the built-in look
  setAcceptDrops(true);
  // Installed on the whole application, so presses anywhere and application deactivation reach
  // eventFilter, and the picker can close on them.
  qApp->installEventFilter(this);
}

WinMain::~WinMain() {
  if (qApp) qApp->removeEventFilter(this);
  // The list view and the secondary windows refer to the list, the batch and
  // the settings, which go before the child widgets would.
  delete jobList_;
  // These are deleted here, before batch_ and the settings they refer to go. The member objects
  // are destroyed only after this body has run.
  delete progress_;
  delete settingsDialog_;
  delete preference_;
  delete directory_;
  delete fileInfo_;
  delete pickerList_;
  batch_.reset();
}

void WinMain::BuildLayout() {
  auto* central = new QWidget(this);
  setCentralWidget(central);

  int x = 4;
  QToolButton* add = BigButton(central, "&Add", QStyle::SP_FileDialogNewFolder, x);
  QToolButton* remove = BigButton(central, "&Remove", QStyle::SP_TrashIcon, x += 72);
  QToolButton* clear = BigButton(central, "&Clear", QStyle::SP_DialogResetButton, x += 72);
  QToolButton* edit = BigButton(central, "&Edit", QStyle::SP_FileDialogDetailedView, x += 72);
  QToolButton* settings = BigButton(central, "&Settings", QStyle::SP_FileDialogInfoView, x += 72);
  QToolButton* start = BigButton(central, "&Start", QStyle::SP_MediaPlay, x += 72);
  QToolButton* exit = BigButton(central, "&Exit", QStyle::SP_DialogCloseButton, x += 72);
  // Add, Remove, Clear and Start are grouped here; Edit, Settings and Exit are not.
  batchButtons_ = {add, remove, clear, start};
  connect(add, &QToolButton::clicked, actions_.add, &QAction::trigger);
  connect(remove, &QToolButton::clicked, actions_.remove, &QAction::trigger);
  connect(clear, &QToolButton::clicked, actions_.clear, &QAction::trigger);
  // The popup menu opens just below the Edit button, with its items enabled by whether a row is
  // selected.
  connect(edit, &QToolButton::clicked, this, [this, edit] {
    EnablePopupMenu(actions_, HasSelectedRow());
    actions_.popupMenu->popup(edit->mapToGlobal(QPoint(0, edit->height())));
  });
  connect(start, &QToolButton::clicked, actions_.start, &QAction::trigger);
  connect(exit, &QToolButton::clicked, this, &QWidget::close);

  jobList_ = new JobListView(*jobs_, central);
  jobList_->setObjectName("lvFiles");
  jobList_->setGeometry(4, 60, 484, 277);
  // A double-clicked row is played only when OnPlayRow has been set.
  connect(jobList_, &JobListView::rowDoubleClicked, this, [this](int row) {
    if (OnPlayRow) OnPlayRow(row);
  });
  connect(jobList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    EnablePopupMenu(actions_, HasSelectedRow());
    actions_.popupMenu->popup(jobList_->viewport()->mapToGlobal(at));
  });

  previewGroup_ = new QGroupBox(central);
  previewGroup_->setGeometry(494, 54, 268, 283);
  preview_ = new PreviewPane(*settings_, previewGroup_);
  preview_->setObjectName("previewArea");
  preview_->move(6, 12);

  auto* output = new QGroupBox(central);
  output->setGeometry(4, 340, 600, 92);
  auto* formatLabel = new QLabel("Output Format:", output);
  formatLabel->setGeometry(8, 14, 100, 22);
  formatField_ = new QLineEdit(output);
  formatField_->setObjectName("formatField");
  formatField_->setGeometry(110, 14, 370, 24);
  formatField_->setReadOnly(true);
  formatField_->setFocusPolicy(Qt::NoFocus);  // never shows a caret
  formatField_->setStyleSheet(kFieldStyle);
  arrow_ = new QToolButton(output);
  arrow_->setText(QString::fromUtf8("\u25BE"));  // a small down-pointing triangle
  arrow_->setGeometry(480, 14, 22, 24);
  settingsButton_ = new QPushButton("Settings", output);
  settingsButton_->setGeometry(510, 14, 82, 24);
  auto* folderLabel = new QLabel("Output Directory:", output);
  folderLabel->setGeometry(8, 52, 102, 22);
  folderField_ = new QLineEdit(output);
  folderField_->setGeometry(110, 52, 300, 24);
  folderField_->setReadOnly(true);
  folderField_->setStyleSheet(kFieldStyle);
  browse_ = new QPushButton("Brows", output);
  browse_->setGeometry(418, 52, 82, 24);
  open_ = new QPushButton("Open", output);
  open_->setGeometry(510, 52, 82, 24);

  bigStart_ = new QToolButton(central);
  bigStart_->setText("&Start");
  bigStart_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  bigStart_->setIconSize(QSize(32, 32));
  bigStart_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bigStart_->setGeometry(640, 352, 110, 72);
  connect(bigStart_, &QToolButton::clicked, actions_.start, &QAction::trigger);

  log_ = new QPlainTextEdit(central);
  log_->setObjectName("memoLog");
  log_->hide();

  // The picker list belongs to the central widget and stays hidden until ShowPicker. PlacePicker
  // gives it its geometry.
  pickerList_ = new FormatPickerList(picker_, central);
  pickerList_->hide();
  // Choosing an entry copies the picker's text into the field and closes the list.
  connect(pickerList_, &FormatPickerList::entryChosen, this, [this] {
    formatField_->setText(QString::fromStdString(picker_.FieldText()));
    HidePicker();
  });
  // The field's own events also pass through eventFilter, which turns presses into opening or
  // closing the picker instead of placing a caret.
  formatField_->installEventFilter(this);
  connect(arrow_, &QToolButton::clicked, this, &WinMain::ArrowClicked);
  connect(settingsButton_, &QPushButton::clicked, this, &WinMain::OpenSettings);
  connect(settings, &QToolButton::clicked, this, &WinMain::OpenSettings);
  connect(browse_, &QPushButton::clicked, this, &WinMain::BrowseOutputFolder);
  connect(open_, &QPushButton::clicked, this, &WinMain::OpenOutputFolder);
  // The folder is saved only while the window is visible. RunShowingSteps also blocks signals
  // while it fills the field, so restoring the field does not write the folder back.
  connect(folderField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (isVisible()) settings_->SetOutPutDir(text.toStdString());
  });
}

void WinMain::ConnectCommands() {
  connect(actions_.exit, &QAction::triggered, this, &QWidget::close);
  // Each menu item and its popup twin share one handler.
  for (QAction* a : {actions_.add, actions_.popupAdd}) connect(a, &QAction::triggered, this, &WinMain::AddCommand);
  for (QAction* a : {actions_.addFolder, actions_.popupAddFolder})
    connect(a, &QAction::triggered, this, &WinMain::AddFolderCommand);
  for (QAction* a : {actions_.remove, actions_.popupRemove})
    connect(a, &QAction::triggered, this, &WinMain::RemoveCommand);
  for (QAction* a : {actions_.clear, actions_.popupClear}) connect(a, &QAction::triggered, this, &WinMain::ClearCommand);
  for (QAction* a : {actions_.start, actions_.popupStart}) connect(a, &QAction::triggered, this, &WinMain::StartCommand);
  for (QAction* a : {actions_.crop, actions_.popupCrop})
    connect(a, &QAction::triggered, this, [this] { RunEditCommand(OnCrop); });
  for (QAction* a : {actions_.trim, actions_.popupTrim})
    connect(a, &QAction::triggered, this, [this] { RunEditCommand(OnTrim); });
  for (QAction* a : {actions_.effects, actions_.popupEffects})
    connect(a, &QAction::triggered, this, [this] { RunEditCommand(OnEffects); });
  connect(actions_.checkAll, &QAction::triggered, this, [this] { jobs_->CheckAll(); });
  connect(actions_.uncheckAll, &QAction::triggered, this, [this] { jobs_->UncheckAll(); });
  connect(actions_.reverseCheck, &QAction::triggered, this, [this] { jobs_->ReverseCheck(); });
  connect(actions_.check, &QAction::triggered, this, [this] { jobs_->Check(); });
  connect(actions_.uncheck, &QAction::triggered, this, [this] { jobs_->Uncheck(); });
  connect(actions_.preference, &QAction::triggered, this, &WinMain::ShowPreference);
  connect(actions_.popupVideoInfo, &QAction::triggered, this, &WinMain::ShowFileInfo);
  connect(actions_.editMenu, &QMenu::aboutToShow, this, [this] { EnableEditMenu(actions_, HasSelectedRow()); });
  // Each time the skin menu opens, the checked mark is set on the item whose data equals the
  // stored skin index.
  connect(actions_.skinMenu, &QMenu::aboutToShow, this, [this] {
    const int stored = settings_->SkinIndex();
    for (QAction* skin : actions_.skins) skin->setChecked(skin->data().toInt() == stored);
  });
  for (QAction* skin : actions_.skins) {
    connect(skin, &QAction::triggered, this, [this, skin] { ChooseSkin(skin->data().toInt()); });
  }
  connect(actions_.help, &QAction::triggered, this, [this] { platform::OpenAddress(global_->HelpAddress()); });
  connect(actions_.webSite, &QAction::triggered, this, [this] { platform::OpenAddress(global_->WebSiteAddress()); });
  connect(actions_.support, &QAction::triggered, this, [] { platform::OpenAddress(kSupportAddress); });
  connect(actions_.about, &QAction::triggered, this, &WinMain::ShowAbout);
}

void WinMain::RunShowingSteps() {
  const TShownSettings shown = RestoreShownSettings(*settings_, *global_);
  // Signals are blocked so that filling the field is not taken as a user change and saved.
  folderField_->blockSignals(true);
  folderField_->setText(QString::fromStdString(shown.outputFolder));
  folderField_->blockSignals(false);
  setWindowTitle(QString::fromStdString(shown.caption));
  preview_->Restore();
  preview_->SetPlayAfterAdd(false);
  RefillPicker();
  setFixedSize(kWindowWidth, kWindowHeight);
  // Moves the window so its centre lies on the centre of the screen's available area.
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  ++showings_;
}

void WinMain::showEvent(QShowEvent* event) {
  // A restore from the task bar is no new showing: the picker keeps its open
  // categories and the window its place.
  if (showingDue_) {
    showingDue_ = false;
    RunShowingSteps();
  }
  QMainWindow::showEvent(event);
}

void WinMain::hideEvent(QHideEvent* event) {
  // A spontaneous hide comes from the window system, as with minimising. Only a hide by the
  // program makes the next show a new showing.
  if (!event->spontaneous()) showingDue_ = true;  // hidden by the program, not minimised
  QMainWindow::hideEvent(event);
}

void WinMain::closeEvent(QCloseEvent* event) {
  // Once shutdown has run, a later close is accepted without asking again.
  if (closing_) {
    event->accept();
    return;
  }
  TShutdownSteps steps;
  steps.saveCategoryStates = [this] { picker_.SaveStates(); };
  steps.detachEngineEvents = [this] {
    // A running batch is cancelled first, as its Cancel button would.
    if (batch_->Running()) {
      if (progress_ && progress_->isVisible()) progress_->reject();
      else batch_->Cancel();
    }
    batch_->SetHookHandler(nullptr);
    batch_->SetPreviewEnabled(false);
  };
  steps.stopEngine = [this] { engine_->Stop(true); };
  steps.closePreviewPlayer = [this] {
    if (StopPreview) StopPreview();
  };
  steps.releaseGlobal = [this] {
    if (about_) about_->hide();
  };
  // When ConfirmAndShutDown returns false, the close is refused and the window stays open.
  if (!ConfirmAndShutDown(steps)) {
    event->ignore();
    return;
  }
  closing_ = true;
  event->accept();
}

bool WinMain::PickerShown() const { return pickerList_->isVisible(); }
QString WinMain::FormatFieldText() const { return formatField_->text(); }
QString WinMain::FolderFieldText() const { return folderField_->text(); }
int WinMain::VolumeValue() const { return preview_->VolumeSlider().value(); }
bool WinMain::MuteChecked() const { return preview_->MuteBox().isChecked(); }

// The picker's height comes from the picker, capped at kMainPickerMaxHeight. Its bottom sits 1
// pixel above the field, clamped at y 0, and its width runs from the field's left edge to the
// arrow's right edge. Example: the field starts at x 4+110 = 114, y 340+14 = 354, and the arrow's
// right edge is at 4+480+22 = 506. The width is then 392, and a height of 200 gives y 354−200−1 =
// 153.
void WinMain::PlacePicker() {
  const int height = picker_.ListHeight(kMainPickerMaxHeight);
  const QPoint fieldTop = formatField_->mapTo(centralWidget(), QPoint(0, 0));
  const int width = arrow_->mapTo(centralWidget(), QPoint(arrow_->width(), 0)).x() - fieldTop.x();
  pickerList_->setGeometry(fieldTop.x(), std::max(0, fieldTop.y() - height - 1), width, height);
}

void WinMain::ShowPicker(bool moveCursor, bool resize) {
  pickerList_->Reselect();
  formatField_->setText(QString::fromStdString(picker_.FieldText()));
  // The list is placed again when asked, or when it is shorter than one row, as it is before its
  // first placing.
  if (resize || pickerList_->height() < kPickerRowHeight) PlacePicker();
  pickerList_->show();
  pickerList_->raise();
  pickerList_->setFocus();
  // Only a click on the field moves the mouse pointer onto the selected row; the arrow button
  // leaves it where it is.
  if (moveCursor) {
    const QRect row = pickerList_->SelectedRowRect();
    if (row.isValid()) QCursor::setPos(pickerList_->viewport()->mapToGlobal(row.center()));
  }
}

void WinMain::HidePicker() { pickerList_->hide(); }

void WinMain::FormatFieldClicked() {
  if (PickerShown()) HidePicker();
  else ShowPicker(true, true);
}

void WinMain::ArrowClicked() {
  if (PickerShown()) HidePicker();
  else ShowPicker(false, true);
}

bool WinMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == formatField_) {
    if (event->type() == QEvent::MouseButtonPress) {
      FormatFieldClicked();
      // Returning true swallows the press, so the read-only field never takes it.
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      // A double click only opens the list, keeping its last geometry, and never closes it.
      if (!PickerShown()) ShowPicker(false, false);
      return true;
    }
  }
  if (event->type() == QEvent::ApplicationDeactivate && PickerShown()) HidePicker();
  if (event->type() == QEvent::MouseButtonPress && PickerShown()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool onPicker = widget && (widget == pickerList_ || pickerList_->isAncestorOf(widget) ||
                                     widget == arrow_ || widget == formatField_);
    // A left press outside the list, the arrow and the field closes the picker. The arrow and the
    // field are left out because their own handlers toggle the list; hiding it here first would
    // make them open it again.
    if (mouse->button() == Qt::LeftButton && widget && !onPicker) HidePicker();
  }
  // Every event, whether handled above or not, is passed on to the base class.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quadrel
