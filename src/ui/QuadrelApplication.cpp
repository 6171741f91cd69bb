#include "ui/QuadrelApplication.h"

#include "app/NumberConventions.h"
#include "engine/FFmpegException.h"

namespace quadrel {

bool IsEngineError(const std::exception& error) { return dynamic_cast<const FFmpegException*>(&error) != nullptr; }

QuadrelApplication::QuadrelApplication(int& argc, char** argv) : QApplication(argc, argv), reporter_(&IsEngineError) {
  // The toolkit has just taken the locale from the environment; numbers stay C.
  UseCNumberConventions();
}

bool QuadrelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reporter_.Report(std::current_exception());
    return false;
  }
}

}  // namespace quadrel
