#pragma once
// The gate a worker passes at every packet and frame. Closing it (Pause) returns at
// once; the worker then waits at its next check until the gate opens (Resume, or a
// stop request, which always opens it).
#include <condition_variable>
#include <mutex>

namespace quadrel {

class PauseGate {
 public:
  void Close();
  void Open();
  bool IsClosed() const;
  // Called by the worker: returns at once while open, else waits until opened.
  void Pass() const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable opened_;
  bool closed_ = false;  // guarded by lock_
};

}  // namespace quadrel
