// quadrel: the desktop program. It takes no command-line arguments.
#include <memory>

#include "app/ApplicationTitle.h"
#include "app/Messages.h"
#include "engine/support/MainThread.h"
#include "platform/ExecutablePath.h"
#include "ui/QtMainThread.h"
#include "ui/QtMessages.h"
#include "ui/QuadrelApplication.h"
#include "ui/WinCover.h"
#include "ui/WinMain.h"

// The application object is made before any widget. The main-thread dispatcher and message sink
// are installed before either window is built. The cover is repainted and events are processed, so
// it is drawn before WinMain is constructed. app.exec() runs the event loop, and its return value
// is the exit code.
int main(int argc, char** argv) {
  quadrel::QuadrelApplication app(argc, argv);
  quadrel::InstallMainThread(std::make_shared<quadrel::QtMainThreadDispatcher>());
  quadrel::InstallMessages(std::make_shared<quadrel::QtMessages>());

  quadrel::WinCover cover(quadrel::platform::ExecutableDir());
  cover.show();
  cover.repaint();
  QApplication::processEvents();

  quadrel::SetApplicationTitle(quadrel::kStartTitle);

  quadrel::WinMain window;
  cover.WatchMainWindow(&window);
  window.show();
  return app.exec();
}
