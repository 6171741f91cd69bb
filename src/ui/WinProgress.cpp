/*
 * Shows a modal window for a running batch. Run stores the controller and blocks in exec;
 * showEvent resets the labels and starts the batch once the window's event loop runs, handing this
 * window to Begin. BatchStarted, ShowProgress, JobEnded and BatchEnded then take the batch's
 * events: one job at a time is followed in the labels and bar, while the job list shows every job.
 * A 100 ms timer copies the controller's preview bitmap into the picture box. Cancel goes through
 * reject, which asks the batch to stop and leaves closing to BatchEnded.
 */
#include "ui/WinProgress.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "ui/WinProgressJobs.h"

namespace quadrel {

namespace {
const QColor kPreviewBack(166, 202, 240);
}  // namespace

// The converted picture, scaled to fit its box and centred.
class PreviewBox final : public QWidget {
 public:
  using QWidget::QWidget;
  void Clear() {
    picture_ = QImage();
    update();
  }
  void SetPicture(const Bitmap24& bitmap) {
    // The wrapper points at the bitmap's memory; copy gives picture_ its own pixels, so later
    // changes to the bitmap do not reach the screen.
    const QImage wrapped(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888);
    picture_ = wrapped.copy();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), kPreviewBack);
    if (picture_.isNull()) return;
    // FitPreview gives the scaled, centred rectangle; the blue background fills the margins around
    // it.
    const PreviewPlace place = FitPreview(picture_.width(), picture_.height(), width(), height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(place.Left, place.Top, place.Width, place.Height), picture_);
  }

 private:
  QImage picture_;
};

QString ClockText(int64_t ms) {
  // Negative times show as 0, and hours do not wrap; for example 3 725 000 ms is 3725 s, shown as
  // "1:02:05".
  const int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
  return QString("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QChar('0'))
      .arg(seconds % 60, 2, 10, QChar('0'));
}

WinProgress::WinProgress(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Converting");
  setModal(true);
  setFixedSize(kWidth, kHeight);

  preview_ = new PreviewBox(this);
  preview_->setGeometry(74, 10, 272, 196);

  // Seven rows, 20 px apart, from y 212 to 332.
  int y = 212;
  currentTime_ = AddValue("Current Time:", y);
  length_ = AddValue("Length:", y += 20);
  fileSize_ = AddValue("File Size:", y += 20);
  elapsed_ = AddValue("Elapsed Time:", y += 20);
  remaining_ = AddValue("Remaining Time:", y += 20);
  progress_ = AddValue("Progress:", y += 20);
  file_ = AddValue("File:", y += 20);

  bar_ = new QProgressBar(this);
  bar_->setGeometry(16, 356, 388, 18);
  bar_->setRange(0, 100);

  // Every job of the batch: room for five rows, more scroll.
  jobs_ = new WinProgressJobs(this);
  jobs_->setGeometry(16, 382, 388, 118);

  openFolder_ = new QCheckBox("Open the output folder after conversion", this);
  openFolder_->setGeometry(16, 504, 388, 20);
  shutDown_ = new QCheckBox("Shut down computer after conversion", this);
  shutDown_->setGeometry(16, 524, 388, 20);

  snapshot_ = new QToolButton(this);
  snapshot_->setToolTip("capture image");
  snapshot_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  snapshot_->setGeometry(16, 552, 28, 24);
  connect(snapshot_, &QToolButton::clicked, this, [this] {
    if (OnSnapshot) OnSnapshot();
  });

  pause_ = new QPushButton("Pause", this);
  resume_ = new QPushButton("Resume", this);
  cancel_ = new QPushButton("Cancel", this);
  int x = 152;
  // The buttons sit at x 152, 238 and 324.
  for (QPushButton* b : {pause_, resume_, cancel_}) {
    b->setGeometry(x, 550, 80, 26);
    x += 86;
  }

  connect(pause_, &QPushButton::clicked, this, [this] {
    if (!batch_) return;
    batch_->Pause();
    pause_->setEnabled(false);
    resume_->setEnabled(true);
  });
  connect(resume_, &QPushButton::clicked, this, [this] {
    if (!batch_) return;
    batch_->Resume();
    pause_->setEnabled(true);
    resume_->setEnabled(false);
  });
  connect(cancel_, &QPushButton::clicked, this, &WinProgress::reject);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &WinProgress::Tick);
}

// Keeps the caption with its value label so ValueText can look it up; the first matching caption
// wins.
QLabel* WinProgress::AddValue(const QString& caption, int y) {
  auto* label = new QLabel(caption, this);
  label->setGeometry(16, y, 110, 20);
  auto* value = new QLabel(this);
  value->setGeometry(130, y, 276, 20);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  values_.emplace_back(caption, value);
  return value;
}

QString WinProgress::ValueText(const QString& caption) const {
  for (const auto& [name, label] : values_)
    if (name == caption) return label->text();
  return {};
}

int WinProgress::BarValue() const { return bar_->value(); }
bool WinProgress::OpenFolderAfter() const { return openFolder_->isChecked(); }
bool WinProgress::ShutDownAfter() const { return shutDown_->isChecked(); }

void WinProgress::Run(BatchController& batch, int jobsAtOnce) {
  batch_ = &batch;
  jobsAtOnce_ = jobsAtOnce;
  // ended_ is reset before exec; after exec, batch_ is cleared, so the Pause, Resume and Tick
  // handlers do nothing until the next Run.
  ended_ = false;
  exec();
  timer_.stop();
  batch_ = nullptr;
}

void WinProgress::showEvent(QShowEvent* event) {
  setFixedSize(kWidth, kHeight);
  for (auto& [name, label] : values_) label->clear();
  openFolder_->setChecked(true);  // on every showing; the shut-down box keeps its state
  pause_->setEnabled(true);
  resume_->setEnabled(false);
  preview_->Clear();
  bar_->setRange(0, 100);
  bar_->setValue(0);
  QDialog::showEvent(event);
  // The batch begins only if one is set, it has not ended and it is not running yet, so a second
  // showing does not start it again.
  if (batch_ && !ended_ && !batch_->Running()) {
    timer_.start();
    // Starts once the window's own event loop runs, so the final event finds it.
    QTimer::singleShot(0, this, [this] {
      if (batch_ && !ended_ && !batch_->Running()) batch_->Begin(*this, jobsAtOnce_);
    });
  }
}

void WinProgress::Tick() {
  if (!batch_) return;
  const Bitmap24& picture = batch_->PreviewBitmap();
  // An empty bitmap leaves the last picture in place.
  if (picture.Width() > 0 && picture.Height() > 0) preview_->SetPicture(picture);
}

void WinProgress::BatchStarted(int) {
  bar_->setValue(0);
  followed_ = -1;
  endedTasks_.clear();
  jobs_->Reset();
  // Jobs that could not run have their reason from the start.
  if (batch_)
    for (const BatchJobResult& result : batch_->Results())
      if (!result.Started) jobs_->ShowResult(result);
}

void WinProgress::ShowProgress(const BatchProgress& p) {
  // Reports from a job that has already ended are ignored, so a late one cannot rewrite its
  // labels.
  if (endedTasks_.count(p.TaskIndex)) return;
  jobs_->ShowProgress(p);
  // The first job to report becomes the followed one; the others update only the job list.
  if (followed_ < 0) followed_ = p.TaskIndex;
  if (p.TaskIndex != followed_) return;
  if (p.Percent >= 0) {
    bar_->setRange(0, 100);
    bar_->setValue(p.Percent);
  } else {
    bar_->setRange(0, 0);  // busy: the length is unknown
  }
  currentTime_->setText(QString::fromStdString(p.CurrentTimeText));
  length_->setText(QString::fromStdString(p.LengthText));
  fileSize_->setText(QString::fromStdString(p.FileSizeText));
  // The forecast of the whole output's size.
  fileSize_->setToolTip(p.ForecastBytes > 0 ? QString("about %1 kb when done").arg(p.ForecastBytes / 1000) : QString());
  progress_->setText(QString::fromStdString(p.ProgressText));
  file_->setText(QString::fromStdString(p.FileText));
  file_->setToolTip(QString::fromStdString(p.Caption));
  elapsed_->setText(ClockText(p.ElapsedMs));
  if (p.RemainingMs >= 0) {
    remaining_->setText(ClockText(p.RemainingMs));  // the whole batch, paused time not counted
  } else if (p.CurrentDuration > 0 && p.TotalDuration > p.CurrentDuration) {
    const double left = static_cast<double>(p.TotalDuration - p.CurrentDuration) / p.CurrentDuration;
    remaining_->setText(ClockText(static_cast<int64_t>(p.ElapsedMs * left)));
  } else {
    remaining_->setText(p.TotalDuration > 0 ? ClockText(0) : QString());
  }
}

void WinProgress::JobEnded(const BatchJobResult& result) {
  endedTasks_.insert(result.TaskIndex);
  jobs_->ShowResult(result);
  // When no job is followed (-1), any ending frees the labels. A job that did not finish leaves
  // the bar where it was.
  if (result.TaskIndex != followed_ && followed_ >= 0) return;
  followed_ = -1;  // the next job to report takes the labels over
  if (!result.Finished) return;
  bar_->setRange(0, 100);
  bar_->setValue(100);
}

void WinProgress::BatchEnded() {
  ended_ = true;
  timer_.stop();
  // Closes only a visible window; ended_ keeps showEvent and reject from starting or cancelling
  // again.
  if (isVisible()) done(QDialog::Accepted);
}

void WinProgress::reject() {
  // Cancel, Escape or the close button: stop the engine and wait; the final
  // event of the batch then closes the window.
  if (batch_ && batch_->Running()) {
    batch_->Cancel();
    // While the cancel is pending, the window stays open; once ended_ is set, the call falls
    // through and closes it.
    if (!ended_) return;
  }
  ended_ = true;
  timer_.stop();
  if (isVisible()) QDialog::reject();
}

// grab renders the box as drawn, background and scaling included, so the image is what the user
// sees.
QImage WinProgress::ShownPicture() const { return preview_->grab().toImage(); }

}  // namespace quadrel
