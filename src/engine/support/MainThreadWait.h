#pragma once
// The waits of core code that may run on the main thread. On the main thread each
// keeps running the calls queued for it, so a worker blocked on such a call (a
// marshalled event) can go on and finish; elsewhere each simply blocks.
#include <chrono>
#include <mutex>

#include "engine/support/Signal.h"

namespace quadrel {

// Waits until the signal is set.
void WaitPumping(const Signal& signal);
// Waits until the signal is set or the timeout has passed; true when it is set.
bool WaitPumping(const Signal& signal, std::chrono::milliseconds timeout);

// Waits about `time`. On the main thread it runs queued calls meanwhile and returns
// early once it has run some, so callers poll their condition in a loop.
void SleepPumping(std::chrono::milliseconds time);

// Takes a lock that a worker may hold while it waits for the main thread.
std::unique_lock<std::mutex> LockPumping(std::mutex& lock);

}  // namespace quadrel
