#pragma once
// A rectangle with eight handles over a picture, moved by dragging its inside and
// sized by dragging a handle. The widget covers the picture area; the band is a
// rectangle in the widget's pixels. Each mouse move while dragging proposes a new
// band through dragged(); the owner applies its rules and sets the band it keeps.
#include <QRect>
#include <QWidget>

namespace quadrel {

class RubberBand final : public QWidget {
  Q_OBJECT
 public:
  // Which part of the band the mouse holds.
  enum class Grip { None, Move, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

  explicit RubberBand(QWidget* parent = nullptr);

  void SetBand(const QRect& band);
  const QRect& Band() const { return band_; }
  // The picture under the band: what lies outside the band is shaded there.
  void SetPicture(const QRect& picture);
  // The part of the band under a point (handles first, then the inside).
  Grip GripAt(const QPoint& at) const;
  // The band that dragging the grip by delta from start gives (never narrower or
  // lower than a pixel).
  static QRect Dragged(const QRect& start, Grip grip, const QPoint& delta);

 signals:
  void pressed();
  // The proposed band and the pointer's position inside it.
  void dragged(const QRect& band, const QPoint& pointerInBand);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRect band_;
  QRect picture_;
  Grip grip_ = Grip::None;
  QRect pressBand_;
  QPoint pressAt_;
};

}  // namespace quadrel
