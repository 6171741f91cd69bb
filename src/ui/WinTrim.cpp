/*
 * Lets the user pick the stretch of one job's source file to keep, while a TCustomPlayer plays the
 * file into the preview widget. Begin takes the selected job, or the first one when none is
 * selected, opens its file and loads its marks. The player then reports back through the three
 * callbacks set in the constructor (file opened, position and state), which reset the fields, move
 * the seek bar and rewind at the end. Marks live in marks_ and show both as text and as a
 * RangeSlider on the same pixel scale as the seek bar, converted with BarToTime and TimeToBar. Ok
 * writes marks_'s result into the job record, and every close stops playback first.
 */
#include "ui/WinTrim.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "batch/AddFiles.h"
#include "ui/PlayerSurfaceWidget.h"
#include "ui/RangeSlider.h"

namespace quadrel {
namespace {

const char* const kTimeLabel = "Time:    ";
const char* const kLengthLabel = "Duration:    ";

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The extension of a path with its dot ("" without one).
QString Extension(const QString& path) {
  // A dot counts only after the last '/'. For example, "/a.b/clip" has its dot at 2 and its slash
  // at 4, which gives "".
  const int dot = path.lastIndexOf('.');
  return dot > path.lastIndexOf('/') ? path.mid(dot) : QString();
}

}  // namespace

QString TrimCaption(const std::string& path) {
  const QString p = Text(path);
  // Paths of up to 50 characters are returned as they are, with no "Trim" prefix. A longer path
  // ending ".mp4" gives "Trim   " followed by its first 50 characters and then "...mp4  ".
  if (p.size() <= 50) return p;
  return "Trim   " + p.left(50) + ".." + Extension(p) + "  ";
}

WinTrim::WinTrim(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Trim");
  setModal(true);  // shown modally by Begin as well as by Execute
  setFixedSize(598, 460);
  preview_ = new PlayerSurfaceWidget(this);
  preview_->setObjectName("imgPreview");
  preview_->setGeometry(16, 10, 564, 275);
  seekBar_ = new QSlider(Qt::Horizontal, this);
  seekBar_->setObjectName("trcPreview");
  seekBar_->setGeometry(16, 292, 564, 20);
  seekBar_->setTickPosition(QSlider::NoTicks);
  // The filter tracks left-button drags on the seek bar; see eventFilter.
  seekBar_->installEventFilter(this);
  selection_ = new RangeSlider(this);
  selection_->setObjectName("selection");
  selection_->setGeometry(16, 314, 564, 18);
  selection_->setToolTip("the stretch to keep");

  play_ = new QToolButton(this);
  play_->setToolTip("play");
  play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  play_->setGeometry(16, 340, 28, 24);
  pause_ = new QToolButton(this);
  pause_->setToolTip("pause");
  pause_->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  pause_->setGeometry(48, 340, 28, 24);
  time_ = new QLabel(this);
  time_->setGeometry(100, 344, 200, 18);
  length_ = new QLabel(this);
  length_->setGeometry(330, 344, 250, 18);

  setStart_ = new QPushButton("<- &Set Start", this);
  setStart_->setGeometry(16, 378, 110, 26);
  start_ = new QLineEdit("0", this);
  start_->setReadOnly(true);
  start_->setGeometry(132, 378, 140, 26);
  end_ = new QLineEdit("0", this);
  end_->setReadOnly(true);
  end_->setGeometry(326, 378, 140, 26);
  setEnd_ = new QPushButton("Set &End ->", this);
  setEnd_->setGeometry(470, 378, 110, 26);
  reset_ = new QPushButton("&Reset", this);
  reset_->setGeometry(16, 422, 90, 26);
  ok_ = new QPushButton("Ok", this);
  ok_->setGeometry(394, 422, 90, 26);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(490, 422, 90, 26);

  // Playing re-enables the seek bar, which StateChanged disables at the end of the file.
  connect(play_, &QToolButton::clicked, this, [this] {
    player_.Resume();
    play_->setEnabled(false);
    pause_->setEnabled(true);
    seekBar_->setEnabled(true);
  });
  connect(pause_, &QToolButton::clicked, this, [this] {
    player_.Pause();
    pause_->setEnabled(false);
    play_->setEnabled(true);
  });
  connect(setStart_, &QPushButton::clicked, this, [this] {
    // When marks_ refuses the position, nothing changes. The lower handle takes the seek bar's
    // value, which shares the selection's scale because both maximums come from seekBar_->width().
    if (!marks_.SetStart(player_.Position())) return;
    start_->setText(Text(FormatPlayTime(marks_.Start())));
    selection_->SetRange(seekBar_->value(), selection_->Upper());
  });
  connect(setEnd_, &QPushButton::clicked, this, [this] {
    if (!marks_.SetEnd(player_.Position())) return;
    end_->setText(Text(FormatPlayTime(marks_.End())));
    selection_->SetRange(selection_->Lower(), seekBar_->value());
  });
  connect(reset_, &QPushButton::clicked, this, [this] {
    marks_.Reset();
    // Shows the literal "00:00:00" for the start rather than formatting marks_.Start().
    start_->setText("00:00:00");
    end_->setText(Text(FormatPlayTime(marks_.End())));
    selection_->SetRange(0, selection_->Maximum());
  });
  connect(selection_, &RangeSlider::lowerMoved, this, [this](int value) {
    // Handle drags place the mark from the slider value, scaled by the slider maximum and the
    // file's duration.
    marks_.PlaceStart(BarToTime(value, selection_->Maximum(), marks_.Duration()));
    start_->setText(Text(FormatPlayTime(marks_.Start())));
  });
  connect(selection_, &RangeSlider::upperMoved, this, [this](int value) {
    marks_.PlaceEnd(BarToTime(value, selection_->Maximum(), marks_.Duration()));
    end_->setText(Text(FormatPlayTime(marks_.End())));
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    // StoreOk runs before accept, so stored_ is already set when Execute's exec returns.
    StoreOk();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The libraries are loaded once here, and Begin tries again if this failed.
  if (!player_.LibrariesLoaded()) player_.LoadLibraries(MediaLibraryFolder());
  // The callbacks capture this, and the destructor clears them before stopping.
  player_.SetOnFileOpen([this](TCustomPlayer*, int64_t d, int, int, int& sw, int& sh) { FileOpened(d, sw, sh); });
  player_.SetOnPosition([this](TCustomPlayer*, int64_t pts) { PositionChanged(pts); });
  player_.SetOnState([this](TCustomPlayer*, TPlayState state) { StateChanged(state); });
}

WinTrim::~WinTrim() {
  // Clearing the callbacks first keeps anything Stop reports from reaching this dialog's handlers
  // while it is being destroyed.
  player_.SetOnFileOpen(nullptr);
  player_.SetOnPosition(nullptr);
  player_.SetOnState(nullptr);
  player_.Stop(true);
}

QString WinTrim::StartText() const { return start_->text(); }
QString WinTrim::EndText() const { return end_->text(); }
QString WinTrim::TimeText() const { return time_->text(); }
QString WinTrim::LengthText() const { return length_->text(); }

bool WinTrim::Execute(JobList& jobs) {
  Begin(jobs);
  // exec blocks until the dialog closes. stored_ is true only when Ok stored a trim.
  exec();
  return stored_;
}

void WinTrim::Begin(JobList& jobs) {
  jobs_ = &jobs;
  // Reset on every call, so an earlier Ok or drag does not carry over.
  stored_ = false;
  dragging_ = false;
  time_->clear();
  length_->clear();
  // Shown before any file opens, so every early return below still leaves the dialog up, just
  // empty.
  show();
  row_ = jobs.Selected();
  // With no selection, the first job is selected in the list as well.
  if (row_ < 0 && !jobs.Empty()) {
    jobs.Select(0);
    row_ = 0;
  }
  // Until a file opens nothing is known, and "Ok" then stores no trim.
  marks_.Forget();
  // Without jobs, libraries or an openable file, the dialog stays with its marks forgotten.
  if (row_ < 0) return;
  if (!player_.LibrariesLoaded() && !player_.LoadLibraries(MediaLibraryFolder())) return;
  const TlvFilesRecord& job = jobs.Record(row_);
  if (!player_.Open(job.SourceFile, preview_, false)) return;
  setWindowTitle(TrimCaption(job.SourceFile));
  marks_.LoadFrom(job);
  // After a successful open, the buttons are set as for playback in progress.
  play_->setEnabled(false);
  pause_->setEnabled(true);
  ShowMarks();
}

void WinTrim::ShowMarks() {
  start_->setText(Text(FormatPlayTime(marks_.Start())));
  end_->setText(Text(FormatPlayTime(marks_.End())));
  // Both handles are placed on the selection's own maximum from the marks' times.
  const int m = selection_->Maximum();
  selection_->SetRange(static_cast<int>(TimeToBar(marks_.Start(), marks_.Duration(), m)),
                       static_cast<int>(TimeToBar(marks_.End(), marks_.Duration(), m)));
}

void WinTrim::StoreOk() {
  // Guards against a missing list, no row, or a row gone since Begin.
  if (!jobs_ || row_ < 0 || row_ >= jobs_->Count()) return;
  const TrimResult r = marks_.Result();
  TlvFilesRecord& job = jobs_->Record(row_);
  job.TrimStart = r.TrimStart;
  job.TrimDuration = r.TrimDuration;
  // The trimmed length is set only when the result carries one.
  if (r.TrimmedLength) jobs_->SetTrimmedLength(row_, *r.TrimmedLength);
  stored_ = true;
}

void WinTrim::done(int result) {
  // However the dialog closes, its playback ends first.
  player_.Stop(true);
  QDialog::done(result);
}

void WinTrim::FileOpened(int64_t duration, int& screenWidth, int& screenHeight) {
  marks_.FileOpened(duration);
  start_->setText("0");
  end_->setText("0");
  length_->setText(kLengthLabel + Text(FormatPlayTime(duration)));
  time_->setText("0.0");
  // Passes the preview's size back to the player through the reference arguments.
  screenWidth = preview_->width();
  screenHeight = preview_->height();
  // One seek step per pixel, so a bar 564 wide runs 0..564. The selection gets the same maximum,
  // so values pass between the two unchanged.
  seekBar_->setRange(0, seekBar_->width());
  // A file without a positive duration leaves the seek bar disabled.
  seekBar_->setEnabled(duration > 0);
  seekBar_->setValue(0);
  selection_->SetMaximum(seekBar_->width());
  selection_->SetRange(0, 0);
}

void WinTrim::PositionChanged(int64_t pts) {
  // Positions that arrive while the dialog is hidden are dropped.
  if (!isVisible()) return;
  time_->setText(kTimeLabel + Text(FormatPlayTime(pts)));
  // While the user drags, playback does not move the bar.
  if (!dragging_) seekBar_->setValue(static_cast<int>(TimeToBar(pts, marks_.Duration(), seekBar_->maximum())));
}

void WinTrim::StateChanged(TPlayState state) {
  // Only the end of playback is handled: it rewinds to 0, pauses, and resets the buttons, the
  // selection and the texts.
  if (state != psEnd || !isVisible()) return;
  seekBar_->setValue(0);
  player_.Seek({sfAny}, false, 0);
  player_.Pause();
  play_->setEnabled(true);
  pause_->setEnabled(false);
  selection_->SetRange(0, 0);
  seekBar_->setEnabled(false);
  time_->setText("00:00:00");
  // The length text is reset without its "Duration:" label.
  length_->setText("00:00:00");
}

bool WinTrim::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress;
  // Only left-button presses and releases on the seek bar matter here.
  if (watched == seekBar_ && (press || event->type() == QEvent::MouseButtonRelease)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (press && mouse->button() == Qt::LeftButton) {
      dragging_ = true;
    } else if (!press && mouse->button() == Qt::LeftButton && dragging_) {
      // Seeks only when the button is released inside the bar and both the bar's maximum and the
      // duration are positive. A release outside the bar seeks nowhere.
      if (seekBar_->rect().contains(mouse->position().toPoint()) && seekBar_->maximum() > 0 &&
          marks_.Duration() > 0) {
        player_.Seek({}, false, BarToTime(seekBar_->value(), seekBar_->maximum(), marks_.Duration()));
      }
      // Positions from before the seek would pull the bar back: the bar follows
      // playback again a moment later.
      QTimer::singleShot(300, this, [this] { dragging_ = false; });
    }
  }
  // No event is swallowed, so the slider still moves itself as usual.
  return QDialog::eventFilter(watched, event);
}

}  // namespace quadrel
