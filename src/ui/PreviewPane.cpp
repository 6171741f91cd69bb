/*
 * Lays out the preview pane by hand at fixed pixel positions and drives the player from its
 * buttons and sliders. The player reports back through three callbacks set in the constructor:
 * FileOpened fills in the duration and the slider range, PositionChanged updates the time label,
 * and StateChanged returns the pane to its stopped look at the end of a file. The flags stopped_
 * and paused_ decide what each button does. ShowStopped resets the buttons, the slider and the
 * labels together.
 */
#include "ui/PreviewPane.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <cstdio>

#include "batch/AddFiles.h"
#include "edit/SnapshotFiles.h"
#include "edit/TimeTexts.h"
#include "platform/qt/OpenAddress.h"
#include "ui/FlatButton.h"
#include "ui/PlayerSurfaceWidget.h"

namespace quadrel {
namespace {

constexpr int kPanelWidth = 256;
constexpr int kPanelHeight = 183;
const char* const kZeroTime = "00:00:00";

}  // namespace

// Everything below the panel is placed from kPanelHeight: the slider 3 px under it, the labels at
// +23, the buttons at +42, the volume at +68 and the final height at +88, so 183 gives a pane 271
// pixels high.
PreviewPane::PreviewPane(SettingsStore& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
  setObjectName("previewPane");
  resize(kPanelWidth, 268);
  panel_ = new QWidget(this);
  panel_->setObjectName("pan1");
  panel_->setGeometry(0, 0, kPanelWidth, kPanelHeight);
  panel_->setAutoFillBackground(true);
  panel_->setStyleSheet("#pan1 { background: rgb(128,128,128); }");
  surface_ = new PlayerSurfaceWidget(panel_);
  surface_->setGeometry(0, 0, kPanelWidth, kPanelHeight);
  // The surface stays hidden until Play, so the grey panel shows while nothing plays.
  surface_->hide();

  position_ = new QSlider(Qt::Horizontal, this);
  position_->setObjectName("trcPreview");
  position_->setGeometry(0, kPanelHeight + 3, kPanelWidth, 18);
  position_->setTickPosition(QSlider::NoTicks);
  position_->installEventFilter(this);
  time_ = new QLabel(kZeroTime, this);
  time_->setGeometry(2, kPanelHeight + 23, 90, 16);
  total_ = new QLabel(kZeroTime, this);
  total_->setGeometry(kPanelWidth - 92, kPanelHeight + 23, 90, 16);
  total_->setAlignment(Qt::AlignRight);

  auto* buttons = new QWidget(this);
  buttons->setGeometry(0, kPanelHeight + 42, kPanelWidth, 24);
  play_ = FlatButton(buttons, QStyle::SP_MediaPlay, QRect(0, 0, 28, 24), "play");
  pause_ = FlatButton(buttons, QStyle::SP_MediaPause, QRect(30, 0, 28, 24), "pause");
  stop_ = FlatButton(buttons, QStyle::SP_MediaStop, QRect(60, 0, 28, 24), "stop");
  capture_ = FlatButton(buttons, QStyle::SP_DialogSaveButton, QRect(90, 0, 28, 24), "capture image");
  mute_ = new QCheckBox("Mute", buttons);
  mute_->setGeometry(126, 2, 56, 20);
  auto* volumeCaption = new QLabel("Volume:", this);
  volumeCaption->setGeometry(2, kPanelHeight + 68, 52, 18);
  volume_ = new QSlider(Qt::Horizontal, this);
  volume_->setObjectName("trcVolume");
  volume_->setGeometry(56, kPanelHeight + 68, kPanelWidth - 56, 18);
  volume_->setRange(0, 128);
  volume_->setToolTip("Volume");
  resize(kPanelWidth, kPanelHeight + 88);

  connect(play_, &QToolButton::clicked, this, &PreviewPane::PlayButton);
  connect(pause_, &QToolButton::clicked, this, &PreviewPane::PauseButton);
  connect(stop_, &QToolButton::clicked, this, &PreviewPane::StopButton);
  connect(capture_, &QToolButton::clicked, this, &PreviewPane::SnapshotButton);
  // The volume reaches the player on every change, but it is stored only when the slider is
  // released, so a mouse drag writes the settings once.
  connect(volume_, &QSlider::valueChanged, this, [this](int value) { player_.SetAudioVolume(value); });
  connect(volume_, &QSlider::sliderReleased, this, [this] { settings_.SetVolume(volume_->value()); });
  connect(mute_, &QCheckBox::clicked, this, [this](bool checked) {
    player_.SetMute(checked);
    settings_.SetMute(checked);
  });

  OpenFolder = [](const std::string& folder) { platform::OpenAddress(folder); };
  player_.SetOnFileOpen([this](TCustomPlayer*, int64_t d, int w, int h, int& sw, int& sh) { FileOpened(d, w, h, sw, sh); });
  player_.SetOnPosition([this](TCustomPlayer*, int64_t pts) { PositionChanged(pts); });
  player_.SetOnState([this](TCustomPlayer*, TPlayState state) { StateChanged(state); });
  // A failed library load is only logged here; PlayButton tries again before it opens a file.
  if (!player_.LibrariesLoaded() && !player_.LoadLibraries(MediaLibraryFolder())) Log(player_.LastErrorText());
  ShowStopped();
}

PreviewPane::~PreviewPane() {
  // The callbacks are cleared first, so none of them reaches this half-destroyed pane while Stop
  // waits for the player.
  player_.SetOnFileOpen(nullptr);
  player_.SetOnPosition(nullptr);
  player_.SetOnState(nullptr);
  player_.Stop(true);
}

void PreviewPane::Attach(JobList* jobs, std::function<void()> runAdd) {
  jobs_ = jobs;
  runAdd_ = std::move(runAdd);
}

void PreviewPane::Log(const std::string& line) {
  if (OnLog) OnLog(line);
}

void PreviewPane::SetButtons(bool play, bool pause, bool stop, bool snap) {
  play_->setEnabled(play);
  pause_->setEnabled(pause);
  stop_->setEnabled(stop);
  capture_->setEnabled(snap);
}

std::array<bool, 4> PreviewPane::ButtonsEnabled() const {
  return {play_->isEnabled(), pause_->isEnabled(), stop_->isEnabled(), capture_->isEnabled()};
}

QString PreviewPane::TimeText() const { return time_->text(); }
QString PreviewPane::DurationText() const { return total_->text(); }

void PreviewPane::ShowStopped() {
  SetButtons(true, false, false, false);
  position_->setValue(0);
  position_->setEnabled(false);
  stopped_ = true;
  paused_ = false;
  time_->setText(kZeroTime);
  total_->setText(kZeroTime);
}

void PreviewPane::Restore() {
  ShowStopped();
  const int volume = settings_.Volume();
  volume_->setValue(volume);
  player_.SetAudioVolume(volume);
  const int mute = settings_.MuteValue();
  // A stored mute value other than 0 or 1 leaves the box as it is; in every case the player
  // follows the box.
  if (mute == 1) mute_->setChecked(true);
  else if (mute == 0) mute_->setChecked(false);
  player_.SetMute(mute_->isChecked());
}

void PreviewPane::PlayButton() {
  // Resuming skips the library check and the list, because the file is already open.
  if (paused_) {
    paused_ = stopped_ = false;
    SetButtons(false, true, true, true);
    player_.Resume();
    return;
  }
  if (!player_.LibrariesLoaded() && !player_.LoadLibraries(MediaLibraryFolder())) {
    Log(player_.LastErrorText());
    return;
  }
  if (!jobs_) return;
  if (jobs_->Empty()) {
    // The flag is left set, so the code that runs Add can start playing once rows exist.
    playAfterAdd_ = true;
    if (runAdd_) runAdd_();
    return;
  }
  if (jobs_->Selected() < 0) jobs_->Select(0);
  Play(jobs_->Record(jobs_->Selected()));
}

void PreviewPane::Play(const TlvFilesRecord& job) {
  surface_->show();
  duration_ = 0;
  // A failed open is not shown: the player keeps its text, and the pane behaves as
  // if playing until Stop.
  player_.Open(job.SourceFile, surface_, false);
  stopped_ = paused_ = false;
  // duration_ was zeroed above, so the slider stays disabled unless FileOpened has already set a
  // positive duration.
  position_->setEnabled(duration_ > 0);
  SetButtons(false, true, true, true);
}

void PreviewPane::PauseButton() {
  if (paused_) return;
  player_.Pause();
  paused_ = true;
  stopped_ = false;
  SetButtons(true, false, true, true);
}

void PreviewPane::StopButton() {
  if (stopped_) return;
  player_.Stop(true);
  ShowStopped();
  surface_->hide();
  panel_->update();
}

void PreviewPane::SnapshotButton() {
  const Bitmap24& frame = player_.CurrentFrame();
  if (frame.Width() <= 0) return;
  const Bitmap24 full = frame;
  // The small image is the frame stretched to the panel's size (256 x 183 as laid out). The folder
  // opens only when the outcome is complete and OpenFolder is set.
  const Bitmap24 small = StretchPicture(full, panel_->width(), panel_->height());
  const SnapshotOutcome outcome = WriteSnapshotFiles(full, small, settings_);
  if (outcome.complete && OpenFolder) OpenFolder(outcome.folder);
}

void PreviewPane::FileOpened(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                             int& screenHeight) {
  Log(player_.Probe().GetFileInfoText());
  char line[96];
  // The duration is divided by 1e6 and printed with %f, so 90500000 is logged as 90.500000.
  std::snprintf(line, sizeof line, "duration: %f, frame size: %dx%d", duration / 1e6, frameWidth, frameHeight);
  Log(line);
  // The panel's size goes back to the player through the out parameters.
  screenWidth = panel_->width();
  screenHeight = panel_->height();
  duration_ = duration;
  total_->setText(QString::fromStdString(FormatClock(RoundedSeconds(duration))));
  // The slider gets one step per pixel of its own width; eventFilter turns the value back into a
  // share of the duration.
  position_->setRange(0, position_->width());
  position_->setEnabled(duration > 0);
  position_->setValue(0);
}

void PreviewPane::PositionChanged(int64_t pts) {
  // Reports that arrive after Stop are ignored, so the label keeps showing 00:00:00.
  if (stopped_) return;
  time_->setText(QString::fromStdString(FormatPlayTime(pts)));
}

void PreviewPane::StateChanged(TPlayState state) {
  // At the end of a file the player is rewound to 0 and paused rather than stopped, while the pane
  // shows its stopped look. stopped_ is then true, so StopButton does nothing, and the next
  // PlayButton opens the file again because paused_ is false.
  if (state != psEnd) return;
  position_->setValue(0);
  player_.Seek({sfAny}, false, 0);
  player_.Pause();
  ShowStopped();
}

bool PreviewPane::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release over the slider seeks; the keyboard does not.
  if (watched == position_ && event->type() == QEvent::MouseButtonRelease && position_->isEnabled()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && position_->rect().contains(mouse->position().toPoint()) &&
        position_->maximum() > 0 && !stopped_) {
      // The seek target is value divided by maximum, times the duration. For example, 128 of 256
      // on a duration of 10000000 seeks to 5000000.
      const double share = static_cast<double>(position_->value()) / position_->maximum();
      player_.Seek({}, false, static_cast<int64_t>(share * static_cast<double>(duration_)));
    }
  }
  // The event is passed on, so the slider still handles the release itself.
  return QWidget::eventFilter(watched, event);
}

}  // namespace quadrel
