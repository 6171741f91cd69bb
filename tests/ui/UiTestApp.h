#pragma once
// The one QApplication of the window tests (offscreen), and where the tests
// save pictures of the windows when QUADREL_SCREENS_DIR is set.
#include <QApplication>
#include <QWidget>
#include <cstdlib>

namespace quadrel::test {

inline QApplication& UiApp() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

inline void SaveScreen(QWidget& widget, const char* name) {
  if (const char* dir = std::getenv("QUADREL_SCREENS_DIR"); dir && *dir) {
    widget.grab().save(QString(dir) + "/" + name + ".png");
  }
}

}  // namespace quadrel::test
