/*
 * Runs the splash window. The picture is loaded from the skin folder next to the executable or,
 * failing that, drawn at run time. showEvent sizes the window to the picture and centres it on its
 * screen. A one-second timer started in the constructor polls the window set by WatchMainWindow
 * and closes the splash once that window is visible. Because QPointer reads as null after its
 * window is destroyed, an unset or deleted main window just leaves the splash open.
 */
#include "ui/WinCover.h"

#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "app/GlobalObject.h"
#include "quadrel/Version.h"

namespace quadrel {

QPixmap WinCover::BuiltInPicture() {
  // The shapes and text below are laid out for exactly 399 x 239.
  QPixmap picture(399, 239);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 239);
  sky.setColorAt(0, QColor(28, 58, 110));
  sky.setColorAt(1, QColor(74, 140, 206));
  p.fillRect(picture.rect(), sky);
  // a strip of film frames
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 40));
  // Six translucent frames, 62 pixels apart, with a row of thirteen smaller marks 29 pixels apart
  // below them.
  for (int i = 0; i < 6; ++i) p.drawRoundedRect(18 + i * 62, 30, 52, 38, 4, 4);
  p.setBrush(QColor(255, 255, 255, 22));
  for (int i = 0; i < 13; ++i) p.drawRect(14 + i * 29, 76, 16, 8);
  p.setPen(Qt::white);
  QFont title("DejaVu Sans", 20, QFont::Bold);
  p.setFont(title);
  p.drawText(QRect(0, 104, 399, 40), Qt::AlignCenter, kProductTitle);
  p.setFont(QFont("DejaVu Sans", 10));
  p.drawText(QRect(0, 146, 399, 24), Qt::AlignCenter, QStringLiteral("Version " QUADREL_VERSION));
  p.setPen(QColor(220, 230, 245));
  p.setFont(QFont("DejaVu Sans", 8));
  p.drawText(QRect(0, 205, 399, 20), Qt::AlignCenter, QStringLiteral("Starting..."));
  return picture;
}

WinCover::WinCover(const std::string& executableDir)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen | Qt::WindowStaysOnTopHint) {
  const QString file = QString::fromStdString(executableDir) + "/skin/quadrelcover.jpg";
  // A file that exists but fails to load leaves picture_ null, so the built-in picture is used in
  // that case too.
  if (QFileInfo::exists(file)) picture_.load(file);
  if (picture_.isNull()) picture_ = BuiltInPicture();
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &WinCover::Tick);
  timer_.start();
  // With delete-on-close off, close() only hides the window, and the owner keeps and destroys the
  // object.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void WinCover::showEvent(QShowEvent* event) {
  setFixedSize(picture_.size());
  if (const QScreen* screen = this->screen()) {
    // The fixed size is set first, so rect().center() already matches the picture when the window
    // is centred. Without a screen the window stays where it was.
    move(screen->availableGeometry().center() - rect().center());
  }
  QWidget::showEvent(event);
}

void WinCover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}

void WinCover::Tick() {
  // The check runs only on a tick, so the splash closes up to a second after the main window
  // appears. Stopping the timer ends further polling.
  if (mainWindow_ && mainWindow_->isVisible()) {
    timer_.stop();
    close();
  }
}

}  // namespace quadrel
