// quadrel-screens DIR: renders every window of the program offscreen to PNG
// files in DIR, over a private settings folder, so a person can look at them.
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Messages.h"
#include "engine/support/MainThread.h"
#include "screens/Screens.h"
#include "ui/QtMainThread.h"
#include "ui/QuadrelApplication.h"

namespace quadrel::screens {
namespace {

// Made on first call and kept as a function-local static, so ScratchFolder returns the same folder
// every time; QTemporaryDir deletes it and its contents when static objects are destroyed at exit.
QTemporaryDir& Scratch() {
  static QTemporaryDir dir;
  return dir;
}

// Answers every question No and prints the texts, so nothing waits for a person.
class PrintedMessages final : public Messages {
 public:
  // Every question gets false, so a dialog that asks before acting takes the No branch instead of
  // blocking the offscreen run.
  bool Show(MessageKind, const std::string& text, const std::string& caption) override {
    std::fprintf(stderr, "message: %s: %s\n", caption.c_str(), text.c_str());
    return false;
  }
  void Beep() override {}
};

}  // namespace

// The 150 ms wait lets layout and paint events run before grab; a failed save is reported on
// stderr and the run goes on, while each written path goes to stdout.
void Save(QWidget& widget, const QDir& dir, const QString& name) {
  widget.show();
  Wait(150);
  const QString file = dir.filePath(name + ".png");
  if (!widget.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  else std::printf("%s\n", qPrintable(file));
}

// The single-shot timer is only a deadline: it turns inactive once processEvents delivers its
// timeout, so events run in slices of up to 20 ms, with 5 ms sleeps, until about the given time
// has passed.
void Wait(int milliseconds) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(milliseconds);
  while (timer.isActive()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

std::string Media(const std::string& name) {
  const char* dir = std::getenv("QUADREL_MEDIA_DIR");
  // An unset or empty variable falls back to the built-in default folder; a missing file gives an
  // empty string, not an error.
  const std::filesystem::path path = std::filesystem::path(dir && *dir ? dir : QUADREL_MEDIA_DIR_DEFAULT) / name;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

std::string LongClip() {
  const char* clip = std::getenv("QUADREL_SCREENS_CLIP");
  // The variable is used only when it is set, not empty and names an existing file; otherwise the
  // fixture clip is used.
  if (clip && *clip && std::filesystem::exists(clip)) return clip;
  return Media("clip_h264_aac.mp4");
}

std::string ScratchFolder() { return Scratch().path().toStdString(); }

}  // namespace quadrel::screens

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quadrel-screens DIR\n");
    return 2;
  }
  // Made absolute so the paths Save prints are full paths.
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  // Settings and outputs live in a private folder; no person's settings change.
  const std::string scratch = quadrel::screens::ScratchFolder();
  // The scratch paths are set before the application object is built; only the home folder is
  // created here, and the config folder is only named.
  setenv("QUADREL_CONFIG_DIR", (scratch + "/config").c_str(), 1);
  setenv("HOME", (scratch + "/home").c_str(), 1);
  std::filesystem::create_directories(scratch + "/home");
  // Overwrite flag 0 keeps a platform the caller already set; the other variables are replaced.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QUADREL_SHUTDOWN_COMMAND", "true", 1);

  quadrel::QuadrelApplication app(argc, argv);
  // Installed after the application object and before any group runs, so every window the groups
  // open uses this dispatcher and the printed messages.
  quadrel::InstallMainThread(std::make_shared<quadrel::QtMainThreadDispatcher>());
  quadrel::InstallMessages(std::make_shared<quadrel::screens::PrintedMessages>());
  const QDir dir(out);
// Expands to one call per group, in the order of the list.
#define QUADREL_CALL_SCREEN_GROUP(name) quadrel::screens::name(dir);
  QUADREL_SCREEN_GROUPS(QUADREL_CALL_SCREEN_GROUP)
#undef QUADREL_CALL_SCREEN_GROUP
  return 0;
}
