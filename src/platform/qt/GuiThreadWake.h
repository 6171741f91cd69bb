#pragma once
// Wakes the GUI thread from any thread without the caller touching Qt: the caller
// writes to an event counter (eventfd) that the GUI thread's event loop watches.
// Posted Qt events would hand over through Qt's own locks, which a race checker
// cannot see; a write and a read of one descriptor it can.
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace quadrel::platform {

class GuiThreadWake {
 public:
  // Made on the GUI thread; onWake runs there, once after one or more Wake calls.
  explicit GuiThreadWake(std::function<void()> onWake);
  ~GuiThreadWake();
  GuiThreadWake(const GuiThreadWake&) = delete;
  GuiThreadWake& operator=(const GuiThreadWake&) = delete;

  // Any thread; never blocks.
  void Wake();

 private:
  int fd_;
  std::function<void()> onWake_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quadrel::platform
