#pragma once
// The splash window: one picture, borderless and centred, shown while the
// program starts; it closes itself on the first one-second tick after the main
// window has appeared.
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

namespace quadrel {

class WinCover final : public QWidget {
  Q_OBJECT
 public:
  // Loads skin/quadrelcover.jpg from the folder when it exists.
  explicit WinCover(const std::string& executableDir);

  // The window whose showing ends the splash.
  void WatchMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
  const QPixmap& Picture() const { return picture_; }

  // The built-in picture, 399 x 239.
  static QPixmap BuiltInPicture();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Tick();

  QPixmap picture_;
  QTimer timer_;
  QPointer<QWidget> mainWindow_;
};

}  // namespace quadrel
