/*
 * Implements the manual-reset event as a flag guarded by a mutex, with a condition variable for
 * waiters. The pumping helpers poll on the main thread and run its queued calls between polls, so
 * a worker waiting on such a call can finish. Reset only clears the flag.
 */
#include "engine/Signal.h"

#include "engine/support/MainThread.h"

namespace quadrel {

void Signal::Set() {
  std::lock_guard<std::mutex> guard(lock_);
  set_ = true;
  // notify_all wakes every waiter, not just one.
  changed_.notify_all();
}

void Signal::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  set_ = false;
}

bool Signal::IsSet() const {
  std::lock_guard<std::mutex> guard(lock_);
  return set_;
}

void Signal::Wait() const {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return set_; });
}

bool Signal::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> guard(lock_);
  return changed_.wait_for(guard, timeout, [this] { return set_; });
}

void WaitPumping(const Signal& signal) {
  MainThreadDispatcher& main = MainThread();
  if (!main.IsMainThread()) {
    signal.Wait();
    return;
  }
  constexpr std::chrono::milliseconds kSlice(20);
  // Queued calls run once even when the signal is already set.
  main.ProcessPendingMessages();
  while (!signal.IsSet()) {
    main.WaitAndProcessMessages(kSlice);
  }
}

std::unique_lock<std::mutex> LockPumping(std::mutex& lock) {
  MainThreadDispatcher& main = MainThread();
  if (!main.IsMainThread()) return std::unique_lock<std::mutex>(lock);
  // A blocking lock could deadlock: the holder may be a worker waiting on a main-thread call.
  std::unique_lock<std::mutex> guard(lock, std::try_to_lock);
  while (!guard.owns_lock()) {
    main.WaitAndProcessMessages(std::chrono::milliseconds(1));
    guard.try_lock();
  }
  return guard;
}

}  // namespace quadrel
