#include "edit/GuiApplication.h"

#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>

namespace quadrel {

bool EnsureGuiApplication() {
  if (qGuiApp != nullptr) return true;
  if (QCoreApplication::instance() != nullptr) return false;
  // Lives until the process ends; Qt keeps references to argc and argv.
  static int argc = 3;
  static char name[] = "quadrel-cli";
  static char platformOption[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, platformOption, platform, nullptr};
  static std::unique_ptr<QGuiApplication> application;
  application = std::make_unique<QGuiApplication>(argc, argv);
  return true;
}

}  // namespace quadrel
