/*
 * Builds the preference dialog with fixed pixel geometry and moves values between its controls and
 * the SettingsStore. showEvent loads the stored snapshot folder, size and format boxes, JPEG
 * quality, priority and jobs text each time the dialog appears. Ok writes them all back and
 * accepts, while Cancel rejects without writing anything. Paired check boxes never let both of a
 * pair end up unchecked, and the quality spin box and slider mirror each other. Browse hands the
 * chooser's answer, the settings and the field text to ChooseFolder, which decides the folder
 * shown.
 */
#include "ui/WinPreference.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "app/FolderRules.h"
#include "batch/JobsFromCores.h"
#include "platform/UserProfile.h"
#include "platform/qt/OpenAddress.h"

namespace quadrel {

using namespace settings_key;

// chooseFolder may be empty; Browse then passes an empty choice on to ChooseFolder.
WinPreference::WinPreference(SettingsStore& settings, std::function<std::string()> chooseFolder, QWidget* parent)
    : QDialog(parent), settings_(settings), chooseFolder_(std::move(chooseFolder)) {
  setWindowTitle("Preference");
  setModal(true);
  setFixedSize(480, 390);

  auto* snapshot = new QGroupBox("Snapshot", this);
  snapshot->setGeometry(10, 8, 460, 214);
  (new QLabel("Snapshot folder:", snapshot))->setGeometry(12, 22, 120, 20);
  folder_ = new QLineEdit(snapshot);
  folder_->setObjectName("edtSnapDirectory");
  // Read-only, so the folder changes only through Browse, Default or the next showing.
  folder_->setReadOnly(true);
  folder_->setGeometry(12, 44, 268, 24);
  auto* browse = new QPushButton("&Brows", snapshot);
  browse->setGeometry(288, 44, 76, 24);
  auto* open = new QPushButton("&Open", snapshot);
  open->setGeometry(372, 44, 76, 24);

  (new QLabel("Snapshot size:", snapshot))->setGeometry(12, 78, 120, 20);
  small_ = new QCheckBox("Small Size", snapshot);
  small_->setGeometry(140, 78, 110, 20);
  full_ = new QCheckBox("Full Size", snapshot);
  full_->setGeometry(260, 78, 110, 20);
  (new QLabel("Snapshot format:", snapshot))->setGeometry(12, 104, 120, 20);
  bmp_ = new QCheckBox("BMP", snapshot);
  bmp_->setGeometry(140, 104, 110, 20);
  jpg_ = new QCheckBox("JPG", snapshot);
  jpg_->setGeometry(260, 104, 110, 20);

  (new QLabel("Jpg Compression Quality:", snapshot))->setGeometry(12, 132, 170, 20);
  quality_ = new QSpinBox(snapshot);
  quality_->setGeometry(184, 130, 64, 24);
  quality_->setRange(1, 100);
  quality_->setSingleStep(1);
  // With its line edit read-only, the value moves only by the arrows or by the slider.
  quality_->findChild<QLineEdit*>()->setReadOnly(true);  // the arrows only
  quality_->setToolTip("A higher quality gives a better picture and a larger file (from 1 to 100).");
  qualityBar_ = new QSlider(Qt::Horizontal, snapshot);
  qualityBar_->setGeometry(256, 130, 192, 24);
  qualityBar_->setRange(1, 100);
  qualityBar_->setPageStep(2);
  qualityBar_->setSingleStep(1);
  qualityBar_->setTickInterval(10);
  qualityBar_->setTickPosition(QSlider::TicksBelow);
  auto* note = new QLabel("(The higher the value, the better the image quality.)", snapshot);
  note->setGeometry(12, 164, 436, 20);

  auto* priorityBox = new QGroupBox("Work priority", this);
  priorityBox->setGeometry(10, 232, 460, 64);
  // Button ids run 0 to 3 in the order of names; PriorityIndex returns the checked id, or -1 when
  // no button is checked.
  priority_ = new QButtonGroup(this);
  const char* names[] = {"Idle", "Normal", "Lower", "Lowest"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(names[i], priorityBox);
    radio->setGeometry(16 + i * 110, 26, 100, 24);
    priority_->addButton(radio, i);
  }

  (new QLabel("Jobs at once:", this))->setGeometry(12, 308, 100, 20);
  jobs_ = new QComboBox(this);
  jobs_->setObjectName("cbJobs");
  jobs_->setGeometry(112, 306, 72, 24);
  jobs_->addItem(kAutoJobsText);
  // The list holds "auto" first, then 1 to kMaxAutoJobs; showEvent may append a larger stored
  // number.
  for (int n = 1; n <= kMaxAutoJobs; ++n) jobs_->addItem(QString::number(n));
  const int cores = MachineCores();
  jobs_->setToolTip("How many files a batch converts at the same time; auto converts one per core.");
  // The core count is read once, when the dialog is built, not on each showing.
  auto* jobsNote = new QLabel(QString("(auto: one per core, %1 on this computer)").arg(JobsForCores(cores)), this);
  jobsNote->setGeometry(192, 308, 278, 20);

  default_ = new QPushButton("&Default", this);
  default_->setGeometry(214, 348, 80, 28);
  ok_ = new QPushButton("&Ok", this);
  ok_->setGeometry(302, 348, 80, 28);
  cancel_ = new QPushButton("&Cancel", this);
  cancel_->setGeometry(390, 348, 80, 28);

  connect(browse, &QPushButton::clicked, this, &WinPreference::Browse);
  connect(open, &QPushButton::clicked, this, &WinPreference::OpenFolder);
  connect(default_, &QPushButton::clicked, this, &WinPreference::Default);
  connect(ok_, &QPushButton::clicked, this, &WinPreference::Ok);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Unchecking the only checked box of a pair checks it again, so one size and one format always
  // stay on. For example, unchecking Full while Small is off puts Full back on.
  connect(full_, &QCheckBox::toggled, this, [this] { KeepOneChecked(full_, small_); });
  connect(small_, &QCheckBox::toggled, this, [this] { KeepOneChecked(small_, full_); });
  connect(bmp_, &QCheckBox::toggled, this, [this] { KeepOneChecked(bmp_, jpg_); });
  connect(jpg_, &QCheckBox::toggled, this, &WinPreference::JpgChanged);
  // The slider and spin box feed each other; setValue with an unchanged value emits nothing, so
  // the loop stops after one round.
  connect(qualityBar_, &QSlider::valueChanged, this, [this](int v) {
    if (v >= 1 && v <= 100) quality_->setValue(v);
  });
  connect(quality_, &QSpinBox::valueChanged, this, [this](int v) {
    if (v >= 1 && v <= 100) qualityBar_->setValue(v);
  });
}

void WinPreference::KeepOneChecked(QCheckBox* changed, QCheckBox* other) {
  if (!changed->isChecked() && !other->isChecked()) changed->setChecked(true);
}

// The quality controls are usable only while JPG is checked.
void WinPreference::JpgChanged() {
  KeepOneChecked(jpg_, bmp_);
  quality_->setEnabled(jpg_->isChecked());
  qualityBar_->setEnabled(jpg_->isChecked());
}

int WinPreference::PriorityIndex() const { return priority_->checkedId(); }

void WinPreference::showEvent(QShowEvent* event) {
  setFixedSize(480, 390);
  folder_->setText(QString::fromStdString(RestoreFolder(settings_, kSnapOutPutDir)));
  const TIniFile& ini = settings_.Ini();
  // a box whose key is not 1 keeps its state from the last opening
  const std::pair<QCheckBox*, const char*> boxes[] = {
      {full_, kSnapFullSize}, {small_, kSnapSmallSize}, {bmp_, kSnapBmp}, {jpg_, kSnapJpg}};
  // This loop only ever checks boxes, and a missing key reads as 1, so a fresh settings file turns
  // on all four.
  for (const auto& [box, key] : boxes)
    if (ini.ReadInteger(kSection, key, 1) == 1) box->setChecked(true);
  // The quality controls follow the stored JPG key here, not the box, which may have kept an
  // earlier state.
  const bool jpg = ini.ReadInteger(kSection, kSnapJpg, 1) == 1;
  quality_->setEnabled(jpg);
  qualityBar_->setEnabled(jpg);
  const int quality = settings_.JpgCmp();
  quality_->setValue(quality);
  qualityBar_->setValue(quality);
  // A stored priority with no button (outside 0 to 3) clears the current choice; the group is made
  // non-exclusive for a moment because an exclusive group will not uncheck its checked button.
  if (QAbstractButton* radio = priority_->button(settings_.Priority())) {
    radio->setChecked(true);
  } else if (QAbstractButton* checked = priority_->checkedButton()) {
    priority_->setExclusive(false);
    checked->setChecked(false);
    priority_->setExclusive(true);
  }
  // A stored value that is neither "auto" nor a number of jobs counts as "auto".
  QString jobs = QString::fromStdString(StoredJobsText(settings_));
  if (jobs.isEmpty()) jobs = kAutoJobsText;
  // A stored number above kMaxAutoJobs is added as an item, since setCurrentText only selects
  // existing items.
  if (jobs_->findText(jobs) < 0) jobs_->addItem(jobs);  // a number above the list's own
  jobs_->setCurrentText(jobs);
  QDialog::showEvent(event);
}

void WinPreference::Browse() {
  const std::string chosen = chooseFolder_ ? chooseFolder_() : std::string();
  const BrowseResult result = ChooseFolder(settings_, kSnapOutPutDir, chosen, folder_->text().toStdString());
  folder_->setText(QString::fromStdString(result.folder));
}

void WinPreference::OpenFolder() {
  if (folder_->text().size() <= 2) return;
  // Opens the stored snapshot folder, not the field text; a field of two characters or fewer
  // counts as no folder.
  platform::OpenAddress(settings_.SnapOutPutDir());
}

// Only the controls change here; nothing reaches the settings until Ok. Button 1 is "Normal", and
// the quality goes to 20.
void WinPreference::Default() {
  folder_->setText(QString::fromStdString(platform::DefaultFolder()));
  bmp_->setChecked(true);
  jpg_->setChecked(false);
  full_->setChecked(true);
  small_->setChecked(false);
  priority_->button(1)->setChecked(true);
  jobs_->setCurrentText(kAutoJobsText);
  quality_->setValue(20);
  qualityBar_->setValue(20);
}

void WinPreference::Ok() {
  const QString folder = folder_->text();
  // An empty field is stored as kDefaultFolderText.
  settings_.Ini().WriteString(kSection, "snapOutPutDir",
                              folder.isEmpty() ? std::string(kDefaultFolderText) : folder.toStdString());
  settings_.SetSnapBmp(bmp_->isChecked());
  settings_.SetSnapJpg(jpg_->isChecked());
  settings_.SetSnapFullSize(full_->isChecked());
  settings_.SetSnapSmallSize(small_->isChecked());
  settings_.SetJpgCmp(quality_->value());  // stored only when above 0
  // Stores -1 when showEvent cleared the choice and the user picked none.
  settings_.SetPriority(PriorityIndex());
  StoreJobsText(settings_, jobs_->currentText().toStdString());
  accept();
}

}  // namespace quadrel
