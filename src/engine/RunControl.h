#pragma once
// What the stages of a run ask of their task while they work: whether a stop was
// asked for, and the pause gate.
#include <atomic>
#include <functional>

namespace quadrel {

class RunControl {
 public:
  // stop: the task's one stop flag; pause: the task's pause check (may be empty).
  // Both belong to the task and outlive the run.
  RunControl(const std::atomic<bool>& stop, const std::function<void()>& pause) : stop_(stop), pause_(pause) {}

  bool StopRequested() const { return stop_.load(); }
  // Blocks while the task is paused.
  void PauseCheck() const {
    if (pause_) pause_();
  }

 private:
  const std::atomic<bool>& stop_;
  const std::function<void()>& pause_;
};

}  // namespace quadrel
