#pragma once
// The flag that keeps the effects dialog's per-frame layer pass (on the player's
// decoding thread) and its list commands (on the main thread) apart: each side
// takes it with an atomic test-and-set, waiting while the other holds it.
#include <atomic>
#include <functional>

namespace quadrel {

class BusyFlag {
 public:
  bool TryAcquire() { return !flag_.test_and_set(std::memory_order_acquire); }
  // Waits until the flag is free and takes it, sleeping 1 ms between tries and
  // calling whileWaiting (the main thread keeps its messages moving) before each sleep.
  void Acquire(const std::function<void()>& whileWaiting = {});
  void Release() { flag_.clear(std::memory_order_release); }
  bool Held() const { return flag_.test(std::memory_order_acquire); }

 private:
  std::atomic_flag flag_;
};

// Holds the flag for a scope.
class BusyHold {
 public:
  explicit BusyHold(BusyFlag& flag, const std::function<void()>& whileWaiting = {}) : flag_(flag) {
    flag_.Acquire(whileWaiting);
  }
  ~BusyHold() { flag_.Release(); }
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

 private:
  BusyFlag& flag_;
};

}  // namespace quadrel
