#include "ui/RangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "edit/WaterMarkEntries.h"

namespace quadrel {
namespace {

constexpr int kThumbWidth = 10;

}  // namespace

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(20);
}

void RangeSlider::SetMaximum(int maximum) {
  maximum_ = std::max(maximum, 0);
  Apply(lower_, upper_, false);
  update();
}

void RangeSlider::SetLower(int value) { Apply(value, upper_, true); }
void RangeSlider::SetUpper(int value) { Apply(lower_, value, false); }

void RangeSlider::Apply(int lower, int upper, bool lowerMoved) {
  const TimeRange r = ClampTimeRange({lower, upper}, maximum_, lowerMoved);
  if (r.Start == lower_ && r.End == upper_) return;
  lower_ = r.Start;
  upper_ = r.End;
  update();
  emit Changed(lower_, upper_);
}

double RangeSlider::XOf(int value) const {
  const double span = std::max(1, width() - kThumbWidth);
  return kThumbWidth / 2.0 + (maximum_ > 0 ? span * value / maximum_ : 0.0);
}

int RangeSlider::ValueAt(double x) const {
  const double span = std::max(1, width() - kThumbWidth);
  return static_cast<int>(std::lround((x - kThumbWidth / 2.0) / span * maximum_));
}

void RangeSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int mid = height() / 2;
  p.fillRect(QRectF(kThumbWidth / 2.0, mid - 2, width() - kThumbWidth, 4), palette().mid());
  p.fillRect(QRectF(XOf(lower_), mid - 2, XOf(upper_) - XOf(lower_), 4), palette().highlight());
  p.setPen(palette().shadow().color());
  for (int value : {lower_, upper_}) {
    p.setBrush(palette().button());
    p.drawRect(QRectF(XOf(value) - kThumbWidth / 2.0, 2, kThumbWidth, height() - 5));
  }
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
  const double x = event->position().x();
  draggingUpper_ = std::abs(x - XOf(upper_)) < std::abs(x - XOf(lower_)) ||
                   (lower_ == upper_ - 1 && x > XOf(upper_));
  mouseMoveEvent(event);
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const int value = ValueAt(event->position().x());
  if (draggingUpper_)
    SetUpper(value);
  else
    SetLower(value);
}

void RangeSlider::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
  if (step == 0) return QWidget::keyPressEvent(event);
  if (event->modifiers() & Qt::ShiftModifier)
    SetUpper(upper_ + step);
  else
    SetLower(lower_ + step);
}

}  // namespace quadrel
