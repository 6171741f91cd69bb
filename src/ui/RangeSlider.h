#pragma once
// Two handles on one groove marking a stretch of 0..Maximum(). The mouse drags the
// handle nearer to where it is pressed; the keyboard moves the active handle
// (Left/Right by one, Page Up/Down by a tenth, Home/End to the ends) and Space
// makes the other handle active. The handles never cross. Only the user's moves
// are signalled.
#include <QWidget>

namespace quadrel {

class RangeSlider final : public QWidget {
  Q_OBJECT
 public:
  enum class Handle { Lower, Upper };

  explicit RangeSlider(QWidget* parent = nullptr);

  void SetMaximum(int maximum);
  int Maximum() const { return maximum_; }
  // Sets both handles (brought inside 0..Maximum and into order); no signal.
  void SetRange(int lower, int upper);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  Handle ActiveHandle() const { return active_; }

  // Where a value lies on the widget, and the value under an x position.
  int ValueToX(int value) const;
  int XToValue(int x) const;

  QSize sizeHint() const override;

 signals:
  void lowerMoved(int value);
  void upperMoved(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void MoveActive(int value);

  int maximum_ = 100;
  int lower_ = 0;
  int upper_ = 100;
  Handle active_ = Handle::Lower;
  bool dragging_ = false;
};

}  // namespace quadrel
