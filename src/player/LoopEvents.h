#pragma once
// The queue of the player's event loop. The refresh thread, the reading thread,
// the player and the drawing surface push; only the event loop thread waits.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace quadrel {

enum class LoopEvent {
  SurfaceQuit = 12,   // the player's own window was closed
  Resized = 16,       // the surface took a new size
  Exposed = 17,       // the surface needs its picture again
  Allocate = 24,      // the picture size is known: get the surface ready for it
  Refresh = 25,       // time to look at the picture queue
  Quit = 26,          // close the file and leave the loop
  Reconfigure = 27,   // the display aspect changed: rebuild the surface and redraw
};

struct LoopEventItem {
  LoopEvent type;
  int width = 0;   // Resized only
  int height = 0;
};

class LoopEvents {
 public:
  void Push(LoopEventItem item) {
    std::lock_guard<std::mutex> guard(lock_);
    items_.push_back(item);
    changed_.notify_one();
  }
  void Push(LoopEvent type) { Push(LoopEventItem{type}); }
  // False when nothing arrived within the time.
  bool WaitFor(LoopEventItem& out, std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, time, [&] { return !items_.empty(); })) return false;
    out = items_.front();
    items_.pop_front();
    return true;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    items_.clear();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<LoopEventItem> items_;  // guarded by lock_
};

}  // namespace quadrel
