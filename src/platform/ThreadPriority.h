#pragma once
// Priorities of conversion threads.
namespace quadrel::platform {

enum class ThreadPriority { Idle, Lowest, Lower, Normal };

// Sets the calling thread's priority: Idle runs it under SCHED_IDLE, Lowest at
// nice 10, Lower at nice 5, Normal at nice 0 (all with the normal scheduler
// otherwise). Returns false when the system refused (raising a thread's priority
// back may need privileges); the thread then keeps what it had.
bool SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace quadrel::platform
