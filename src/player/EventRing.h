#pragma once
// The player's pending notifications for its event thread. A notification of the
// same kind as the newest unread one replaces it; a full ring loses its oldest.
#include <cstdint>
#include <deque>
#include <mutex>

#include "engine/support/Signal.h"

namespace quadrel {

struct Notification {
  enum Kind { Position = 1, State = 2, StopEventThread = 3 };
  int kind = 0;
  int value = 0;          // the state
  int64_t position = 0;
};

class EventRing {
 public:
  static constexpr int kSlots = 10;  // one slot always stays free, so nine wait at most

  void Post(const Notification& n);
  // Takes the oldest notification; false when none is waiting.
  bool Take(Notification& out);
  // Set while notifications wait.
  Signal& NotEmpty() { return notEmpty_; }
  void Clear();

 private:
  std::mutex lock_;
  std::deque<Notification> unread_;  // guarded by lock_
  Signal notEmpty_{false};
};

}  // namespace quadrel
