#pragma once
// The main-thread dispatcher of the desktop program: calls from workers are
// queued to the GUI thread's event loop and the caller waits; on the GUI thread
// they run at once, so a wait there never deadlocks.
#include "engine/support/MainThread.h"

namespace quadrel {

class QtMainThreadDispatcher final : public MainThreadDispatcher {
 public:
  bool IsMainThread() const override;
  void RunInMainThread(const std::function<void()>& fn) override;
  void ProcessPendingMessages() override;
  void WaitAndProcessMessages(std::chrono::milliseconds maxWait) override;
};

}  // namespace quadrel
