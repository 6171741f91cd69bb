/*
 * Wraps Signal waits, sleeps and mutex locks. On the main thread they run as short slices of
 * WaitAndProcessMessages, which run queued worker calls between checks. On any other thread each
 * one falls back to the plain blocking call.
 */
#include "engine/support/MainThreadWait.h"

#include <algorithm>
#include <thread>

#include "engine/support/MainThread.h"

namespace quadrel {
namespace {

// Bounds how long an untimed wait goes between signal checks, because Signal::Set does not wake
// the dispatcher's queue wait.
constexpr std::chrono::milliseconds kSlice(20);
constexpr std::chrono::milliseconds kTimedSlice(10);

}  // namespace

void WaitPumping(const Signal& signal) {
  MainThreadDispatcher& main = MainThread();
  if (!main.IsMainThread()) {
    signal.Wait();
    return;
  }
  // Runs work that is already queued even when the signal is already set.
  main.ProcessPendingMessages();
  while (!signal.IsSet()) main.WaitAndProcessMessages(kSlice);
}

bool WaitPumping(const Signal& signal, std::chrono::milliseconds timeout) {
  MainThreadDispatcher& main = MainThread();
  if (!main.IsMainThread()) return signal.WaitFor(timeout);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (signal.IsSet()) return true;
    // Recomputed on each pass because a slice returns early once it has run items. For example, a
    // 25 ms timeout gives slices of 10, 10 and 5.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With a zero or negative timeout this returns false at once, unless the signal was already
    // set.
    if (left <= std::chrono::milliseconds(0)) return false;
    main.WaitAndProcessMessages(std::min(left, kTimedSlice));
  }
}

void SleepPumping(std::chrono::milliseconds time) {
  MainThreadDispatcher& main = MainThread();
  if (main.IsMainThread())
    main.WaitAndProcessMessages(time);
  else
    std::this_thread::sleep_for(time);
}

std::unique_lock<std::mutex> LockPumping(std::mutex& lock) {
  MainThreadDispatcher& main = MainThread();
  if (!main.IsMainThread()) return std::unique_lock<std::mutex>(lock);
  // Each 1 ms pump lets a holder that is blocked in RunInMainThread have its call run, so it can
  // release the lock.
  std::unique_lock<std::mutex> guard(lock, std::try_to_lock);
  while (!guard.owns_lock()) {
    main.WaitAndProcessMessages(std::chrono::milliseconds(1));
    guard.try_lock();
  }
  return guard;
}

}  // namespace quadrel
