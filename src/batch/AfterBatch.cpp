#include <QGuiApplication>

#include "batch/BatchController.h"
#include "platform/Shutdown.h"
#include "platform/qt/OpenAddress.h"

namespace quadrel {

AfterBatchActions PlatformAfterBatchActions() {
  AfterBatchActions actions;
  actions.OpenFolder = [](const std::string& folder) {
    // The desktop's file browser; without a Qt application (quadrel-cli) the
    // desktop's opener is run directly, its chatter kept off standard output,
    // which carries the command's results (the JSON lines with --json).
    if (QGuiApplication::instance()) platform::OpenAddress(folder);
    else platform::RunCommand({"xdg-open", folder}, true);
  };
  actions.ShutDown = [] { platform::ShutDownComputer(); };
  return actions;
}

}  // namespace quadrel
