#pragma once
// The main-thread dispatcher of the desktop program: calls from workers are
// queued to the GUI thread's event loop and the caller waits; on the GUI thread
// they run at once, so a wait there never deadlocks.
#include <memory>

#include "engine/support/MainThread.h"

namespace quadrel {

class MainThreadCalls;

class QtMainThreadDispatcher final : public MainThreadDispatcher {
 public:
  // Made on the GUI thread.
  QtMainThreadDispatcher();
  ~QtMainThreadDispatcher() override;
  bool IsMainThread() const override;
  void RunInMainThread(const std::function<void()>& fn) override;
  void ProcessPendingMessages() override;
  void WaitAndProcessMessages(std::chrono::milliseconds maxWait) override;

 private:
  std::unique_ptr<MainThreadCalls> calls_;
};

}  // namespace quadrel
