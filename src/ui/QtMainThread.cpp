#include "ui/QtMainThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/qt/GuiThreadWake.h"

namespace quadrel {

// The calls that workers hand to the GUI thread. The queue and each call's end sit
// behind a lock of our own, and the GUI thread is woken through a descriptor, so a
// worker touches nothing of Qt: a race checker sees the hand-over both ways, which
// it cannot through Qt's own locks (a posted event crosses them).
class MainThreadCalls final {
 public:
  MainThreadCalls() : wake_([this] { RunQueued(); }) {}
  struct Call {
    const std::function<void()>* fn;
    std::exception_ptr error;
    bool done;
  };
  void Queue(Call& call) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      queue_.push_back(&call);
    }
    wake_.Wake();
  }
  void Wait(Call& call) {
    std::unique_lock<std::mutex> guard(lock_);
    ran_.wait(guard, [&] { return call.done; });
  }
  void RunQueued() {
    for (;;) {
      Call* call = nullptr;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (queue_.empty()) return;
        call = queue_.front();
        queue_.pop_front();
      }
      try {
        (*call->fn)();
      } catch (...) {
        call->error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        call->done = true;
      }
      ran_.notify_all();
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable ran_;
  std::deque<Call*> queue_;
  platform::GuiThreadWake wake_;
};

QtMainThreadDispatcher::QtMainThreadDispatcher() : calls_(std::make_unique<MainThreadCalls>()) {}

QtMainThreadDispatcher::~QtMainThreadDispatcher() = default;

bool QtMainThreadDispatcher::IsMainThread() const {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void QtMainThreadDispatcher::RunInMainThread(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  // Blocks this worker until the GUI thread has run fn; the GUI thread keeps
  // pumping its queue whenever it waits, so this cannot deadlock.
  MainThreadCalls::Call call{&fn, nullptr, false};
  calls_->Queue(call);
  calls_->Wait(call);
  if (call.error) std::rethrow_exception(call.error);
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
