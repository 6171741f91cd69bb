#pragma once
// The picture of the effects dialog with its watermark layers: the frame scaled to
// fit the view with its aspect kept, centred, nearest-pixel, over a checkerboard;
// every layer in frame pixels whatever the display size. The selected layer
// carries a rubber band that moves it and resizes it by eight handles (with Ctrl
// held, symmetrically about its centre).
#include <QGraphicsView>
#include <QImage>
#include <vector>

namespace quadrel {

class LayerItem;
class PictureItem;

class LayerView final : public QGraphicsView {
  Q_OBJECT
 public:
  explicit LayerView(QWidget* parent = nullptr);

  // The frame shown under the layers; a new size refits the view.
  void SetPicture(const QImage& picture);
  QSize PictureSize() const;
  const QImage& Picture() const;
  // The view's visible centre in frame pixels.
  QPointF VisibleCentre() const;

  // The scene takes the layer; the last one added is drawn on top.
  void AddLayer(LayerItem* layer);
  // Removes and deletes the layer (clears the selection when it was selected).
  void RemoveLayer(LayerItem* layer);
  // Stacking: z order follows the given list (first lowest).
  void Restack(const std::vector<LayerItem*>& order);

  LayerItem* Selected() const { return selected_; }
  void Select(LayerItem* layer);

  // Frame pixels to view pixels and back.
  QPointF ToView(const QPointF& framePoint) const;
  QPointF ToFrame(const QPointF& viewPoint) const;

 signals:
  // The user pressed on a layer (it is selected now).
  void LayerClicked(LayerItem* layer);
  // The user pressed beside every layer (nothing is selected now).
  void SelectionCleared();
  // The selected layer was moved or resized with the mouse.
  void LayerChanged(LayerItem* layer);
  // The mouse moved over the picture while a layer is selected.
  void MouseMovedOverPicture();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Handles 0..7: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
  int HandleAt(const QPointF& viewPoint) const;
  QPointF HandleCentre(int handle) const;
  LayerItem* LayerAt(const QPointF& framePoint) const;
  void Refit();

  PictureItem* picture_ = nullptr;
  LayerItem* selected_ = nullptr;
  enum class Drag { None, Move, Resize } drag_ = Drag::None;
  int handle_ = -1;
  QPointF pressFrame_;  // where the drag started, frame pixels
  QRectF pressRect_;    // the layer's rectangle then
};

}  // namespace quadrel
