/*
 * Implements the crop band. The eight handle squares are rebuilt from the band whenever they are
 * needed, and GripAt tests a point against them before testing the inside. A left press records
 * the grip, the band and the press point. Each later move computes a proposed band from those
 * saved values and the total offset, not from the current band, and hands it out through
 * dragged(); the band itself changes only when the owner calls SetBand. While no grip is held,
 * moves only update the cursor shape.
 */
#include "ui/RubberBand.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <array>
#include <utility>

namespace quadrel {
namespace {

// Side of a handle square in pixels. Each square is centred on its point, so it reaches 3 pixels
// to either side.
constexpr int kHandle = 6;

// The eight handles and the grip each stands for.
std::array<std::pair<QRect, RubberBand::Grip>, 8> Handles(const QRect& b) {
  using G = RubberBand::Grip;
  // Right and bottom are left + width and top + height, one past QRect's right() and bottom(). The
  // handles therefore sit on the outer edge: a 100x50 band at 10,10 has its right handles at x
  // 110.
  const int l = b.left(), r = b.left() + b.width(), t = b.top(), bo = b.top() + b.height();
  const int cx = l + b.width() / 2, cy = t + b.height() / 2;
  const auto at = [](int x, int y) { return QRect(x - kHandle / 2, y - kHandle / 2, kHandle, kHandle); };
  return {{{at(l, t), G::TopLeft},
           {at(cx, t), G::Top},
           {at(r, t), G::TopRight},
           {at(r, cy), G::Right},
           {at(r, bo), G::BottomRight},
           {at(cx, bo), G::Bottom},
           {at(l, bo), G::BottomLeft},
           {at(l, cy), G::Left}}};
}

Qt::CursorShape CursorFor(RubberBand::Grip grip) {
  using G = RubberBand::Grip;
  switch (grip) {
    case G::Move: return Qt::SizeAllCursor;
    case G::Left:
    case G::Right: return Qt::SizeHorCursor;
    case G::Top:
    case G::Bottom: return Qt::SizeVerCursor;
    case G::TopLeft:
    case G::BottomRight: return Qt::SizeFDiagCursor;
    case G::TopRight:
    case G::BottomLeft: return Qt::SizeBDiagCursor;
    case G::None: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

RubberBand::RubberBand(QWidget* parent) : QWidget(parent) {
  // The translucent background lets the picture view underneath show wherever nothing is painted.
  setAttribute(Qt::WA_TranslucentBackground);
  // Mouse tracking delivers moves without a held button, which the cursor feedback in
  // mouseMoveEvent needs.
  setMouseTracking(true);
}

void RubberBand::SetBand(const QRect& band) {
  band_ = band;
  update();
}

void RubberBand::SetPicture(const QRect& picture) {
  picture_ = picture;
  update();
}

RubberBand::Grip RubberBand::GripAt(const QPoint& at) const {
  // An empty band has neither handles nor an inside, so nothing can be grabbed.
  if (band_.isEmpty()) return Grip::None;
  for (const auto& [area, grip] : Handles(band_))
    if (area.adjusted(-1, -1, 1, 1).contains(at)) return grip;
  return band_.contains(at) ? Grip::Move : Grip::None;
}

QRect RubberBand::Dragged(const QRect& start, Grip grip, const QPoint& delta) {
  int l = start.left(), t = start.top(), r = start.left() + start.width(), b = start.top() + start.height();
  const int dx = delta.x(), dy = delta.y();
  switch (grip) {
    // Move keeps the size and shifts the whole band by the offset.
    case Grip::Move: return start.translated(delta);
    // Each dragged edge is held at least one pixel from the opposite edge. Dragging the left edge
    // of a band spanning 0..100 by +150 gives left 99 and width 1.
    case Grip::Left: l = std::min(l + dx, r - 1); break;
    case Grip::Right: r = std::max(r + dx, l + 1); break;
    case Grip::Top: t = std::min(t + dy, b - 1); break;
    case Grip::Bottom: b = std::max(b + dy, t + 1); break;
    case Grip::TopLeft: l = std::min(l + dx, r - 1); t = std::min(t + dy, b - 1); break;
    case Grip::TopRight: r = std::max(r + dx, l + 1); t = std::min(t + dy, b - 1); break;
    case Grip::BottomLeft: l = std::min(l + dx, r - 1); b = std::max(b + dy, t + 1); break;
    case Grip::BottomRight: r = std::max(r + dx, l + 1); b = std::max(b + dy, t + 1); break;
    case Grip::None: break;
  }
  return QRect(l, t, r - l, b - t);
}

void RubberBand::paintEvent(QPaintEvent*) {
  // A disabled or empty band draws nothing, so the view below shows unshaded.
  if (band_.isEmpty() || !isEnabled()) return;
  QPainter p(this);
  // The parts that will be cut off are shaded.
  const QRegion cut = QRegion(picture_).subtracted(QRegion(band_));
  // The picture minus the band can be up to four rectangles; each one is darkened with translucent
  // black.
  for (const QRect& r : cut) p.fillRect(r, QColor(0, 0, 0, 110));
  QPen dashed(Qt::white, 1, Qt::DashLine);
  p.setPen(QPen(Qt::black, 1));
  // A solid black outline under a white dashed one keeps the border visible on both light and dark
  // pictures. The -1 shrink keeps the one-pixel pen inside the band.
  p.drawRect(band_.adjusted(0, 0, -1, -1));
  p.setPen(dashed);
  p.drawRect(band_.adjusted(0, 0, -1, -1));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  for (const auto& handle : Handles(band_)) p.drawRect(handle.first.adjusted(0, 0, -1, -1));
}

void RubberBand::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A press outside the band leaves grip_ at None, so later moves only change the cursor.
  grip_ = GripAt(event->position().toPoint());
  if (grip_ == Grip::None) return;
  pressBand_ = band_;
  // Moves are measured from this saved point and band, so an edge held back by the one-pixel limit
  // catches up when the pointer comes back.
  pressAt_ = event->position().toPoint();
  emit pressed();
}

void RubberBand::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (grip_ == Grip::None) {
    setCursor(CursorFor(GripAt(at)));
    return;
  }
  const QRect proposed = Dragged(pressBand_, grip_, at - pressAt_);
  // The second argument is the pointer's position relative to the proposed band's top-left corner.
  emit dragged(proposed, at - proposed.topLeft());
}

void RubberBand::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing ends the drag; the band stays as the owner last set it.
  if (event->button() == Qt::LeftButton) grip_ = Grip::None;
}

}  // namespace quadrel
