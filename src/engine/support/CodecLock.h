#pragma once
// The one process-wide lock held around every codec open and close by the engine,
// the probe and the players (and around probing an opened input's streams).
#include <mutex>

namespace quadrel {

// A plain mutex, except that the main thread, while it waits for it, runs what other
// threads queued for it: the thread holding the lock may be waiting on the main
// thread (a log line delivered there) and would otherwise never let it go.
class CodecMutex {
 public:
  void lock();
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

CodecMutex& CodecLock();

}  // namespace quadrel
