/*
 * Queues notifications under one lock, oldest first, and merges a post into the newest unread one
 * when it is of the same kind; notEmpty_ is set while any wait.
 */
#include "player/EventRing.h"

namespace quadrel {

void EventRing::Post(const Notification& n) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!unread_.empty() && unread_.back().kind == n.kind) {
    unread_.back() = n;
  } else {
    // Nine already wait when kSlots is 10, so the oldest goes to make room.
    if (static_cast<int>(unread_.size()) >= kSlots - 1) unread_.pop_front();
    unread_.push_back(n);
  }
  notEmpty_.Set();
}

bool EventRing::Take(Notification& out) {
  std::lock_guard<std::mutex> guard(lock_);
  if (unread_.empty()) {
    notEmpty_.Reset();
    return false;
  }
  out = unread_.front();
  unread_.pop_front();
  if (unread_.empty()) notEmpty_.Reset();
  return true;
}

void EventRing::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  unread_.clear();
  notEmpty_.Reset();
}

}  // namespace quadrel
