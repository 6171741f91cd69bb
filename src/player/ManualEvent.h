#pragma once
// A manual-reset event: stays set until reset; waits with a timeout.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quadrel {

class ManualEvent {
 public:
  explicit ManualEvent(bool initiallySet) : set_(initiallySet) {}
  void Set() {
    std::lock_guard<std::mutex> guard(lock_);
    set_ = true;
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    set_ = false;
  }
  bool IsSet() const {
    std::lock_guard<std::mutex> guard(lock_);
    return set_;
  }
  // True when the event is (or becomes) set within the time.
  bool WaitFor(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, time, [&] { return set_; });
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool set_;  // guarded by lock_
};

}  // namespace quadrel
