#pragma once
// A slider with two thumbs on one groove: the lower and the upper end of a range
// of whole numbers, the lower always at least one below the upper. Mouse: the
// nearer thumb follows the pointer. Keys: Left and Right move the lower thumb,
// with Shift the upper one.
#include <QWidget>

namespace quadrel {

class RangeSlider final : public QWidget {
  Q_OBJECT
 public:
  explicit RangeSlider(QWidget* parent = nullptr);

  int Minimum() const { return 0; }
  int Maximum() const { return maximum_; }
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  // Sets the range 0..maximum and puts both thumbs back inside it.
  void SetMaximum(int maximum);
  // Move one thumb; the other gives way only as far as the rule needs.
  void SetLower(int value);
  void SetUpper(int value);

  QSize sizeHint() const override { return {200, 24}; }

 signals:
  void Changed(int lower, int upper);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Apply(int lower, int upper, bool lowerMoved);
  double XOf(int value) const;
  int ValueAt(double x) const;

  int maximum_ = 0;
  int lower_ = 0;
  int upper_ = 0;
  bool draggingUpper_ = false;
};

}  // namespace quadrel
