/*
 * A closed flag guarded by a mutex, with a condition variable: Close only sets the flag, Open
 * clears it and wakes all waiters, and Pass blocks while it is set.
 */
#include "engine/PauseGate.h"

namespace quadrel {

void PauseGate::Close() {
  std::lock_guard<std::mutex> guard(lock_);
  closed_ = true;
}

void PauseGate::Open() {
  std::lock_guard<std::mutex> guard(lock_);
  closed_ = false;
  opened_.notify_all();
}

bool PauseGate::IsClosed() const {
  std::lock_guard<std::mutex> guard(lock_);
  return closed_;
}

void PauseGate::Pass() const {
  std::unique_lock<std::mutex> guard(lock_);
  opened_.wait(guard, [this] { return !closed_; });
}

}  // namespace quadrel
