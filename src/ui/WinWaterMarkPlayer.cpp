// The effects and watermark dialog's own player, its frame hook, the colour
// preview of the "Effect" page, and Ok, Cancel and closing.
#include <QCoreApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <filesystem>

#include "app/Messages.h"
#include "edit/LayerPicture.h"
#include "edit/TimeTexts.h"
#include "edit/PreviewColors.h"
#include "engine/support/FFmpegLoader.h"
#include "player/CustomPlayer.h"
#include "ui/LayerItem.h"
#include "ui/LayerListBox.h"
#include "ui/LayerView.h"
#include "ui/PlayerSurfaceWidget.h"
#include "ui/RangeSlider.h"
#include "ui/WinWaterMark.h"

namespace quadrel {
namespace {

// Watches the seek bar: a left press starts a drag, the release over the bar seeks.
class SeekBarWatch final : public QObject {
 public:
  // The watch is parented to the bar, so Qt deletes it with the bar. The drag flag is a reference
  // into storage the caller owns, which must outlive the bar.
  SeekBarWatch(QSlider* bar, bool& dragging, std::function<void(int)> release)
      : QObject(bar), bar_(bar), dragging_(dragging), release_(std::move(release)) {
    bar->installEventFilter(this);
  }
  // A left press only marks a drag. A left release during that drag clears the mark. If the
  // release lands inside the bar, the value is computed from x over the bar's full pixel width,
  // written to the bar and passed to the callback. For example, with range 0..200, width 200 and a
  // release at x=50, the value is 50. Any other event passes through untouched.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) dragging_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        const QPoint at = mouse->position().toPoint();
        if (bar_->rect().contains(at)) {
          const int value = QStyle::sliderValueFromPosition(bar_->minimum(), bar_->maximum(), at.x(), bar_->width());
          bar_->setValue(value);
          release_(value);
        }
        // The release is eaten even when it lands outside the bar. The slider's own release
        // handling never runs for a drag that this filter started.
        return true;
      }
    }
    return false;
  }

 private:
  QSlider* bar_;
  bool& dragging_;
  std::function<void(int)> release_;
};

}  // namespace

// The widgets are wired first, so the controls work even when the libraries fail to load and the
// method returns early. In that case nothing is opened and the buttons are left as they were. The
// hook stays off while the callbacks are installed; FileOpenEvent turns it on once the dialog is
// set up for the file.
void WinWaterMark::OpenSource() {
  for (int i = 0; i < 4; ++i) {
    connect(effectSliders_[i], &QSlider::valueChanged, this, &WinWaterMark::EffectChanged);
    // A spin box drives its slider, and the slider drives EffectChanged. EffectChanged writes back
    // into the boxes under a signal blocker, so the pair never loops.
    connect(effectBoxes_[i], &QSpinBox::valueChanged, effectSliders_[i], &QSlider::setValue);
  }
  connect(pages_, &QTabWidget::currentChanged, this, &WinWaterMark::PageChanged);
  connect(play_, &QPushButton::clicked, this, &WinWaterMark::Play);
  connect(pause_, &QPushButton::clicked, this, &WinWaterMark::PauseVideo);
  // No pointer is kept because the watch belongs to the seek bar through its QObject parent.
  new SeekBarWatch(seekBar_, seekDragging_, [this](int x) { SeekFromBar(x); });
  // FrameHook uses this wake to get ShowPendingFrame run on the main thread.
  pendingWake_ = std::make_unique<platform::GuiThreadWake>([this] { ShowPendingFrame(); });

  // LoadLibraries is tried only when the libraries are not already loaded.
  if (!player_->LibrariesLoaded() && !player_->LoadLibraries(DefaultLibraryFolder())) return;
  player_->SetHook(false);
  player_->SetOnFileOpen([this](TCustomPlayer*, int64_t duration, int width, int height, int& sw, int& sh) {
    FileOpenEvent(duration, width, height, sw, sh);
  });
  player_->SetOnHook([this](TCustomPlayer*, Bitmap24& frame, int64_t pts) { FrameHook(frame, pts); });
  player_->SetOnPosition([this](TCustomPlayer*, int64_t pts) { PositionChanged(pts); });
  player_->SetOnState([this](TCustomPlayer*, TPlayState state) { StateChanged(state); });
  // On a successful Open the buttons are set as for a playing video: Play is off and Pause is on.
  if (player_->Open(job_.SourceFile, imgPreview_)) {
    play_->setEnabled(false);
    pause_->setEnabled(true);
  }
}

// The preview's size goes back to the player through the two out-parameters. The hook is off while
// the ranges, labels and view picture are reset. It is switched on only at the end, after opened_
// is set.
void WinWaterMark::FileOpenEvent(int64_t duration, int width, int height, int& screenWidth, int& screenHeight) {
  screenWidth = imgPreview_->width();
  screenHeight = imgPreview_->height();
  player_->SetHook(false);
  // A negative duration is clamped to 0. That leaves the seek bar disabled below.
  duration_ = std::max<int64_t>(duration, 0);
  lengthLabel_->setText("Duration:    " + QString::fromStdString(FormatPlayTime(duration_)));
  timeLabel_->setText("0.0");
  // The range slider counts whole units of 1,000,000. A duration of 90,500,000 gives a maximum of
  // 90 and a selection of 0..90.
  trcRange_->SetMaximum(static_cast<int>(duration_ / 1000000));
  trcRange_->SetRange(0, trcRange_->Maximum());
  // The seek bar gets one step per pixel of its width. SeekFromBar scales that position back to
  // the duration.
  seekBar_->setRange(0, seekBar_->width());
  seekBar_->setValue(0);
  seekBar_->setEnabled(duration_ > 0);
  {
    // The blockers stop the range changes, which may clamp current values, from firing the
    // text-position handlers.
    const QSignalBlocker bh(trcTextHoriz_), bv(trcTextVert_);
    trcTextHoriz_->setRange(0, std::max(width, 0));
    trcTextVert_->setRange(0, std::max(height, 0));
  }
  // A black placeholder of the video's size is set only when the view's picture differs in size. A
  // picture that already fits is kept.
  if (width > 0 && height > 0 && view_->PictureSize() != QSize(width, height)) {
    QImage black(width, height, QImage::Format_RGB888);
    black.fill(Qt::black);
    view_->SetPicture(black);
  }
  opened_ = true;
  // The selected entry is selected again only on page 0, so its layer is refreshed for the new
  // picture.
  if (entries_.Selected() >= 0 && pages_->currentIndex() == 0) SelectEntry(entries_.Selected());
  player_->SetHook(true);
}

// The frame pass runs first and returns which layers are visible at this pts. The result is then
// left in a one-slot mailbox under pendingLock_, where each call overwrites the slot. Only the
// first call since the last take posts a wake. Frames that arrive before the main thread runs
// replace one another, and only the newest is shown.
void WinWaterMark::FrameHook(Bitmap24& frame, int64_t pts) {
  WaterMarkFramePass::Visibility shown = pass_->Run(frame, pts);
  QImage picture = BitmapImage(frame);
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    pendingPicture_ = std::move(picture);
    pendingShown_ = std::move(shown);
    pendingPts_ = pts;
    if (pendingPosted_) return;  // the main thread has not taken the last one yet: it takes this one
    pendingPosted_ = true;
  }
  pendingWake_->Wake();
}

// The slot is emptied and the posted flag cleared under the lock, so the next hooked frame posts a
// fresh wake. A null picture means the slot was already taken, and nothing happens.
void WinWaterMark::ShowPendingFrame() {
  QImage picture;
  WaterMarkFramePass::Visibility shown;
  int64_t pts = -1;
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    picture = std::move(pendingPicture_);
    shown = std::move(pendingShown_);
    pts = pendingPts_;
    pendingPosted_ = false;
  }
  // After done() has run, closed_ makes a late wake do nothing, so no layer is touched once the
  // layers are removed.
  if (closed_ || picture.isNull()) return;
  view_->SetPicture(picture);
  ++framesShown_;
  shownPts_ = pts;
  // Ids whose index yields no layer are skipped.
  for (const auto& [id, visible] : shown)
    if (LayerItem* layer = LayerOf(entries_.IndexOfId(id))) layer->setVisible(visible);
}

void WinWaterMark::PositionChanged(int64_t pts) {
  timeLabel_->setText("Time:    " + QString::fromStdString(FormatPlayTime(pts)));
}

// Only the end of play is handled. The player is rewound to 0 and paused, and Play is offered
// again. The seek bar stays off until Play turns it back on, and the pass drops its saved frame.
void WinWaterMark::StateChanged(int state) {
  if (state != psEnd || closed_) return;
  seekBar_->setValue(0);
  player_->Seek({sfAny}, false, 0);
  player_->Pause();
  play_->setEnabled(true);
  pause_->setEnabled(false);
  seekBar_->setEnabled(false);
  pass_->DiscardFrameCopy();
}

// The bar's pixel position is scaled to the duration. With a maximum of 400, x=100 and a duration
// of 8,000,000, the target is 2,000,000. A maximum of 0, from a bar of zero width, returns early
// instead of dividing by zero.
void WinWaterMark::SeekFromBar(int x) {
  if (seekBar_->maximum() <= 0) return;
  const auto target = static_cast<int64_t>(static_cast<double>(x) / seekBar_->maximum() * static_cast<double>(duration_));
  player_->Seek({}, false, target);
}

// Resume runs while the BusyHold on the pass is alive. The buttons are changed only after that
// scope ends.
void WinWaterMark::Play() {
  {
    BusyHold hold(pass_->Busy(), [this] { WaitWhileBusy(); });
    player_->Resume();
  }
  play_->setEnabled(false);
  pause_->setEnabled(true);
  // The seek bar is enabled again because StateChanged turned it off at the end of play.
  seekBar_->setEnabled(duration_ > 0);
}

void WinWaterMark::PauseVideo() {
  {
    BusyHold hold(pass_->Busy(), [this] { WaitWhileBusy(); });
    player_->Pause();
  }
  pause_->setEnabled(false);
  play_->setEnabled(true);
}

// Queued events, such as frame wakes and repaints, are handled here, while mouse and key input
// stays queued.
void WinWaterMark::WaitWhileBusy() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The sliders are read in the order Brightness, Contrast, Saturation, Exposure. The boxes are
// mirrored under blockers so they do not call back into the sliders. While an opened video plays,
// the next hooked frame carries the new values, so the method stops there. When paused or not
// opened, the pass's last frame copy is re-tinted and shown. Without a copy nothing changes.
void WinWaterMark::EffectChanged() {
  const EffectValues values{effectSliders_[0]->value(), effectSliders_[1]->value(), effectSliders_[2]->value(),
                            effectSliders_[3]->value()};
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker block(effectBoxes_[i]);
    effectBoxes_[i]->setValue(effectSliders_[i]->value());
  }
  pass_->SetEffects(values);
  if (opened_ && !player_->Paused()) return;
  Bitmap24 still;
  if (!pass_->CopyLastFrame(still)) return;
  // Back at the neutral values the raw picture shows again.
  AdjustPreviewColors(still, values.Brightness, values.Contrast, values.Saturation, values.Exposure);
  view_->SetPicture(BitmapImage(still));
  previewStack_->setCurrentWidget(view_);
}

// Each slider set fires EffectChanged, so the preview follows every step of the reset. The boxes
// are set as well, and the two processing checkboxes are cleared.
void WinWaterMark::ResetEffects() {
  const int neutral[] = {kNeutralBrightness, kNeutralContrast, kNeutralSaturation, kNeutralExposure};
  for (int i = 0; i < 4; ++i) {
    effectSliders_[i]->setValue(neutral[i]);
    effectBoxes_[i]->setValue(neutral[i]);
  }
  processText_->setChecked(false);
  processImage_->setChecked(false);
}

// Page 0 shows the layer view. Every other page shows the player surface imgPreview_, and the pass
// is told which of the two is showing.
void WinWaterMark::PageChanged(int page) {
  const bool watermark = page == 0;
  previewStack_->setCurrentWidget(watermark ? static_cast<QWidget*>(view_) : imgPreview_);
  pass_->SetViewVisible(watermark);
}

bool WinWaterMark::ViewShown() const { return previewStack_->currentWidget() == view_; }

// The image takes the size of the scene rect and is filled black, so any part the scene does not
// paint stays black. The scene rect is mapped onto the image from its top-left corner.
QImage WinWaterMark::RenderFrame() const {
  const QRectF scene = view_->sceneRect();
  QImage image(scene.size().toSize(), QImage::Format_RGB888);
  image.fill(Qt::black);
  QPainter painter(&image);
  view_->scene()->render(&painter, QRectF(QPointF(0, 0), scene.size()), scene);
  return image;
}

// The result holds one placement per entry, in entry order, so its size equals entries_.Count().
// An entry with a live layer takes that layer's current rectangle and opacity. Otherwise its
// stored Place is used.
std::vector<LayerPlacement> WinWaterMark::Placements() const {
  std::vector<LayerPlacement> places;
  for (int i = 0; i < entries_.Count(); ++i) {
    if (const LayerItem* layer = LayerOf(i)) {
      const QRectF r = layer->Rect();
      places.push_back({r.left(), r.top(), r.right(), r.bottom(), layer->Opacity()});
    } else {
      places.push_back(entries_.At(i).Place);
    }
  }
  return places;
}

// The editor is hidden before anything is read. The error_code overload keeps an unreadable path
// from throwing. All missing picture files of kind-1 entries are gathered into one warning. After
// the settings are stored, the hook is switched off and the player stopped with waiting. accept()
// then reaches done() with Accepted, which skips a second stop.
void WinWaterMark::Ok() {
  lsbox_->HideEditor();
  // An image layer whose file has gone is kept (the file may come back); the user hears of it once.
  std::string missing;
  for (const TWmItemRec& entry : entries_.Items()) {
    std::error_code error;
    if (entry.Kind == 1 && !entry.ImageFile.empty() && !std::filesystem::is_regular_file(entry.ImageFile, error))
      missing += "\n" + entry.ImageFile;
  }
  if (!missing.empty())
    ShowWarning("The picture file of a watermark layer cannot be found:" + missing +
                "\nThe layer is kept; a conversion draws it once the file is back.");
  const EffectValues values{effectSliders_[0]->value(), effectSliders_[1]->value(), effectSliders_[2]->value(),
                            effectSliders_[3]->value()};
  StoreWaterMark(entries_.Items(), Placements(), values, processText_->isChecked(), processImage_->isChecked(), job_);
  player_->SetHook(false);
  player_->Stop(true);
  accept();
}

// The closed_ guard makes the teardown run once even if done() is called again. It also makes
// ShowPendingFrame and StateChanged ignore late calls. The hook is switched off before the layers
// go, so no frame arrives for removed layers.
void WinWaterMark::done(int result) {
  if (!closed_) {
    closed_ = true;
    player_->SetHook(false);
    if (result != QDialog::Accepted) player_->Stop(true);  // Cancel waits; Ok has waited already
    pass_->DiscardFrameCopy();
    view_->Select(nullptr);
    // Layers are removed before entries_.Clear(). After Clear the count is 0 and this loop would
    // remove nothing.
    for (int i = 0; i < entries_.Count(); ++i) view_->RemoveLayer(LayerOf(i));
    entries_.Clear();
    lsbox_->HideEditor();
  }
  QDialog::done(result);
}

}  // namespace quadrel
