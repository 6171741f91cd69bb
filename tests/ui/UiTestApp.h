#pragma once
// The one application object of the window tests (offscreen), and where the
// tests save pictures of the windows when QUADREL_SCREENS_DIR is set. The tests
// run under a decimal-comma locale (German), as many users do: the program must
// still write and read numbers the C way.
#include <QWidget>
#include <clocale>
#include <cstdlib>

#include "ui/QuadrelApplication.h"

namespace quadrel::test {

inline constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";

inline QApplication& UiApp() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("LC_ALL", kDecimalCommaLocale, 1);
    setenv("LANG", kDecimalCommaLocale, 1);
    return new QuadrelApplication(argc, argv);
  }();
  return *app;
}

inline void SaveScreen(QWidget& widget, const char* name) {
  if (const char* dir = std::getenv("QUADREL_SCREENS_DIR"); dir && *dir) {
    widget.grab().save(QString(dir) + "/" + name + ".png");
  }
}

}  // namespace quadrel::test
