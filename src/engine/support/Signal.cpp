/*
 * Keeps one flag under a mutex. Set wakes every waiter, and each wait checks the flag through a
 * predicate, so a Set made before the wait returns at once. Reset notifies nobody, since no one
 * waits for a cleared flag.
 */
#include "engine/support/Signal.h"

namespace quadrel {

void Signal::Set() {
  std::lock_guard<std::mutex> guard(lock_);
  set_ = true;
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

}  // namespace quadrel
