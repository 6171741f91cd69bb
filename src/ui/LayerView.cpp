/*
 * Shows the frame picture scaled to fit, with watermark layers above it, and lets the user select,
 * move and resize one layer with the mouse. PictureItem holds the frame at z -1, and the scene
 * rectangle follows its size, so scene coordinates are frame pixels. Refit then scales the scene
 * uniformly into the viewport. Selection, the active handle and the drag state live in the view.
 * drawForeground paints the dashed band and eight handles in view pixels. mousePressEvent picks a
 * handle or the topmost layer, and mouseMoveEvent moves or resizes the layer relative to the
 * rectangle saved at the press, reporting every change through LayerChanged.
 */
#include "ui/LayerView.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/LayerItem.h"

namespace quadrel {
namespace {

constexpr int kSquare = 13;          // checkerboard squares, view pixels
constexpr double kHandleReach = 5;   // how near a handle a press must be, view pixels
constexpr double kHandleSize = 7;
constexpr double kMinHalfSize = 2;   // a symmetric resize keeps each half at least this
// Scene size used while there is no picture.
const QSize kNoPictureSize(440, 330);

}  // namespace

// The frame under the layers, drawn nearest-pixel at frame-pixel scale.
class PictureItem final : public QGraphicsItem {
 public:
  void SetImage(const QImage& image) {
    // Geometry is re-announced only when the size differs, since the bounding rect depends on
    // nothing else.
    if (image.size() != image_.size()) prepareGeometryChange();
    image_ = image;
    update();
  }
  const QImage& Image() const { return image_; }
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), QSizeF(image_.size())); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (!image_.isNull()) painter->drawImage(QPointF(0, 0), image_);
  }

 private:
  QImage image_;
};

LayerView::LayerView(QWidget* parent) : QGraphicsView(parent) {
  setScene(new QGraphicsScene(this));
  scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(kNoPictureSize)));
  picture_ = new PictureItem;
  // z -1 keeps the frame under every layer, because AddLayer gives layers z values of 0 or more.
  picture_->setZValue(-1);
  scene()->addItem(picture_);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignCenter);
  setRenderHint(QPainter::SmoothPixmapTransform, false);
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  setCacheMode(QGraphicsView::CacheNone);
  setMouseTracking(true);
  // With no anchors, position and scale come only from Refit's setTransform and centerOn.
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
}

void LayerView::SetPicture(const QImage& picture) {
  const bool resized = picture.size() != picture_->Image().size();
  picture_->SetImage(picture);
  if (resized) {
    // A null picture falls back to the default scene size, so Refit still has a non-empty scene.
    scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(picture.isNull() ? kNoPictureSize : picture.size())));
    Refit();
  }
}

QSize LayerView::PictureSize() const { return picture_->Image().size(); }

const QImage& LayerView::Picture() const { return picture_->Image(); }

QPointF LayerView::VisibleCentre() const { return ToFrame(QRectF(viewport()->rect()).center()); }

void LayerView::AddLayer(LayerItem* layer) {
  qreal top = 0;
  // A new layer goes on top: with layers at z 0 and 1 it gets 2, and the first layer gets 0.
  for (QGraphicsItem* item : scene()->items())
    if (item != picture_) top = std::max(top, item->zValue() + 1);
  layer->setZValue(top);
  scene()->addItem(layer);
}

void LayerView::RemoveLayer(LayerItem* layer) {
  if (layer == nullptr) return;
  if (layer == selected_) Select(nullptr);
  scene()->removeItem(layer);
  delete layer;
}

void LayerView::Restack(const std::vector<LayerItem*>& order) {
  // Vector position becomes z, so order[0] is bottommost; null entries are skipped and keep their
  // z.
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] != nullptr) order[i]->setZValue(static_cast<qreal>(i));
}

void LayerView::Select(LayerItem* layer) {
  selected_ = layer;
  // Any drag in progress is dropped whenever the selection changes.
  drag_ = Drag::None;
  viewport()->update();
}

// viewportTransform includes both scroll position and scale, so these map between frame pixels and
// viewport pixels.
QPointF LayerView::ToView(const QPointF& framePoint) const { return viewportTransform().map(framePoint); }

QPointF LayerView::ToFrame(const QPointF& viewPoint) const {
  return viewportTransform().inverted().map(viewPoint);
}

void LayerView::Refit() {
  const QRectF scene = sceneRect();
  const QSizeF area = viewport()->size();
  if (scene.isEmpty() || area.isEmpty()) return;
  // Fit-inside scale: a 880x500 viewport over a 440x330 scene gives min(2, 1.515) = 1.515.
  const double scale = std::min(area.width() / scene.width(), area.height() / scene.height());
  setTransform(QTransform::fromScale(scale, scale));
  centerOn(scene.center());
}

void LayerView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  Refit();
}

void LayerView::drawBackground(QPainter* painter, const QRectF&) {
  painter->save();
  // Resetting the transform keeps the squares at 13 viewport pixels at any zoom.
  painter->resetTransform();
  const QRect area = viewport()->rect();
  for (int row = 0; row * kSquare < area.height(); ++row)
    for (int column = 0; column * kSquare < area.width(); ++column)
      painter->fillRect(column * kSquare, row * kSquare, kSquare, kSquare,
                        (row % 2) == (column % 2) ? QColor(176, 176, 176) : QColor(Qt::white));
  painter->restore();
}

QPointF LayerView::HandleCentre(int handle) const {
  const QRectF r(ToView(selected_->Rect().topLeft()), ToView(selected_->Rect().bottomRight()));
  // Handles run clockwise from the top-left: 0 top-left, 1 top, 2 top-right, 3 right, 4
  // bottom-right, 5 bottom, 6 bottom-left, 7 left. Callers must have a selected layer.
  const double xs[] = {r.left(), r.center().x(), r.right(), r.right(), r.right(), r.center().x(), r.left(), r.left()};
  const double ys[] = {r.top(), r.top(), r.top(), r.center().y(), r.bottom(), r.bottom(), r.bottom(), r.center().y()};
  return {xs[handle], ys[handle]};
}

void LayerView::drawForeground(QPainter* painter, const QRectF&) {
  if (selected_ == nullptr) return;
  painter->save();
  painter->resetTransform();
  painter->setRenderHint(QPainter::Antialiasing, false);
  // Drawn in viewport pixels, so the band and handles keep their size at any zoom.
  const QRectF band(ToView(selected_->Rect().topLeft()), ToView(selected_->Rect().bottomRight()));
  painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(band);
  painter->setPen(QPen(Qt::black, 1));
  painter->setBrush(Qt::white);
  for (int h = 0; h < 8; ++h) {
    const QPointF c = HandleCentre(h);
    painter->drawRect(QRectF(c.x() - kHandleSize / 2, c.y() - kHandleSize / 2, kHandleSize, kHandleSize));
  }
  painter->restore();
}

int LayerView::HandleAt(const QPointF& viewPoint) const {
  if (selected_ == nullptr) return -1;
  for (int h = 0; h < 8; ++h) {
    const QPointF c = HandleCentre(h);
    // The hit area is a square reaching 5 pixels each way; where handles overlap on a tiny layer,
    // the lowest index wins.
    if (std::abs(c.x() - viewPoint.x()) <= kHandleReach && std::abs(c.y() - viewPoint.y()) <= kHandleReach) return h;
  }
  return -1;
}

LayerItem* LayerView::LayerAt(const QPointF& framePoint) const {
  LayerItem* found = nullptr;
  // Picks the visible layer with the highest z whose rectangle holds the point; on equal z, the
  // first one found is kept.
  for (QGraphicsItem* item : scene()->items()) {
    auto* layer = dynamic_cast<LayerItem*>(item);
    if (layer == nullptr || !layer->isVisible() || !layer->Rect().contains(framePoint)) continue;
    if (found == nullptr || layer->zValue() > found->zValue()) found = layer;
  }
  return found;
}

void LayerView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  pressFrame_ = ToFrame(at);
  // Handles are tested before layers, so a press on a handle resizes even if another layer lies
  // underneath.
  handle_ = HandleAt(at);
  if (handle_ >= 0) {
    drag_ = Drag::Resize;
    pressRect_ = selected_->Rect();
    return;
  }
  LayerItem* layer = LayerAt(pressFrame_);
  if (layer == nullptr) {
    Select(nullptr);
    emit SelectionCleared();
    return;
  }
  Select(layer);
  emit LayerClicked(layer);
  // A LayerClicked handler may change the selection; a move starts only if this layer is still
  // selected.
  if (selected_ != layer) return;
  drag_ = Drag::Move;
  pressRect_ = layer->Rect();
}

void LayerView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF now = ToFrame(event->position());
  if (selected_ != nullptr && drag_ == Drag::Move) {
    // The offset from the press point is applied to the rectangle saved at the press, so repeated
    // moves do not accumulate drift.
    selected_->MoveTo(pressRect_.topLeft() + (now - pressFrame_));
    viewport()->update();
    emit LayerChanged(selected_);
  } else if (selected_ != nullptr && drag_ == Drag::Resize) {
    const bool moveLeft = handle_ == 0 || handle_ == 6 || handle_ == 7;
    const bool moveRight = handle_ == 2 || handle_ == 3 || handle_ == 4;
    const bool moveTop = handle_ == 0 || handle_ == 1 || handle_ == 2;
    const bool moveBottom = handle_ == 4 || handle_ == 5 || handle_ == 6;
    QRectF r = pressRect_;
    // With Ctrl held, for a centre x of 100, a pointer at 130 gives half 30 (edges 70..130), and a
    // pointer at 101 gives the minimum half 2 (edges 98..102).
    if (event->modifiers() & Qt::ControlModifier) {
      // Symmetric about the old centre: the dragged edge gives the half-size.
      const QPointF centre = pressRect_.center();
      if (moveLeft || moveRight) {
        const double half = std::max(kMinHalfSize, std::abs(now.x() - centre.x()));
        r.setLeft(centre.x() - half);
        r.setRight(centre.x() + half);
      }
      if (moveTop || moveBottom) {
        const double half = std::max(kMinHalfSize, std::abs(now.y() - centre.y()));
        r.setTop(centre.y() - half);
        r.setBottom(centre.y() + half);
      }
    } else {
      // Each dragged edge stays at least 1 frame pixel from the opposite one; for example, with
      // the right edge at 50 and the pointer at 60, left becomes 49.
      if (moveLeft) r.setLeft(std::min(now.x(), r.right() - 1));
      if (moveRight) r.setRight(std::max(now.x(), r.left() + 1));
      if (moveTop) r.setTop(std::min(now.y(), r.bottom() - 1));
      if (moveBottom) r.setBottom(std::max(now.y(), r.top() + 1));
    }
    selected_->SetRect(r);
    viewport()->update();
    emit LayerChanged(selected_);
  }
  if (selected_ != nullptr) emit MouseMovedOverPicture();
  QGraphicsView::mouseMoveEvent(event);
}

void LayerView::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release ends a drag.
  if (event->button() == Qt::LeftButton) drag_ = Drag::None;
}

}  // namespace quadrel
