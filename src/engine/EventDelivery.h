#pragma once
// Runs calls off the calling thread, in the order they were posted and one at a
// time, on a short-lived delivery thread: the thread is started when a call is
// posted while none is running and ends when nothing is left to deliver. The poster
// never waits for the call. Used for the termination events of asynchronous runs,
// whose handlers may free the very tasks whose workers posted them.
#include <functional>
#include <memory>

namespace quadrel {

class EventDelivery {
 public:
  EventDelivery();
  // Waits until every posted call has run (see WaitIdle).
  ~EventDelivery();
  EventDelivery(const EventDelivery&) = delete;
  EventDelivery& operator=(const EventDelivery&) = delete;

  void Post(std::function<void()> call);
  // Waits until every posted call has run; on the main thread it keeps running
  // main-thread calls meanwhile. Returns at once when called from a delivered call.
  void WaitIdle();
  // True on the delivery thread while it runs a call.
  bool OnDeliveryThread() const;

  struct State;

 private:
  std::shared_ptr<State> state_;  // shared with the delivery thread, which may outlive this object briefly
};

}  // namespace quadrel
