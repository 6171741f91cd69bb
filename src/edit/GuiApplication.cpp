#include "edit/GuiApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/NumberConventions.h"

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
  // Deliberately never destroyed: at static destruction time Qt's own globals are
  // already gone, and destroying the application then crashes the exiting process.
  static QGuiApplication* const application = new QGuiApplication(argc, argv);
  UseCNumberConventions();  // the application took the locale from the environment
  return application != nullptr;
}

}  // namespace quadrel
