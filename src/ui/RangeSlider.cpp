/*
 * Implements the two-handle range slider. Values map to x positions over a groove that is inset by
 * half a handle at each end. Mouse presses, drags and keys all go through MoveActive, which clamps
 * the active handle against the other handle and signals only real changes. SetMaximum and
 * SetRange clamp silently and emit nothing. active_ and dragging_ are shared between the handlers:
 * a left press picks the handle and starts dragging, and later moves follow it until the left
 * button is released.
 */
#include "ui/RangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>

namespace quadrel {
namespace {

// Handle width in pixels. The groove is inset by kHandleWidth / 2 (4 pixels) on each side, so a
// handle at either end stays fully inside the widget.
constexpr int kHandleWidth = 9;

}  // namespace

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent) {
  // Strong focus lets the widget take focus by Tab or by click, which keyPressEvent needs and
  // which paintEvent uses to highlight the active handle.
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(16);
}

QSize RangeSlider::sizeHint() const { return QSize(200, 18); }

void RangeSlider::SetMaximum(int maximum) {
  // A negative maximum becomes 0. SetRange then re-clamps both handles into the new range: 30..80
  // with a new maximum of 50 becomes 30..50.
  maximum_ = std::max(maximum, 0);
  SetRange(lower_, upper_);
}

void RangeSlider::SetRange(int lower, int upper) {
  lower_ = std::clamp(lower, 0, maximum_);
  // upper is clamped after lower, against it, so it can never fall below it: SetRange(70, 20)
  // gives 70..70.
  upper_ = std::clamp(upper, lower_, maximum_);
  update();
}

int RangeSlider::ValueToX(int value) const {
  const int span = width() - kHandleWidth;
  // A zero maximum or a widget no wider than a handle puts every value at the left end.
  if (maximum_ <= 0 || span <= 0) return kHandleWidth / 2;
  // The product is taken in 64 bits so large maxima cannot overflow it. With width 209 the span is
  // 200, so for maximum 1000 the value 500 maps to 4 + 500 * 200 / 1000 = 104.
  return kHandleWidth / 2 + static_cast<int>(static_cast<int64_t>(value) * span / maximum_);
}

int RangeSlider::XToValue(int x) const {
  const int span = width() - kHandleWidth;
  if (maximum_ <= 0 || span <= 0) return 0;
  // Positions left or right of the groove clamp to its ends, so dragging past the widget's edge
  // gives 0 or the maximum.
  const int64_t along = std::clamp(x - kHandleWidth / 2, 0, span);
  // Adding span / 2 rounds to the nearest value instead of truncating. With span 200 and maximum
  // 1000, x 104 gives along 100 and (100000 + 100) / 200 = 500.
  return static_cast<int>((along * maximum_ + span / 2) / span);
}

void RangeSlider::MoveActive(int value) {
  if (active_ == Handle::Lower) {
    // The lower handle stops at upper_ and the upper handle at lower_, so the two handles may meet
    // but never cross.
    value = std::clamp(value, 0, upper_);
    // Returning early on an unchanged value means no repaint and no signal, for example while
    // dragging past an end.
    if (value == lower_) return;
    lower_ = value;
    update();
    emit lowerMoved(lower_);
  } else {
    value = std::clamp(value, lower_, maximum_);
    if (value == upper_) return;
    upper_ = value;
    update();
    emit upperMoved(upper_);
  }
}

void RangeSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const int mid = height() / 2;
  const QRect groove(kHandleWidth / 2, mid - 2, width() - kHandleWidth, 4);
  p.fillRect(groove, pal.color(QPalette::Mid));
  const int x0 = ValueToX(lower_), x1 = ValueToX(upper_);
  // The highlighted stretch is at least one pixel wide, so it still shows when both handles sit on
  // one value.
  p.fillRect(QRect(x0, mid - 3, std::max(x1 - x0, 1), 6), pal.color(QPalette::Highlight));
  for (Handle h : {Handle::Lower, Handle::Upper}) {
    const int x = h == Handle::Lower ? x0 : x1;
    // A small pointer that opens towards the stretch.
    QPainterPath path;
    const int top = 1, bottom = height() - 2;
    if (h == Handle::Lower) {
      path.moveTo(x, top);
      path.lineTo(x + kHandleWidth / 2, top);
      path.lineTo(x, bottom);
      path.lineTo(x - kHandleWidth / 2, bottom);
      path.lineTo(x - kHandleWidth / 2, top);
    } else {
      path.moveTo(x, top);
      path.lineTo(x - kHandleWidth / 2, top);
      path.lineTo(x, bottom);
      path.lineTo(x + kHandleWidth / 2, bottom);
      path.lineTo(x + kHandleWidth / 2, top);
    }
    path.closeSubpath();
    // The active handle is only highlighted while the widget has focus, because keys move it only
    // then.
    const bool active = h == active_ && hasFocus();
    p.setPen(pal.color(QPalette::Dark));
    p.setBrush(active ? pal.color(QPalette::Highlight).lighter(130) : pal.color(QPalette::Button));
    p.drawPath(path);
  }
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
  const int x = static_cast<int>(event->position().x());
  // Pixel distances from the press to each handle. When the handles coincide, the tie is broken by
  // side, so the user can pull them apart in either direction.
  const int toLower = std::abs(x - ValueToX(lower_)), toUpper = std::abs(x - ValueToX(upper_));
  // Handles on one place: the one on the side the press lies on.
  if (toLower == toUpper) active_ = x < ValueToX(lower_) ? Handle::Lower : Handle::Upper;
  else active_ = toLower < toUpper ? Handle::Lower : Handle::Upper;
  dragging_ = true;
  // The chosen handle jumps straight to the pressed position, and this move signals like any drag.
  MoveActive(XToValue(x));
  // A repaint is needed even when the value stays the same, because the active handle may have
  // changed.
  update();
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
  // Move events without a held button are not tracked here. dragging_ makes the widget follow only
  // a drag that began with a left press.
  if (dragging_) MoveActive(XToValue(static_cast<int>(event->position().x())));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void RangeSlider::keyPressEvent(QKeyEvent* event) {
  const int value = active_ == Handle::Lower ? lower_ : upper_;
  // A page is a tenth of the maximum, but at least 1: maximum 100 gives 10, and maximum 5 gives 1.
  const int page = std::max(maximum_ / 10, 1);
  switch (event->key()) {
    // Steps past either end, or past the other handle, are clamped by MoveActive.
    case Qt::Key_Left: MoveActive(value - 1); break;
    case Qt::Key_Right: MoveActive(value + 1); break;
    case Qt::Key_PageDown: MoveActive(value - page); break;
    case Qt::Key_PageUp: MoveActive(value + page); break;
    case Qt::Key_Home: MoveActive(0); break;
    case Qt::Key_End: MoveActive(maximum_); break;
    case Qt::Key_Space:
      // Space only switches which handle is active; nothing moves and nothing is signalled.
      active_ = active_ == Handle::Lower ? Handle::Upper : Handle::Lower;
      update();
      break;
    // Keys not handled here go to the base class, so they can reach the parent.
    default: return QWidget::keyPressEvent(event);
  }
}

}  // namespace quadrel
