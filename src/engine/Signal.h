#pragma once
// A manual-reset event: stays set until reset, and every waiter sees it.
// WaitPumping is the one way the main thread waits for a worker: it keeps running
// the calls queued for the main thread, so a worker blocked on such a call (a
// marshalled event) can go on and finish.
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
  // True when the signal was set within timeout.
  bool WaitFor(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool set_;  // guarded by lock_
};

// Waits until the signal is set. On the main thread it waits in slices of 20 ms and
// runs pending main-thread calls between them; elsewhere it simply blocks.
void WaitPumping(const Signal& signal);

// Takes a lock that a worker may hold while it waits for the main thread (a
// marshalled event). On the main thread it keeps running main-thread calls until
// the lock is free; elsewhere it simply locks.
std::unique_lock<std::mutex> LockPumping(std::mutex& lock);

}  // namespace quadrel
