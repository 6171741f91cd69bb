#pragma once
// A manual-reset event: stays set until reset, and every waiter sees it. On the main
// thread wait for it with WaitPumping (MainThreadWait.h), so calls queued for the
// main thread keep running meanwhile.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quadrel {

class Signal {
 public:
  explicit Signal(bool initiallySet = false) : set_(initiallySet) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  void Wait() const;
  // True when the signal is (or becomes) set within timeout.
  bool WaitFor(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool set_;  // guarded by lock_
};

}  // namespace quadrel
