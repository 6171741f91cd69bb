/*
 * Runs posted calls in order on a detached delivery thread that holds shared ownership of the
 * state. A Post while no thread runs starts one. The thread drains the queue, releasing the lock
 * around each call, and then clears threadRunning and notifies idle waiters, all under the same
 * lock.
 */
#include "engine/EventDelivery.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/support/MainThread.h"
#include "engine/support/MainThreadWait.h"

namespace quadrel {

struct EventDelivery::State {
  std::mutex lock;
  std::condition_variable idle;             // notified when the queue ran empty
  std::deque<std::function<void()>> queue;  // guarded by lock
  bool threadRunning = false;               // guarded by lock
  std::thread::id deliveryThread;           // guarded by lock

  bool Idle() const { return queue.empty() && !threadRunning; }
};

namespace {

void Deliver(std::shared_ptr<EventDelivery::State> state) {
  std::unique_lock<std::mutex> guard(state->lock);
  state->deliveryThread = std::this_thread::get_id();
  while (!state->queue.empty()) {
    std::function<void()> call = std::move(state->queue.front());
    state->queue.pop_front();
    // Unlocked during the call, so a handler or another thread can Post; a call posted then joins
    // this same loop because threadRunning stays true.
    guard.unlock();
    try {
      call();
    } catch (...) {
      // A handler's exception has nowhere to go on this thread; it ends here.
    }
    guard.lock();
  }
  // Cleared under the lock that saw the queue empty, so any later Post starts a new thread and no
  // call is left undelivered.
  state->threadRunning = false;
  state->deliveryThread = {};
  state->idle.notify_all();
}

}  // namespace

EventDelivery::EventDelivery() : state_(std::make_shared<State>()) {}

EventDelivery::~EventDelivery() { WaitIdle(); }

void EventDelivery::Post(std::function<void()> call) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->queue.push_back(std::move(call));
  if (!state_->threadRunning) {
    state_->threadRunning = true;
    // The thread gets its own copy of state_, so the state outlives this object if the destructor
    // returns first.
    std::thread(Deliver, state_).detach();
  }
}

bool EventDelivery::OnDeliveryThread() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->threadRunning && state_->deliveryThread == std::this_thread::get_id();
}

void EventDelivery::WaitIdle() {
  // On the delivery thread the wait could never end, since that thread would be waiting for
  // itself.
  if (OnDeliveryThread()) return;
  std::unique_lock<std::mutex> guard(state_->lock);
  if (!IsMainThread()) {
    state_->idle.wait(guard, [this] { return state_->Idle(); });
    return;
  }
  // The main thread polls every 20 ms and runs main-thread calls between checks, so a handler that
  // needs the main thread can still finish.
  while (!state_->Idle()) {
    guard.unlock();
    SleepPumping(std::chrono::milliseconds(20));
    guard.lock();
  }
}

}  // namespace quadrel
