/*
 * Implements the plain queue dispatcher and the process-wide dispatcher slot. A worker's
 * RunInMainThread puts the address of an Item on its own stack into the shared deque, then sleeps
 * on `finished`. The main thread, in ProcessPendingMessages, pops the item, runs the function with
 * the lock released, and marks it done under the lock; an exception travels back inside the Item.
 * MainThread and InstallMainThread read and swap one shared_ptr under their own mutex.
 */
#include "engine/support/MainThread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace quadrel {

struct QueueMainThread::State {
  // Only the address goes into the queue. It stays valid because RunInMainThread does not return
  // until done is set.
  struct Item {
    const std::function<void()>* fn;
    std::exception_ptr error;
    bool done = false;
  };
  // Set when State is constructed, so the thread that constructs the QueueMainThread counts as
  // main.
  std::thread::id mainId = std::this_thread::get_id();
  std::mutex lock;                   // guards queue and every Item's error/done
  std::condition_variable queued;    // something was queued
  std::condition_variable finished;  // an item was run
  std::deque<Item*> queue;
};

QueueMainThread::QueueMainThread() : state_(std::make_unique<State>()) {}
QueueMainThread::~QueueMainThread() = default;

bool QueueMainThread::IsMainThread() const { return std::this_thread::get_id() == state_->mainId; }

void QueueMainThread::RunInMainThread(const std::function<void()>& fn) {
  // The drain runs only on this thread, so queuing here and waiting would never finish.
  if (IsMainThread()) {
    fn();
    return;
  }
  State::Item item{&fn, nullptr, false};
  std::unique_lock<std::mutex> guard(state_->lock);
  state_->queue.push_back(&item);
  state_->queued.notify_all();
  // Every worker shares `finished`, so the predicate makes each one keep waiting until its own
  // item is done.
  state_->finished.wait(guard, [&] { return item.done; });
  if (item.error) std::rethrow_exception(item.error);
}

void QueueMainThread::ProcessPendingMessages() {
  if (!IsMainThread()) return;
  std::unique_lock<std::mutex> guard(state_->lock);
  while (!state_->queue.empty()) {
    State::Item* item = state_->queue.front();
    state_->queue.pop_front();
    // Unlocked while fn runs so workers can keep queuing; the loop sees those items once it locks
    // again.
    guard.unlock();
    std::exception_ptr error;
    try {
      (*item->fn)();
    } catch (...) {
      error = std::current_exception();
    }
    guard.lock();
    // Written under the lock that the waiter's predicate reads under.
    item->error = error;
    item->done = true;
    state_->finished.notify_all();
  }
}

void QueueMainThread::WaitAndProcessMessages(std::chrono::milliseconds maxWait) {
  if (!IsMainThread()) {
    std::this_thread::sleep_for(maxWait);
    return;
  }
  {
    std::unique_lock<std::mutex> guard(state_->lock);
    // The inner scope drops the lock before ProcessPendingMessages takes it again.
    state_->queued.wait_for(guard, maxWait, [&] { return !state_->queue.empty(); });
  }
  ProcessPendingMessages();
}

namespace {

std::mutex& DispatcherLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<MainThreadDispatcher>& Installed() {
  static std::shared_ptr<MainThreadDispatcher> dispatcher = std::make_shared<QueueMainThread>();
  return dispatcher;
}

// Made during static initialisation, which runs on the main thread.
const bool kMadeAtStart = (Installed(), true);

}  // namespace

// The reference stays valid only while the installed pointer, or a copy such as the one
// InstallMainThread returns, still owns the object.
MainThreadDispatcher& MainThread() {
  std::lock_guard<std::mutex> guard(DispatcherLock());
  return *Installed();
}

std::shared_ptr<MainThreadDispatcher> InstallMainThread(std::shared_ptr<MainThreadDispatcher> dispatcher) {
  std::lock_guard<std::mutex> guard(DispatcherLock());
  // The caller takes ownership of the previous dispatcher; if the result is discarded, it is
  // destroyed here.
  auto previous = Installed();
  Installed() = std::move(dispatcher);
  return previous;
}

}  // namespace quadrel
