/*
 * Runs the crop dialog. It opens the selected job's source in a hidden player and shows frames in
 * a picture view with a RubberBand over it. band_ holds the crop state and its rules, and four
 * margin spin boxes are kept in step with it. The player's hook copies frames into frameCopy_
 * under frameLock_, and a 100 ms timer paints the latest copy. Begin must run before the modal
 * loop. Ok stores the band into the job only when a source was opened, and done stops the player
 * and frees the copy.
 */
#include "ui/WinCrop.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <climits>

#include "batch/AddFiles.h"
#include "edit/TimeTexts.h"
#include "ui/RubberBand.h"

namespace quadrel {

// The picture area: the last copied frame fitted into it on a light blue ground.
class CropPictureView final : public QWidget {
 public:
  // paintEvent fills the whole rect, so Qt may skip erasing the background first.
  explicit CropPictureView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  void SetPicture(const Bitmap24& picture) {
    picture_ = picture;
    update();
  }
  const Bitmap24& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(166, 202, 240));
    const FittedPicture fit = FitPictureIntoArea(picture_.Width(), picture_.Height(), width(), height());
    // A zero drawn width, from an empty picture or area, leaves only the light blue ground.
    if (fit.drawn.width <= 0) return;
    // The QImage wraps the bitmap's bytes without copying them, reading 3 bytes per pixel in BGR
    // order with the bitmap's stride. It is used only during this paint.
    const QImage image(picture_.Bits(), picture_.Width(), picture_.Height(), picture_.Stride(),
                       QImage::Format_BGR888);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(fit.drawn.left, fit.drawn.top, fit.drawn.width, fit.drawn.height), image);
  }

 private:
  Bitmap24 picture_;
};

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

QRect ToQRect(const CropRect& r) { return QRect(r.left, r.top, r.width, r.height); }

QSpinBox* MarginSpin(QWidget* parent, const QString& caption, int x, int y) {
  auto* label = new QLabel(caption, parent);
  label->setGeometry(x, y + 3, 40, 18);
  auto* box = new QSpinBox(parent);
  box->setGeometry(x + 42, y, 60, 24);
  // The box allows up to INT_MAX; the real limits come from band_.MarginChanged, which may hand
  // back a different value.
  box->setRange(0, INT_MAX);
  if (auto* edit = box->findChild<QLineEdit*>()) edit->setReadOnly(true);  // set by the arrows only
  return box;
}

}  // namespace

QString CropSourceText(const std::string& path) {
  const QString p = Text(path);
  // Paths under 51 characters are shown whole. Longer ones keep their first 44 characters, then
  // "..", the extension and two spaces, so a 60-character path ending in ".mp4" becomes 44
  // characters + "..", ".mp4" and "  ".
  if (p.size() < 51) return p;
  const int dot = p.lastIndexOf('.');
  // An extension is kept only when the last dot comes after the last slash, so a dot in a folder
  // name gives none.
  const QString extension = dot > p.lastIndexOf('/') ? p.mid(dot) : QString();
  return p.left(44) + ".." + extension + "  ";
}

WinCrop::WinCrop(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Crop");
  setModal(true);  // shown modally by Begin as well as by Execute
  setFixedSize(615, 435);
  view_ = new CropPictureView(this);
  view_->setObjectName("imgPreview");
  view_->setGeometry(12, 12, 370, 253);
  // The band is a child of the view with the same geometry, so band and picture share one
  // coordinate system.
  rubber_ = new RubberBand(view_);
  rubber_->setObjectName("RectTracker");
  rubber_->setGeometry(0, 0, 370, 253);

  auto* group = new QGroupBox("Crop Size", this);
  group->setGeometry(396, 8, 207, 150);
  up_ = MarginSpin(group, "Up", 10, 24);
  down_ = MarginSpin(group, "Down", 10, 54);
  left_ = MarginSpin(group, "Left", 10, 84);
  right_ = MarginSpin(group, "Right", 10, 114);
  reset_ = new QPushButton("Reset", this);
  reset_->setGeometry(396, 166, 100, 26);
  default_ = new QPushButton("&Default", this);
  default_->setGeometry(503, 166, 100, 26);

  auto* sourceCaption = new QLabel("Source File:", this);
  sourceCaption->setGeometry(12, 274, 80, 18);
  source_ = new QLabel(this);
  source_->setGeometry(94, 274, 509, 18);
  auto* timeCaption = new QLabel("Time:", this);
  timeCaption->setGeometry(12, 296, 40, 18);
  time_ = new QLabel(this);
  time_->setGeometry(54, 296, 120, 18);
  auto* lengthCaption = new QLabel("Length:", this);
  lengthCaption->setGeometry(190, 296, 50, 18);
  length_ = new QLabel(this);
  length_->setGeometry(242, 296, 140, 18);
  play_ = new QToolButton(this);
  play_->setToolTip("play");
  play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  play_->setGeometry(12, 322, 28, 24);
  pause_ = new QToolButton(this);
  pause_->setToolTip("pause");
  pause_->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  pause_->setGeometry(44, 322, 28, 24);
  seekBar_ = new QSlider(Qt::Horizontal, this);
  seekBar_->setObjectName("trcPreview");
  seekBar_->setTickPosition(QSlider::NoTicks);
  seekBar_->setGeometry(80, 324, 302, 20);
  ok_ = new QPushButton("Ok", this);
  ok_->setGeometry(396, 396, 100, 28);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(503, 396, 100, 28);
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &WinCrop::DrawFrame);

  const std::pair<QSpinBox*, enum MarginBox> boxes[] = {
      {up_, MarginBox::Up}, {down_, MarginBox::Down}, {left_, MarginBox::Left}, {right_, MarginBox::Right}};
  for (const auto& [spin, which] : boxes) {
    // which is copied into each lambda, so each box reports its own side.
    connect(spin, &QSpinBox::valueChanged, this, [this, which = which](int value) { BoxChanged(which, value); });
  }
  connect(rubber_, &RubberBand::pressed, this, [this] { band_.Pressed(); });
  connect(rubber_, &RubberBand::dragged, this, [this](const QRect& r, const QPoint& pointer) {
    // moving_ makes BoxChanged ignore any box change while a drag is applied, so the margins never
    // feed back into the band being dragged.
    moving_ = true;
    // band_ applies its rules to the proposal, and the rubber band is then set to whatever band_
    // kept, which may differ from r.
    band_.Dragged(CropRect{r.x(), r.y(), r.width(), r.height()}, pointer.x(), pointer.y());
    rubber_->SetBand(ToQRect(band_.Band()));
    ShowMargins();
    moving_ = false;
  });
  const auto reset = [this] {
    band_.Reset();
    rubber_->SetBand(ToQRect(band_.Band()));
    ShowMargins();
  };
  connect(reset_, &QPushButton::clicked, this, reset);
  // Reset and Default run the same reset.
  connect(default_, &QPushButton::clicked, this, reset);
  connect(play_, &QToolButton::clicked, this, &WinCrop::PlayClicked);
  connect(pause_, &QToolButton::clicked, this, &WinCrop::PauseClicked);
  connect(seekBar_, &QSlider::valueChanged, this, [this] {
    // A change made with the left button down is skipped here, so keyboard changes seek at once. A
    // handle drag seeks once, through sliderReleased.
    if (!seekBar_->isSliderDown() && !(QApplication::mouseButtons() & Qt::LeftButton)) SeekBarMoved();
  });
  connect(seekBar_, &QSlider::sliderReleased, this, &WinCrop::SeekBarMoved);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // Stores only for a valid row with an opened source; otherwise Ok just closes the dialog and
    // Stored() stays false.
    if (jobs_ && row_ >= 0 && row_ < jobs_->Count() && opened_) {
      // Without a picture (a source without video) the band is off and zeros are stored.
      band_.Store(jobs_->Record(row_));
      stored_ = true;
    }
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  if (!player_.LibrariesLoaded()) player_.LoadLibraries(MediaLibraryFolder());
  player_.SetHook(true);
  // The seek range equals the slider's pixel width, one step per pixel. initialising_ keeps
  // SeekBarMoved from seeking while the range and value are reset. The slider is disabled when the
  // duration is not positive.
  player_.SetOnFileOpen([this](TCustomPlayer*, int64_t duration, int, int, int&, int&) {
    duration_ = duration;
    time_->setText("0.0");
    initialising_ = true;
    seekBar_->setRange(0, seekBar_->width());
    seekBar_->setEnabled(duration > 0);
    seekBar_->setValue(0);
    initialising_ = false;
  });
  player_.SetOnHook([this](TCustomPlayer*, Bitmap24& bitmap, int64_t) {
    // Frames that arrive while paused or stopped are dropped, so the view keeps the last copied
    // frame.
    if (paused_ || stopped_) return;
    std::lock_guard<std::mutex> guard(frameLock_);
    // The copy buffer is created on the first frame and reused afterwards.
    if (!frameCopy_) frameCopy_ = std::make_unique<Bitmap24>();
    *frameCopy_ = bitmap;
  });
  player_.SetOnPosition([this](TCustomPlayer*, int64_t pts) { time_->setText(Text(FormatClock(RoundedSeconds(pts)))); });
  player_.SetOnState([this](TCustomPlayer*, TPlayState state) {
    if (state == psPause) {
      paused_ = true;
      stopped_ = false;
      play_->setEnabled(true);
      pause_->setEnabled(false);
    } else if (state == psEnd) {
      play_->setEnabled(true);
      pause_->setEnabled(false);
      stopped_ = true;
      // At the end the player is rewound to 0 and paused, and stopped_ makes the hook drop frames.
      player_.Seek({}, false, 0);
      player_.Pause();
    }
  });
}

WinCrop::~WinCrop() {
  // The callbacks are cleared before Stop, so none of them reaches the dialog's members while it
  // is being destroyed.
  player_.SetOnHook(nullptr);
  player_.SetOnPosition(nullptr);
  player_.SetOnState(nullptr);
  player_.SetOnFileOpen(nullptr);
  player_.Stop(true);
}

bool WinCrop::Execute(QWidget* parent, JobList& jobs) {
  // The dialog lives on the stack for one modal run, and the result reports whether Ok stored crop
  // values.
  WinCrop dialog(parent);
  dialog.Begin(jobs);
  dialog.exec();
  return dialog.Stored();
}

QSpinBox& WinCrop::MarginBox(enum MarginBox box) {
  switch (box) {
    case MarginBox::Up: return *up_;
    case MarginBox::Down: return *down_;
    case MarginBox::Left: return *left_;
    case MarginBox::Right: break;
  }
  return *right_;
}

QString WinCrop::SourceText() const { return source_->text(); }
QString WinCrop::TimeText() const { return time_->text(); }
QString WinCrop::LengthText() const { return length_->text(); }
QWidget& WinCrop::PictureArea() { return *view_; }

bool WinCrop::HasFrame() const {
  std::lock_guard<std::mutex> guard(frameLock_);
  // Locked because the hook writes frameCopy_.
  return frameCopy_ && !frameCopy_->Empty();
}

void WinCrop::OpenSource() {
  // opened_ is false without a job list, with no row, or when the player fails to open the file.
  opened_ = jobs_ && row_ >= 0 && player_.Open(jobs_->Record(row_).SourceFile, &hidden_, false);
}

void WinCrop::Begin(JobList& jobs) {
  jobs_ = &jobs;
  source_->clear();
  time_->clear();
  length_->clear();
  paused_ = stopped_ = true;
  row_ = jobs.Selected();
  // With no selection the first job is selected, so row_ stays -1 only for an empty list.
  if (row_ < 0 && !jobs.Empty()) {
    jobs.Select(0);
    row_ = 0;
  }
  show();
  // Everything is cleared and disabled before opening, so a failed open leaves an empty, inert
  // picture area.
  view_->SetPicture(Bitmap24());
  rubber_->SetBand(QRect());
  rubber_->SetPicture(QRect());
  rubber_->setEnabled(false);
  for (QSpinBox* box : {up_, down_, left_, right_}) box->setEnabled(false);
  OpenSource();
  if (!opened_) {
    play_->setEnabled(false);
    pause_->setEnabled(false);
    return;
  }
  Opened();
  timer_->start();
}

void WinCrop::Opened() {
  paused_ = stopped_ = false;
  play_->setEnabled(false);
  pause_->setEnabled(true);
  TAVProbe& probe = player_.Probe();
  const TlvFilesRecord& job = jobs_->Record(row_);
  TVideoStreamInfo video;
  // A source without a usable video stream gets an empty band and zero margins, and the band and
  // the boxes stay disabled.
  if (probe.VideoStreamCount() <= 0 || !probe.GetVideoStreamInfo(-1, video) || video.Width <= 0 ||
      video.Height <= 0) {
    band_.Place(CropRect{}, 0, 0);
    ShowMargins();
  } else {
    const Bitmap24& frame = player_.CurrentFrame();
    // The current frame's size is used when a frame exists; otherwise the stream's size is used.
    const int w = frame.Empty() ? video.Width : frame.Width();
    const int h = frame.Empty() ? video.Height : frame.Height();
    view_->SetPicture(frame);
    // The band is placed in view coordinates over the fitted picture, with the stream's size as
    // the source size, and the job's saved crop is then loaded on top.
    band_.Place(FitPictureIntoArea(w, h, view_->width(), view_->height()).picture, video.Width, video.Height);
    band_.LoadFrom(job);
    rubber_->SetPicture(ToQRect(band_.Picture()));
    rubber_->SetBand(ToQRect(band_.Band()));
    ShowMargins();
    rubber_->setEnabled(true);
    for (QSpinBox* box : {up_, down_, left_, right_}) box->setEnabled(true);
  }
  source_->setText(CropSourceText(job.SourceFile));
  // duration_ was set by the file-open callback during Open.
  length_->setText(Text(FormatSeconds(duration_)) + " Second");
}

void WinCrop::ShowMargins() {
  const CropMargins& m = band_.Margins();
  const std::pair<QSpinBox*, int> values[] = {{up_, m.up}, {down_, m.down}, {left_, m.left}, {right_, m.right}};
  for (const auto& [box, value] : values) {
    // Signals are blocked so that showing band_'s values does not call BoxChanged.
    const QSignalBlocker block(box);
    box->setValue(value);
  }
}

void WinCrop::BoxChanged(enum MarginBox box, int value) {
  if (moving_) return;
  // MarginChanged returns the value it accepted. When that differs from the box, the box is
  // corrected without emitting again.
  const int shown = band_.MarginChanged(box, value);
  if (shown != value) {
    const QSignalBlocker block(&MarginBox(box));
    MarginBox(box).setValue(shown);
  }
  rubber_->SetBand(ToQRect(band_.Band()));
}

void WinCrop::DrawFrame() {
  std::lock_guard<std::mutex> guard(frameLock_);
  // Only paints; the copy stays, so each tick repaints the same frame until a newer one arrives.
  if (frameCopy_) view_->SetPicture(*frameCopy_);
}

void WinCrop::PlayClicked() {
  // Play resumes after a pause, or reopens the source when stopped; in any other state it does
  // nothing.
  if (paused_) {
    player_.Resume();
    paused_ = stopped_ = false;
    play_->setEnabled(false);
    pause_->setEnabled(true);
  } else if (stopped_) {
    OpenSource();
    if (opened_) {
      paused_ = stopped_ = false;
      play_->setEnabled(false);
      pause_->setEnabled(true);
    } else {
      play_->setEnabled(false);
      pause_->setEnabled(false);
    }
  }
}

void WinCrop::PauseClicked() {
  paused_ = true;
  stopped_ = false;
  player_.Pause();
  play_->setEnabled(true);
  pause_->setEnabled(false);
}

void WinCrop::SeekBarMoved() {
  if (initialising_ || seekBar_->maximum() <= 0) return;
  const int position = seekBar_->value();
  // Targets that come out as zero are skipped. With duration 1000 and maximum 300, position 0
  // gives 0 and returns.
  if (duration_ * position / seekBar_->maximum() <= 0) return;
  player_.Seek({}, false,
               static_cast<int64_t>(static_cast<double>(position) / seekBar_->maximum() * static_cast<double>(duration_)));
}

void WinCrop::done(int result) {
  // The timer stops first and stopped_ makes the hook drop frames. Then the player stops, and the
  // copy is freed under the lock before the base class closes the dialog.
  timer_->stop();
  stopped_ = true;
  player_.Stop(true);
  {
    std::lock_guard<std::mutex> guard(frameLock_);
    frameCopy_.reset();
  }
  QDialog::done(result);
}

}  // namespace quadrel
