#include "ui/LayerItem.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quadrel {

LayerItem* LayerItem::MakeText(TextRender render, const QRectF& rect, int opacity) {
  return new LayerItem(Text, std::move(render), {}, rect, opacity);
}

LayerItem* LayerItem::MakeImage(const QImage& picture, const QRectF& rect, int opacity) {
  return new LayerItem(Image, {}, picture, rect, opacity);
}

LayerItem::LayerItem(Kind kind, TextRender render, const QImage& picture, const QRectF& rect, int opacity)
    : kind_(kind), render_(std::move(render)), picture_(picture), rect_(rect), opacity_(std::clamp(opacity, 0, 255)) {
  RenderText();
}

void LayerItem::SetRect(const QRectF& rect) {
  if (rect == rect_) return;
  prepareGeometryChange();
  const bool resized = rect.size() != rect_.size();
  rect_ = rect;
  if (resized) RenderText();
  update();
}

void LayerItem::SetOpacity(int opacity) {
  opacity_ = std::clamp(opacity, 0, 255);
  update();
}

void LayerItem::RenderText() {
  if (kind_ != Text || !render_) return;
  // The frame hook draws into a rectangle of the stored (rounded) size.
  picture_ = render_(QSize(std::max(1, static_cast<int>(std::lround(rect_.width()))),
                           std::max(1, static_cast<int>(std::lround(rect_.height())))));
}

QRectF LayerItem::boundingRect() const {
  return rect_.united(QRectF(rect_.topLeft(), QSizeF(picture_.size()))).adjusted(-1, -1, 1, 1);
}

void LayerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (picture_.isNull()) return;
  // The hook blends by opacity / 256, so 255 still lets a trace of the frame through.
  painter->setOpacity(opacity_ / 256.0);
  // Drawn at the whole pixel that Ok stores (halves to even).
  painter->drawImage(QPointF(std::nearbyint(rect_.left()), std::nearbyint(rect_.top())), picture_);
}

}  // namespace quadrel
