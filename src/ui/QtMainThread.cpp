#include "ui/QtMainThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <exception>

namespace quadrel {

bool QtMainThreadDispatcher::IsMainThread() const {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void QtMainThreadDispatcher::RunInMainThread(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  std::exception_ptr error;
  // Blocks this worker until the GUI thread has run fn; the GUI thread keeps
  // pumping its queue whenever it waits, so this cannot deadlock.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          fn();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void QtMainThreadDispatcher::ProcessPendingMessages() {
  if (IsMainThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtMainThreadDispatcher::WaitAndProcessMessages(std::chrono::milliseconds maxWait) {
  if (!IsMainThread()) {
    QThread::msleep(static_cast<unsigned long>(maxWait.count()));
    return;
  }
  // The timer wakes the wait when nothing else arrives in time.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(static_cast<int>(maxWait.count()));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace quadrel
