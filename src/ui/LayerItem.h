#pragma once
// One on-screen watermark layer over the picture of the effects dialog: a
// rectangle in frame pixels, a master opacity 0..255 and its picture, painted as
// the frame hook draws the layer (a text layer's picture fills its rectangle and is
// made again when the size changes; an image is drawn at its own size).
#include <QGraphicsItem>
#include <QImage>
#include <functional>

namespace quadrel {

class LayerItem final : public QGraphicsItem {
 public:
  enum Kind { Text = 0, Image = 1 };
  // Makes a text layer's picture for a size.
  using TextRender = std::function<QImage(QSize)>;

  static LayerItem* MakeText(TextRender render, const QRectF& rect, int opacity);
  static LayerItem* MakeImage(const QImage& picture, const QRectF& rect, int opacity);

  Kind Tag() const { return kind_; }
  QRectF Rect() const { return rect_; }
  void SetRect(const QRectF& rect);
  void MoveTo(const QPointF& topLeft) { SetRect(QRectF(topLeft, rect_.size())); }
  int Opacity() const { return opacity_; }
  void SetOpacity(int opacity);
  const QImage& Picture() const { return picture_; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  LayerItem(Kind kind, TextRender render, const QImage& picture, const QRectF& rect, int opacity);
  void RenderText();

  Kind kind_;
  TextRender render_;
  QImage picture_;
  QRectF rect_;
  int opacity_;
};

}  // namespace quadrel
