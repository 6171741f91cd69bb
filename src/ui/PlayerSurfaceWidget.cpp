/*
 * Implements the player surface as a widget. The player's thread copies each composed picture in
 * under a lock and asks for a repaint, and the widget's paint handler draws that copy at the
 * top-left over black. Resizes are queued as events that the player collects through TakeEvents.
 * The size itself is kept in atomics, so ClientSize needs no lock.
 */
#include "ui/PlayerSurfaceWidget.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <cstring>

namespace quadrel {

PlayerSurfaceWidget::PlayerSurfaceWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  // Seeds the cached size before any resize event arrives, so ClientSize has an answer from the
  // first call.
  width_ = width();
  height_ = height();
}

void PlayerSurfaceWidget::ClientSize(int& width, int& height) const {
  width = width_;
  height = height_;
}

bool PlayerSurfaceWidget::Open(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // The picture's memory is made here, black, before the first picture: the first touch
  // of a large fresh buffer takes tens of milliseconds, which would make that picture late.
  std::lock_guard<std::mutex> guard(lock_);
  if (picture_.Width() != width || picture_.Height() != height) {
    picture_.Resize(width, height);
    picture_.Fill(0, 0, 0);
  }
  return true;
}

void PlayerSurfaceWidget::Present(const Bitmap24& picture) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The buffer is resized before the copy so it holds exactly ByteSize bytes; for an empty
    // picture the copy is skipped.
    picture_.Resize(picture.Width(), picture.Height());
    if (!picture.Empty()) std::memcpy(picture_.Bits(), picture.Bits(), picture.ByteSize());
  }
  repaint_.Wake();
}

void PlayerSurfaceWidget::TakeEvents(std::vector<LoopEventItem>& out) {
  std::lock_guard<std::mutex> guard(lock_);
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

Bitmap24 PlayerSurfaceWidget::Picture() const {
  std::lock_guard<std::mutex> guard(lock_);
  return picture_;
}

void PlayerSurfaceWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  std::lock_guard<std::mutex> guard(lock_);
  if (picture_.Empty()) return;
  // The QImage wraps the buffer without copying it, which is why the lock is held until drawImage
  // returns. The rows are read as 24-bit BGR with the bitmap's own stride.
  const QImage image(picture_.Bits(), picture_.Width(), picture_.Height(), picture_.Stride(), QImage::Format_BGR888);
  painter.drawImage(QPoint(0, 0), image);
}

void PlayerSurfaceWidget::resizeEvent(QResizeEvent* event) {
  width_ = event->size().width();
  height_ = event->size().height();
  std::lock_guard<std::mutex> guard(lock_);
  // Only the resize is queued here; the player learns the new size when it next calls TakeEvents.
  pending_.push_back(LoopEventItem{LoopEvent::Resized, width_, height_});
}

void PlayerSurfaceWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

}  // namespace quadrel
