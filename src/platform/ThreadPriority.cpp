#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quadrel::platform {
namespace {

int NiceOf(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::Lower: return 5;
    default: return 0;
  }
}

}  // namespace

bool SetCurrentThreadPriority(ThreadPriority priority) {
  const sched_param param{};
  const int policy = priority == ThreadPriority::Idle ? SCHED_IDLE : SCHED_OTHER;
  if (pthread_setschedparam(pthread_self(), policy, &param) != 0) return false;
  // On Linux the nice value belongs to the thread when given its thread id.
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  return setpriority(PRIO_PROCESS, tid, NiceOf(priority)) == 0;
}

}  // namespace quadrel::platform
